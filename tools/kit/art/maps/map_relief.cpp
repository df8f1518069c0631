// The engraver's marks for the ground: tufts over a line of water for the swamps, little trees
// for the forests (firs in the pine woods), and hachures for the hills and the mountains: rows of
// short strokes down the slopes from crests that run along each range, heavier on the slopes
// turned from the light (which falls from the north-west). Every kind of mark thins out toward
// the edge of its ground, so that no region's outline shows.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/maps/map_layers.h"
#include "tools/kit/art/painter/blend_cache.h"
#include "tools/kit/art/painter/distance.h"
#include "tools/kit/art/painter/noise.h"

namespace kit::maps::detail {

namespace {

using painter::BlendCache;
using painter::inkLine;

constexpr uint8_t MarshWater = 185, Reed = 197, TreeShade = 196, Crown = 201, CrownLight = 205;

// The points of a jittered lattice of cells step apart that fall on land of the region kind.
template <class Visit>
void scatter(const MapLayers& l, uint8_t kind, double stepX, double stepY, double fade, unsigned seed, Visit visit) {
    const int nx = int(l.w / stepX) + 1, ny = int(l.h / stepY) + 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double stagger = (j & 1) ? 0.5 : 0;
            const double x = (i + stagger + 0.15 + 0.7 * hash01(i, j, seed)) * stepX;
            const double y = (j + 0.15 + 0.7 * hash01(i, j, seed + 1)) * stepY;
            const int px = int(x), py = int(y);
            if (!l.inside(px, py) || l.kind[l.at(px, py)] != kind) continue;
            if (hash01(i, j, seed + 3) >= presence(l, px, py, fade, seed)) continue;
            visit(Pt{x, y}, l.region[l.at(px, py)], hash01(i, j, seed + 2));
        }
}

void swamps(painter::Canvas& c, const MapLayers& l, BlendCache& ink, bool fine) {
    if (!fine) {
        scatter(l, geo::Swamp, 3, 2.2, 4, 11, [&](Pt p, uint8_t, double) {
            inkLine(c, ink, {p.x - 0.8, p.y}, {p.x + 0.8, p.y}, 0.6, MarshWater);
        });
        return;
    }
    scatter(l, geo::Swamp, 9, 6, 22, 11, [&](Pt p, uint8_t, double r) {
        const double w = 2.2 + r;
        inkLine(c, ink, {p.x - w, p.y + 0.3}, {p.x + w, p.y + 0.3}, 0.9, MarshWater);
        inkLine(c, ink, {p.x - 1.4, p.y - 0.4}, {p.x - 2.3, p.y - 2.6}, 0.7, Reed);
        inkLine(c, ink, {p.x, p.y - 0.4}, {p.x, p.y - 3.3}, 0.75, Reed);
        inkLine(c, ink, {p.x + 1.4, p.y - 0.4}, {p.x + 2.3, p.y - 2.6}, 0.7, Reed);
    });
}

void forests(painter::Canvas& c, const MapLayers& l, BlendCache& ink, bool fine) {
    auto pines = [&](uint8_t region) {
        return region > 0 && l.regionNames[region - 1].find("ine") != std::string::npos;
    };
    if (!fine) {
        scatter(l, geo::Forest, 2.6, 2.6, 6, 21, [&](Pt p, uint8_t, double) { inkLine(c, ink, p, p, 0.8, Crown + 2); });
        return;
    }
    scatter(l, geo::Forest, 7, 6, 32, 21, [&](Pt p, uint8_t region, double r) {
        if (pines(region)) {
            // a fir: a narrow cone of two strokes over its trunk
            const double h = 4 + r;
            inkLine(c, ink, {p.x, p.y - h}, {p.x - 1.6, p.y}, 0.7, TreeShade + 2);
            inkLine(c, ink, {p.x, p.y - h}, {p.x + 1.6, p.y}, 0.9, TreeShade);
            inkLine(c, ink, {p.x, p.y}, {p.x, p.y + 1.4}, 0.6, TreeShade);
            return;
        }
        // a broadleaf: a round crown, shaded to the lower right, on a short trunk
        const double rad = 1.5 + 0.5 * r;
        inkLine(c, ink, {p.x, p.y + rad}, {p.x, p.y + rad + 1.6}, 0.7, TreeShade);
        inkLine(c, ink, {p.x + 0.5, p.y + 0.5}, {p.x + 0.5, p.y + 0.5}, 2 * rad + 0.6, TreeShade + 1);
        inkLine(c, ink, {p.x - 0.2, p.y - 0.2}, {p.x - 0.2, p.y - 0.2}, 2 * rad - 0.4, Crown);
        inkLine(c, ink, {p.x - 0.6, p.y - 0.6}, {p.x - 0.6, p.y - 0.6}, 0.9, CrownLight);
    });
}

struct Hachures {
    uint8_t kind;
    double row;        // distance between rows of hachures, canvas pixels
    double spacing;    // between strokes along a row
    double length;     // of a stroke, as a share of the row
    double shadeWidth, litWidth;
    uint8_t shadeInk, litInk;
    double ridges;     // from one crest to the next across a broad range
    double wander;     // how far noise moves the crests, in rows
    double fade;       // how far inside the ground the strokes reach their full number
    double most;       // the share of the strokes drawn where they are all drawn
    unsigned seed;
};

// The slopes fall from crests that run along the range, parallel to its edges (as the ridges of
// the Valley and Ridge run along its length): the height is a triangle wave of the depth inside
// the ground, a crest every ridges pixels, moved about by noise so that the ridges wander, part
// and end. Rows of strokes follow the height's contours; each stroke runs down the slope.
void hachures(painter::Canvas& c, const MapLayers& l, BlendCache& ink, const Hachures& st) {
    const double noiseScale = 1 / (st.row * 5), half = st.ridges / 2;
    auto height = [&](int x, int y) {
        x = std::clamp(x, 0, l.w - 1), y = std::clamp(y, 0, l.h - 1);
        const double d = double(l.depth[l.at(x, y)]) +
                         st.wander * st.row * (painter::fractalNoise(x * noiseScale, y * noiseScale, st.seed, 3) - 0.5);
        const double phase = std::fmod(std::max(0.0, d), st.ridges);
        return half - std::abs(phase - half);
    };
    // Seeds where a row's line crosses, kept apart by the spacing.
    const double cell = st.spacing;
    const int gw = int(l.w / cell) + 1, gh = int(l.h / cell) + 1;
    std::vector<std::vector<Pt>> taken(size_t(gw) * gh);
    for (int y = 1; y + 1 < l.h; ++y)
        for (int x = 1; x + 1 < l.w; ++x) {
            if (l.kind[l.at(x, y)] != st.kind) continue;
            const double e = height(x, y), level = (std::floor(e / st.row) + 0.5) * st.row;
            if (std::abs(e - level) > 0.5) continue;
            const Pt p{x + 0.5, y + 0.5};
            const int cx = int(p.x / cell), cy = int(p.y / cell);
            bool near = false;
            for (int j = std::max(0, cy - 1); j <= std::min(gh - 1, cy + 1) && !near; ++j)
                for (int i = std::max(0, cx - 1); i <= std::min(gw - 1, cx + 1) && !near; ++i)
                    for (Pt q : taken[size_t(j) * gw + i])
                        if (std::hypot(q.x - p.x, q.y - p.y) < st.spacing) {
                            near = true;
                            break;
                        }
            if (near) continue;
            taken[size_t(cy) * gw + cx].push_back(p);
            // fewer strokes toward the edge of the ground
            if (hash01(x, y, st.seed + 1) >= st.most * presence(l, x, y, st.fade, st.seed + 2)) continue;
            double gx = height(x + 1, y) - height(x - 1, y), gy = height(x, y + 1) - height(x, y - 1);
            const double g = std::hypot(gx, gy);
            if (g < 0.2) continue;   // a flat top: no slope to draw
            gx /= g, gy /= g;        // uphill
            // strokes of a row differ a little in length, as an engraver's do
            const double len = st.row * st.length * (0.75 + 0.35 * hash01(x, y, st.seed));
            // the light from the north-west: slopes falling to the south-east are in shade
            const bool shade = (-gx - gy) * M_SQRT1_2 > -0.25;
            inkLine(c, ink, {p.x + gx * len * 0.5, p.y + gy * len * 0.5}, {p.x - gx * len * 0.5, p.y - gy * len * 0.5},
                    shade ? st.shadeWidth : st.litWidth, shade ? st.shadeInk : st.litInk);
        }
}

} // namespace

void paintRelief(painter::Canvas& c, const MapLayers& l) {
    const bool fine = l.scale > 0.5;
    BlendCache ink(c.palette());
    swamps(c, l, ink, fine);
    forests(c, l, ink, fine);
    // The hills in lighter, sparser strokes over broader swells; the mountains in close rows.
    const Hachures hills = fine ? Hachures{geo::Hills, 4.5, 2.9, 0.75, 0.8, 0.6, 164, 167, 18, 6, 36, 0.8, 41}
                                : Hachures{geo::Hills, 2.2, 2.1, 0.75, 0.65, 0.5, 165, 167, 8, 4, 6, 0.8, 41};
    const Hachures mountains = fine ? Hachures{geo::Mountains, 4.2, 2.3, 0.9, 0.85, 0.6, 162, 166, 12, 1.6, 30, 1, 37}
                                    : Hachures{geo::Mountains, 2.0, 1.7, 0.9, 0.85, 0.55, 163, 166, 5, 1.2, 3, 1, 37};
    hachures(c, l, ink, hills);
    hachures(c, l, ink, mountains);
}

} // namespace kit::maps::detail
