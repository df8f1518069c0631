// "icons_1.spr": ivory buttons in brass bezels, each filling its control's box, with the symbol
// engraved in ink; the lit arrows glow gold with the arrow in red. The ornament is a printer's
// rule that fills the end of a feature page's columns, every 29 pixels.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/kit/art/encyclopedia/look.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

constexpr int IconW = 57, IconH = 52;

SpriteSource toSprite(const Image& image) {
    SpriteSource s;
    s.width = image.width;
    s.height = image.height;
    s.pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height);
    s.compress = true;
    return s;
}

// The button: ink edge, brass bezel, ivory face (gold when lit) with a faint engraved border.
void button(Canvas& c, bool lit) {
    const int w = c.width(), h = c.height();
    IndexSet face{ramps::Parchment, Ramp{48, 4}};
    face.add(30).add(253).add(255);
    IndexSet gold{ramps::Wheat, Ramp{233, 7}};
    gold.add(56);
    Box inner(4, 4, w - 8, h - 8);
    diffuseField(c, Box(0, 0, w, h), lit ? gold : face, [&](double x, double y) {
        double t = std::clamp((x - inner.x) / inner.w * 0.35 + (y - inner.y) / inner.h * 0.65, 0.0, 1.0);
        double glow = std::exp(-(std::pow((x - w / 2.0) / (w * 0.45), 2) + std::pow((y - h / 2.0) / (h * 0.45), 2)));
        if (lit) return mix(Rgb{252, 214, 130}, Rgb{190, 140, 60}, t * 0.8 - glow * 0.3);
        return mix(Rgb{246, 238, 214}, Rgb{204, 186, 150}, t * 0.9 - glow * 0.2);
    });
    // Bezel rings: ink, brass lit from the upper left, a dark inner lip.
    for (int k = 0; k < 4; ++k)
        for (int y = k; y < h - k; ++y)
            for (int x = k; x < w - k; ++x) {
                if (x != k && x != w - 1 - k && y != k && y != h - 1 - k) continue;
                bool lower = x == w - 1 - k || y == h - 1 - k;
                uint8_t colour;
                if (k == 0) colour = Ink;
                else if (k == 3) colour = lower ? (lit ? 237 : 28) : 250;
                else {
                    double tone = (k == 1 ? 0.8 : 0.55) + (lower ? -0.4 : 0.1);
                    colour = ramps::Wheat.at(tone + (bayer(x, y) - 0.5) / 15);
                }
                c.set(x, y, colour);
            }
    // The engraved border line inside the face.
    Ring border{{6.5, 6.5}, {w - 6.5, 6.5}, {w - 6.5, h - 6.5}, {6.5, h - 6.5}};
    stroke(c, border, 0.7, solid(lit ? uint8_t(234) : uint8_t(27)), true);
}

// The symbol's colours: its fill and its ink outline.
struct Engraving {
    Brush fill;
    uint8_t ink;
};

Engraving engraving(bool lit) {
    if (lit) return {rampBrush(Ramp{17, 4}, [](double, double y) { return 0.9 - y / 80; }), Ink};
    return {rampBrush(ramps::Brown, [](double, double y) { return 0.75 - y / 70; }), Ink};
}

// An arrow along the direction (dx, dy) round the centre, fletched at its tail.
void arrow(Canvas& c, double dx, double dy, bool lit) {
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    const double px = -dy, py = dx;   // across the arrow
    auto at = [&](double along, double across) { return Pt{cx + dx * along + px * across, cy + dy * along + py * across}; };
    Ring shape{at(16, 0), at(3, -12), at(3, -5), at(-15, -5), at(-15, 5), at(3, 5), at(3, 12)};
    Engraving e = engraving(lit);
    fill(c, transformed(shape, 1, {1.2, 1.4}), solid(lit ? uint8_t(236) : uint8_t(27)));   // its shadow
    fill(c, shape, e.fill);
    stroke(c, shape, 1.1, solid(e.ink), true);
    // Hatching on the shaft, as a steel engraving shades.
    for (int k = -12; k <= 0; k += 3) stroke(c, {at(k, -4), at(k + 2, 4)}, 0.6, solid(e.ink));
}

