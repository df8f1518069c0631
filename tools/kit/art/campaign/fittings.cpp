#include "tools/kit/art/campaign/fittings.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

using namespace painter;

namespace {

// Walnut: the warm browns of the earth ramp, kept dark so the brass and the wells stand out.
constexpr Ramp Walnut{160, 12};
constexpr Ramp Brass{144, 16};
constexpr Ramp Hide{224, 8};

void rect(painter::Canvas& c, Box b, const Brush& brush) {
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x)
            if (c.inside(x, y)) c.set(x, y, brush(x, y));
}

} // namespace

void walnut(painter::Canvas& c, Box box, bool vertical, unsigned seed) {
    rect(c, box, rampBrush(Walnut, [=](double x, double y) {
             double along = vertical ? y : x, across = vertical ? x : y;
             // Rings drawn out along the board, bent by a slow swirl; a finer figure over them.
             double swirl = 9 * fractalNoise(along / 140, across / 40, seed, 3);
             double ring = 0.5 + 0.5 * std::sin((across + swirl) * 0.55);
             double figure = fractalNoise(along / 24, across / 2.5, seed + 7, 3);
             return 0.18 + 0.22 * ring * ring + 0.28 * (figure - 0.5) + 0.12 * fractalNoise(along / 300, across / 90, seed + 3, 2);
         }));
}

void leather(painter::Canvas& c, Box box, unsigned seed) {
    rect(c, box, rampBrush(Hide, [=](double x, double y) {
             double pebble = fractalNoise(x / 2.2, y / 2.2, seed, 2), cloud = fractalNoise(x / 60, y / 60, seed + 1, 3);
             return 0.2 + 0.5 * (cloud - 0.3) + 0.35 * (pebble - 0.5);
         }));
    // The tooled rule: a gilt line between two blind lines, inset from the edge.
    Box r(box.x + 5, box.y + 5, box.w - 10, box.h - 10);
    for (int k = 0; k < 3; ++k) {
        Box b(r.x + k, r.y + k, r.w - 2 * k, r.h - 2 * k);
        Brush brush = k == 1 ? rampBrush(Brass, 0.7) : solid(Hide.at(0));
        rect(c, Box(b.x, b.y, b.w, 1), brush);
        rect(c, Box(b.x, b.y + b.h - 1, b.w, 1), brush);
        rect(c, Box(b.x, b.y, 1, b.h), brush);
        rect(c, Box(b.x + b.w - 1, b.y, 1, b.h), brush);
    }
}

void brassBar(painter::Canvas& c, Box box, bool vertical) {
    rect(c, box, rampBrush(Brass, [=](double x, double y) {
             double u = vertical ? (x - box.x) / box.w : (y - box.y) / box.h;
             // A rounded profile: a highlight a third of the way in, dark at both edges.
             double light = std::sin(u * M_PI) * 0.75 + 0.35 * std::exp(-std::pow((u - 0.32) / 0.12, 2));
             return 0.12 + 0.8 * light + 0.06 * (fractalNoise(x / 5, y / 5, 11, 2) - 0.5);
         }));
    // A dark line either side, where the fillet meets the wood.
    Brush ink = solid(Ink);
    if (vertical) {
        rect(c, Box(box.x, box.y, 1, box.h), ink);
        rect(c, Box(box.x + box.w - 1, box.y, 1, box.h), ink);
    } else {
        rect(c, Box(box.x, box.y, box.w, 1), ink);
        rect(c, Box(box.x, box.y + box.h - 1, box.w, 1), ink);
    }
}

void stud(painter::Canvas& c, double x, double y, double r) {
    ellipse(c, x + 0.6, y + 0.8, r + 0.6, r + 0.6, solid(Ink));
    ellipse(c, x, y, r, r, rampBrush(Brass, [=](double px, double py) {
                double d = std::hypot(px - (x - r * 0.35), py - (y - r * 0.35)) / (r * 1.6);
                return std::clamp(1.0 - d, 0.05, 1.0);
            }));
}

void recess(painter::Canvas& c, Box box) {
    rect(c, box, solid(Deep));
    rect(c, Box(box.x, box.y, box.w, 1), solid(Ink));
    rect(c, Box(box.x, box.y, 1, box.h), solid(Ink));
    rect(c, Box(box.x + 1, box.y + 1, box.w - 1, 1), solid(254));
    rect(c, Box(box.x + 1, box.y + 1, 1, box.h - 1), solid(254));
    rect(c, Box(box.x, box.y + box.h - 1, box.w, 1), rampBrush(Brass, 0.55));
    rect(c, Box(box.x + box.w - 1, box.y, 1, box.h), rampBrush(Brass, 0.55));
    // An engraved rule inset in the floor of the recess, its corners marked.
    if (box.w < 40 || box.h < 40) return;
    Box r(box.x + 6, box.y + 6, box.w - 12, box.h - 12);
    for (int x = r.x; x < r.x + r.w; ++x) c.set(x, r.y, DarkBrown), c.set(x, r.y + r.h - 1, DarkBrown);
    for (int y = r.y; y < r.y + r.h; ++y) c.set(r.x, y, DarkBrown), c.set(r.x + r.w - 1, y, DarkBrown);
    for (int cx : {int(r.x), r.x + r.w - 1})
        for (int cy : {int(r.y), r.y + r.h - 1})
            for (int d = -2; d <= 2; ++d) c.set(cx + d, cy, Umber), c.set(cx, cy + d, Umber);
}

} // namespace kit::art
