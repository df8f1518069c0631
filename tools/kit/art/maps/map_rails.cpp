// The railways in the engraver's manner: a firm black line from station to station, crossed by
// ties at full size; a single fine line at one fifth. Drawn with hard edges in one ink of their
// own, so no blend of a river, a border or a wash can pass for a railway, nor a railway for them.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/maps/map_layers.h"

namespace kit::maps::detail {

namespace {

// Sets the pixels whose centres lie within half of the segment.
void rule(painter::Canvas& c, Pt a, Pt b, double half) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = std::max(1e-9, dx * dx + dy * dy);
    const int x0 = int(std::floor(std::min(a.x, b.x) - half)), x1 = int(std::ceil(std::max(a.x, b.x) + half));
    const int y0 = int(std::floor(std::min(a.y, b.y) - half)), y1 = int(std::ceil(std::max(a.y, b.y) + half));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
            if (std::hypot(px - t * dx, py - t * dy) <= half) c.set(x, y, RailInk);
        }
}

} // namespace

void paintRailways(painter::Canvas& c, const MapLayers& l, const TheatreSources& sources) {
    const bool fine = l.scale > 0.5;
    // Full size: a line two pixels wide with ties every six pixels; the ties stop short of the
    // stations, where the place's square stands.
    const double half = fine ? 0.8 : 0.5, tieEvery = 6, tieHalf = 2.6, clear = 5;
    for (const geo::GeoShape& link : sources.railways) {
        if (link.points.size() != 2) continue;
        const geo::XY p = geo::projectPixels(sources.projection, link.points[0]);
        const geo::XY q = geo::projectPixels(sources.projection, link.points[1]);
        const Pt a = placePixel(p.x, p.y, l.scale), b = placePixel(q.x, q.y, l.scale);
        rule(c, a, b, half);
        if (!fine) continue;
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len < 2 * clear + tieEvery) continue;
        const double ux = dx / len, uy = dy / len;
        // Ties spaced evenly between the two clear ends.
        const int ties = int((len - 2 * clear) / tieEvery);
        const double step = (len - 2 * clear) / ties;
        for (int k = 0; k <= ties; ++k) {
            const double s = clear + k * step;
            const Pt m{a.x + ux * s, a.y + uy * s};
            rule(c, {m.x - uy * tieHalf, m.y + ux * tieHalf}, {m.x + uy * tieHalf, m.y - ux * tieHalf}, 0.5);
        }
    }
}

} // namespace kit::maps::detail