void backArrow(Canvas& c) {
    // A hooked arrow turning back to the left.
    Engraving e = engraving(false);
    Ring path;
    for (int k = 0; k <= 20; ++k) {
        double a = -M_PI / 2 + k * M_PI / 20;
        path.push_back({31 + 11 * std::cos(a), 27 + 10 * std::sin(a)});
    }
    path.push_back({22, 37});
    Ring shadow = transformed(path, 1, {1.2, 1.4});
    stroke(c, shadow, 8, solid(27));
    stroke(c, path, 8, solid(e.ink));
    stroke(c, path, 5.2, e.fill);
    Ring head{{12, 17}, {24, 8}, {24, 26}};
    fill(c, transformed(head, 1, {1.2, 1.4}), solid(27));
    fill(c, head, e.fill);
    stroke(c, head, 1.1, solid(e.ink), true);
}

void book(Canvas& c) {
    // An open book seen from above, its pages fanning from the spine.
    const double cx = c.width() / 2.0, top = 13, bottom = 40;
    Ring cover{{cx - 22, top + 3}, {cx, top + 6}, {cx + 22, top + 3}, {cx + 22, bottom + 2}, {cx, bottom + 5}, {cx - 22, bottom + 2}};
    fill(c, cover, rampBrush(Ramp{17, 4}, 0.4));
    stroke(c, cover, 1, solid(Ink), true);
    for (int side : {-1, 1}) {
        Ring page{{cx, top + 4}, {cx + side * 20, top}, {cx + side * 20, bottom - 1}, {cx, bottom + 2}};
        fill(c, page, rampBrush(ramps::Parchment, [&](double x, double) { return 0.95 - std::abs(x - cx) / 60; }));
        stroke(c, page, 0.8, solid(Ink), true);
        for (int l = 0; l < 6; ++l) {
            double y = top + 6 + l * 4.5;
            stroke(c, {{cx + side * 4, y + 2}, {cx + side * 17, y - 0.5}}, 0.6, solid(l == 0 ? uint8_t(20) : uint8_t(247)));
        }
    }
    stroke(c, {{cx, top + 4}, {cx, bottom + 3}}, 1, solid(Ink));
    // A red ribbon marker.
    stroke(c, {{cx + 2, bottom + 2}, {cx + 5, bottom + 8}}, 1.6, solid(20));
}

void door(Canvas& c) {
    // A panelled door standing open on lamplight.
    const double x0 = 18, y0 = 9, x1 = 39, y1 = 43;
    fill(c, Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, rampBrush(ramps::Wheat, [&](double, double y) { return 0.95 - (y - y0) / 70; }));
    stroke(c, Ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 1.6, solid(Ink), true);
    Ring leaf{{x0, y0}, {x0 + 12, y0 + 4}, {x0 + 12, y1 + 3}, {x0, y1}};
    fill(c, leaf, rampBrush(ramps::Brown, [&](double x, double) { return 0.55 - (x - x0) / 40; }));
    stroke(c, leaf, 1, solid(Ink), true);
    stroke(c, {{x0 + 3, y0 + 6}, {x0 + 9, y0 + 8}, {x0 + 9, y0 + 19}, {x0 + 3, y0 + 18}}, 0.7, solid(Umber), true);
    stroke(c, {{x0 + 3, y0 + 23}, {x0 + 9, y0 + 24}, {x0 + 9, y1 - 2}, {x0 + 3, y1 - 4}}, 0.7, solid(Umber), true);
    softDisc(c, x0 + 10, y0 + 21, 1.3, 0.5, solid(56));
    // The light falling out over the floor.
    fill(c, Ring{{x0 + 12, y1 + 3}, {x1, y1}, {x1 + 8, y1 + 5}, {x0 + 16, y1 + 6}}, rampBrush(ramps::Wheat, 0.8));
}

