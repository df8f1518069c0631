// The washes: each state's tint, a stronger ribbon of it inside its borders (the colourist's
// outline colouring), a touch of earth under the mountains, the foreign shore in plain paper,
// the water pale blue with the engraver's lines following every shore.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/maps/map_layers.h"
#include "tools/kit/art/painter/blend_cache.h"
#include "tools/kit/art/painter/distance.h"
#include "tools/kit/art/painter/dither.h"

namespace kit::maps::detail {

namespace {

// A wash from the paper (0) through the light tint (1) to the strong tint (2).
struct Wash {
    uint8_t entry[3];
    double wash, ribbon;   // tones inside a state and at its border
    uint8_t at(double v, int x, int y) const {
        v = std::clamp(v, 0.0, 2.0);
        int k = int(v);
        if (k < 2 && v - k > painter::bayer(x, y)) ++k;
        return entry[k];
    }
};

constexpr uint8_t Paper = 31;
constexpr Wash Hues[5] = {
    {{Paper, 159, 157}, 0.6, 1.5},    // straw
    {{Paper, 79, 77}, 0.6, 1.5},      // sage
    {{Paper, 238, 237}, 0.45, 1.2},   // apricot
    {{Paper, 111, 110}, 0.55, 1.4},   // forget-me-not
    {{Paper, 223, 220}, 0.6, 1.4},    // dove grey
};
constexpr Wash Foreign{{Paper, 30, 29}, 0.7, 0.7};
constexpr Wash Water{{127, 126, 125}, 0.25, 0.75};
constexpr uint8_t WaterLine = 187, MountainEarth = 174;

} // namespace

void paintGround(painter::Canvas& c, const MapLayers& l) {
    const double s = l.scale;
    const bool fine = s > 0.5;
    // Ribbons along the borders between states (and with Canada), not along the shore.
    std::vector<uint8_t> edge(l.water.size(), 0), land(l.water.size(), 0);
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            const size_t i = l.at(x, y);
            land[i] = l.water[i] < 0.5f;
            if (!land[i]) continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
                if (!l.inside(x + dx, y + dy)) continue;
                const size_t j = l.at(x + dx, y + dy);
                if (l.water[j] < 0.5f && l.state[j] != l.state[i]) edge[i] = 1;
            }
        }
    const std::vector<float> fromBorder = painter::distanceToMarked(edge, l.w, l.h);
    const std::vector<float> fromLand = painter::distanceToMarked(land, l.w, l.h);

    const double band = fine ? 9 : 2.2;
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            const size_t i = l.at(x, y);
            if (land[i]) {
                if (l.state[i] == NoState) {
                    c.set(x, y, Foreign.at(Foreign.wash, x, y));
                    continue;
                }
                const Wash& hue = Hues[l.hue[l.state[i]]];
                const double ribbon = fine ? hue.ribbon : hue.wash + (hue.ribbon - hue.wash) * 0.75;
                double v = hue.wash, d = fromBorder[i];
                if (d < band) v += (ribbon - hue.wash) * std::pow(1 - d / band, 1.6);
                // mountains carry a little of the earth's brown under their hachures
                if (l.kind[i] == geo::Mountains && painter::bayer(x + 3, y + 5) < 0.22 &&
                    painter::bayer(x + 3, y + 5) < 0.22 * presence(l, x, y, fine ? 30 : 6, 53))
                    c.set(x, y, MountainEarth);
                else
                    c.set(x, y, hue.at(v, x, y));
            } else {
                // A touch deeper away from the shore.
                const double d = fromLand[i] / s;
                c.set(x, y, Water.at(Water.wash + std::min(Water.ribbon - Water.wash, d / 120), x, y));
            }
        }

    // Water-lining: lines at widening distances from the shore, fading out to sea.
    struct Line {
        double at, strength;
    };
    static const Line FineLines[] = {{2.2, 1}, {4.9, 0.85}, {8.0, 0.7}, {11.7, 0.55}, {16.2, 0.42}, {21.5, 0.3}};
    static const Line WholeLines[] = {{1.2, 0.75}, {2.9, 0.45}};
    const Line* lines = fine ? FineLines : WholeLines;
    const int count = fine ? 6 : 2;
    const double width = fine ? 0.85 : 0.8, reach = lines[count - 1].at + 1;
    painter::BlendCache blend(c.palette());
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            const size_t i = l.at(x, y);
            const double d = fromLand[i];
            if (land[i] || d > reach) continue;
            double share = 0;
            for (int k = 0; k < count; ++k)
                share = std::max(share, std::clamp(width / 2 + 0.5 - std::abs(d - lines[k].at), 0.0, 1.0) * lines[k].strength);
            blend.apply(c, x, y, WaterLine, share);
        }
}

} // namespace kit::maps::detail