void ornament(Canvas& c) {
    // A printer's rule: tapering lines either side of a fleuron.
    const double w = c.width(), cy = c.height() / 2.0, cx = w / 2.0;
    Brush ink = solid(Sepia), gold = rampBrush(ramps::Wheat, 0.55);
    for (int side : {-1, 1}) {
        Ring taper{{cx + side * 14, cy - 1.4}, {cx + side * (w / 2 - 4), cy - 0.3}, {cx + side * (w / 2 - 4), cy + 0.3}, {cx + side * 14, cy + 1.4}};
        fill(c, taper, ink);
        for (int k = 1; k <= 3; ++k) softDisc(c, cx + side * (w / 2 - 4 - k * 10), cy, 1.2, 0.5, gold);
        // A curl at each end of the fleuron.
        Ring curl;
        for (int k = 0; k <= 12; ++k) {
            double a = k * M_PI * 1.5 / 12;
            curl.push_back({cx + side * (8 + 5 * std::sin(a)), cy - 4 + 4 * std::cos(a) * (k < 6 ? 1 : 0.8)});
        }
        stroke(c, curl, 1.1, ink);
        Ring lower;
        for (Pt p : curl) lower.push_back({p.x, 2 * cy - p.y});
        stroke(c, lower, 1.1, ink);
    }
    fill(c, Ring{{cx - 5, cy}, {cx, cy - 6}, {cx + 5, cy}, {cx, cy + 6}}, gold);
    stroke(c, Ring{{cx - 5, cy}, {cx, cy - 6}, {cx + 5, cy}, {cx, cy + 6}}, 0.9, ink, true);
    softDisc(c, cx, cy, 1.5, 0.5, ink);
}

SpriteSource paintIcon(const Palette& palette, int w, int h, const std::function<void(Canvas&)>& draw, bool lit) {
    Image image(w, h);
    std::fill(image.pixels, image.pixels + w * h, Cream);
    Canvas c(image, palette);
    button(c, lit);
    draw(c);
    // Nothing may be the key colour: a greyed control is brought back by drawing its icon over it.
    for (int i = 0; i < w * h; ++i)
        if (image.pixels[i] == KeyColour) image.pixels[i] = Ink;
    return toSprite(image);
}

} // namespace

std::vector<SpriteSource> drawIcons(const Palette& palette) {
    std::vector<SpriteSource> icons;
    icons.push_back(paintIcon(palette, IconW, IconH, [](Canvas& c) { arrow(c, -1, 0, false); }, false));
    icons.push_back(paintIcon(palette, IconW, IconH + 1, [](Canvas& c) { arrow(c, 1, 0, false); }, false));
    icons.push_back(paintIcon(palette, IconW, IconH, [](Canvas& c) { arrow(c, 0, -1, false); }, false));
    icons.push_back(paintIcon(palette, IconW, IconH, backArrow, false));
    icons.push_back(paintIcon(palette, IconW, IconH, book, false));
    icons.push_back(paintIcon(palette, IconW, IconH, [](Canvas& c) { arrow(c, -1, 0, true); }, true));
    icons.push_back(paintIcon(palette, IconW, IconH + 1, [](Canvas& c) { arrow(c, 1, 0, true); }, true));
    icons.push_back(paintIcon(palette, IconW, IconH, door, false));
    // The ornament lies on the page's paper: its ground is the key colour.
    Image rule(188, 17);
    std::fill(rule.pixels, rule.pixels + 188 * 17, KeyColour);
    Canvas rc(rule, palette);
    ornament(rc);
    icons.push_back(toSprite(rule));
    return icons;
}

} // namespace kit::encyclopedia_art
