/*
 * Paints the encyclopedia's surround into palette canvases: leather, aged paper, drop shadows,
 * gilt frames, rules and corner flourishes, and the control rail across the foot of a 640×480
 * screen. The colour-field painters compute an RGB value per point and are held to the index sets
 * that pictureRamps, leatherColours and paperColours build once as function statics. Gilt tones
 * are quantised onto the Wheat ramp with ordered dithering through gilt(). controlRail recesses a
 * well, or caps it with a rosette, for each control box chosen by the bits of shown.
 * drawControlIcons copies icon pixels into the same ControlBoxes.
 */
#include "tools/kit/art/encyclopedia/look.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/viewport.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/art/primitives/lettering.h"

namespace kit::encyclopedia_art {

using namespace painter;

// Built on the first call; every call returns the same object by reference.
const IndexSet& pictureRamps() {
    static const IndexSet set{ramps::Sky,  ramps::Grass, ramps::Wheat, ramps::Earth,
                              ramps::Water, ramps::Wood, ramps::Stone, ramps::Dusk};
    return set;
}

const IndexSet& leatherColours() {
    // The lambda runs once, on first use, and later calls share its result.
    static const IndexSet set = [] {
        IndexSet s{Ramp{224, 8}, Ramp{17, 3}, ramps::Brown, Ramp{160, 9}, Ramp{192, 9}, Ramp{64, 6}, Ramp{128, 5}};
        s.add(Ramp{1, 4}).add(240).add(241).add(249).add(251).add(252).add(254);
        return s;
    }();
    return set;
}

const IndexSet& paperColours() {
    static const IndexSet set = [] {
        IndexSet s{ramps::Parchment, Ramp{48, 8}, Ramp{152, 8}, Ramp{44, 4}};
        s.add(108).add(30).add(243).add(244).add(253);
        return s;
    }();
    return set;
}

namespace {

struct LeatherTones {
    Rgb dark, mid, light;
};

// Each hue has three anchors that leather() blends between. A value outside the enum falls through
// to value-initialised tones.
LeatherTones tonesOf(Leather hue) {
    switch (hue) {
    case Leather::Wine: return {{34, 12, 16}, {82, 28, 28}, {118, 52, 44}};
    case Leather::Green: return {{18, 26, 16}, {40, 54, 32}, {74, 90, 56}};
    case Leather::Brown: return {{30, 20, 12}, {70, 48, 28}, {110, 80, 50}};
    }
    return {};
}

// Clamps to [0, 1], then eases with 3t² − 2t³. For example, 0.25 gives 0.15625 and 0.5 gives 0.5.
double smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

void leather(Canvas& c, Box box, Leather hue, unsigned seed, int fillet) {
    const LeatherTones t = tonesOf(hue);
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
    diffuseField(c, box, leatherColours(), [&](double x, double y) {
        // Pebbled grain, broad mottling where the hide was worked, and the edges worn darker.
        double grain = fractalNoise(x / 2.2, y / 2.2, seed, 2) - 0.5;
        double mottle = fractalNoise(x / 60, y / 45, seed + 1, 3) - 0.5;
        // The sixth power keeps crease near 0 over most of the hide. Because of that, the −0.25·(1
        // − crease) term darkens almost everywhere, and less only where this noise strays far from
        // its middle.
        double crease = std::pow(std::abs(fractalNoise(x / 90, y / 30, seed + 2, 3) - 0.5) * 2, 6);
        // Normalised distance from the centre: 0 at the middle and 1 on the box's nearest side,
        // whichever axis is further out.
        double edge = std::max(std::abs(x - cx) / (box.w / 2.0), std::abs(y - cy) / (box.h / 2.0));
        // Edge darkening starts at edge 0.7 and is full at 1.0. At edge 0.85, smoothstep gives
        // 0.5, which takes off 0.225.
        double v = 0.55 + grain * 0.35 + mottle * 0.45 - 0.45 * smoothstep((edge - 0.7) / 0.3) - 0.25 * (1 - crease);
        v = std::clamp(v + 0.2, 0.0, 1.0);
        // Two-segment blend: v 0 to 0.5 runs dark to mid, and 0.5 to 1 runs mid to light. For
        // example, v 0.25 lands halfway between dark and mid.
        return v < 0.5 ? mix(t.dark, t.mid, v * 2) : mix(t.mid, t.light, (v - 0.5) * 2);
    });
    // With no fillet, only the grained leather is painted.
    if (fillet <= 0) return;
    // The tooled fillet: a gilt line with a blind line inside it.
    Box f(box.x + fillet, box.y + fillet, box.w - 2 * fillet, box.h - 2 * fillet);
    // The half-pixel offsets put the stroke centres on pixel centres, and the ring is stroked
    // closed.
    Ring ring{{f.x + 0.5, f.y + 0.5}, {f.x + f.w - 0.5, f.y + 0.5}, {f.x + f.w - 0.5, f.y + f.h - 0.5}, {f.x + 0.5, f.y + f.h - 0.5}};
    stroke(c, ring, 1.3, rampBrush(ramps::Wheat, 0.72), true);
    Ring inner{{f.x + 3.5, f.y + 3.5}, {f.x + f.w - 3.5, f.y + 3.5}, {f.x + f.w - 3.5, f.y + f.h - 3.5}, {f.x + 3.5, f.y + f.h - 3.5}};
    stroke(c, inner, 0.9, solid(224), true);
    // k = 0..3 gives (dx, dy) = (1,1), (−1,1), (1,−1), (−1,−1). Each corner sits 4 px inside the
    // fillet, so every flourish opens toward the middle.
    for (int k = 0; k < 4; ++k) {
        int dx = k % 2 ? -1 : 1, dy = k / 2 ? -1 : 1;
        giltCorner(c, dx > 0 ? f.x + 4 : f.x + f.w - 5, dy > 0 ? f.y + 4 : f.y + f.h - 5, dx, dy, 14);
    }
}

void paper(Canvas& c, Box box, unsigned seed, double age, int rimWidth) {
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
    diffuseField(c, box, paperColours(), [&](double x, double y) {
        // Both axes are normalised as in leather(), so with no rim width the browning band is the
        // outer 14 % of the half-size.
        double ex = std::abs(x - cx) / (box.w / 2.0), ey = std::abs(y - cy) / (box.h / 2.0);
        double edge = std::max(ex, ey), band = 0.14;
        if (rimWidth > 0) {
            // Measured in pixels from the nearest edge instead.
            double d = std::min({x - box.x, box.x + box.w - x, y - box.y, box.y + box.h - y});
            edge = 1 - d / rimWidth * band, edge = std::max(edge, 0.0);
        }
        // Subtracting 1 − band and dividing by band maps the rim band onto 0..1. The noise term
        // shifts that by up to ±0.4, so the burnt edge is ragged rather than straight.
        double rim = smoothstep((edge - (1 - band)) / band + (fractalNoise(x / 18, y / 18, seed, 3) - 0.5) * 0.8);
        double cloud = fractalNoise(x / 70, y / 70, seed + 1, 3) - 0.5;
        Rgb fresh{238, 229, 203}, aged{212, 192, 152}, burnt{176, 144, 98};
        // age scales the browning, the burnt rim and the foxing alike, so age 0 leaves the fresh
        // colour everywhere.
        Rgb col = mix(fresh, aged, std::clamp(0.25 * age + cloud * 0.5 * age, 0.0, 1.0));
        col = mix(col, burnt, rim * 0.8 * age);
        // Foxing: a few faint brown spots, mostly near the edges.
        double fox = fractalNoise(x / 7, y / 7, seed + 2, 2);
        // Only noise above 0.78 spots the paper. Strength ramps to full by about 0.947, and is
        // weighted from 0.3 in the middle up to 1 on the rim.
        if (fox > 0.78) col = mix(col, Rgb{190, 160, 112}, std::min(1.0, (fox - 0.78) * 6) * (0.3 + 0.7 * rim) * age);
        return col;
    });
}

void dropShadow(Canvas& c, Box box, int depth) {
    // The union of all three sets lets the shadow dither over leather, paper or pictures,
    // whichever lies beneath.
    IndexSet set(leatherColours());
    set.add(paperColours()).add(pictureRamps());
    // The glazed region reaches depth + 2 px past the box's right and bottom edges.
    glaze(c, Box(box.x, box.y, box.w + depth + 2, box.h + depth + 2), set,
          [&](double x, double y) {
              // Returns the shadow's opacity. It is 0 on the box itself and 0 left of box.x +
              // depth or above box.y + depth, which offsets the shadow down and right. Elsewhere
              // it falls linearly from 0.55 at the box edge to 0 at depth px. With depth 6, a
              // point 3 px right of the box gets 0.275.
              bool inside = x >= box.x && y >= box.y && x < box.x + box.w && y < box.y + box.h;
              if (inside) return 0.0;
              double dx = std::max(0.0, x - (box.x + box.w)), dy = std::max(0.0, y - (box.y + box.h));
              if (x < box.x + depth || y < box.y + depth) return 0.0;
              return 0.55 * (1 - std::clamp(std::hypot(dx, dy) / depth, 0.0, 1.0));
          },
          [](double, double) { return Rgb{10, 6, 4}; });
}

namespace {

// The gilt moulding's tone: lit on the top and left sides, shaded on the bottom and right.
uint8_t gilt(double tone, int x, int y) {
    // Scales tone onto the ramp's index range. The fraction then decides, against the Bayer
    // threshold at (x, y), whether the pixel rounds up to the next entry, which gives an ordered
    // dither between neighbouring golds.
    double pos = std::clamp(tone, 0.0, 1.0) * (ramps::Wheat.count - 1);
    int k = int(pos);
    if (pos - k > bayer(x, y)) ++k;
    return ramps::Wheat.at(k);
}

void frameRings(Canvas& c, int x0, int y0, int w, int h, int width) {
    // Ring k (0 the outermost) of the moulding.
    static const double Profile[] = {0.0, 0.55, 0.92, 0.75, 0.45, 0.7, 0.35, 0.6};
    for (int k = 0; k < width; ++k) {
        int x = x0 + k, y = y0 + k, rw = w - 2 * k, rh = h - 2 * k;
        // The rings shrink by 2 px a side; they stop once they would meet in the middle.
        if (rw <= 0 || rh <= 0) break;
        // The outermost and innermost rings are plain ink lines; ring k == width − 1 is the inner
        // one.
        bool ink = k == 0 || k == width - 1;
        double p = Profile[std::min<size_t>(size_t(k), std::size(Profile) - 1)];
        for (int i = 0; i < rw; ++i)
            for (int j = 0; j < rh; ++j) {
                // In columns other than the first and last, interior cells are skipped. Setting j
                // to rh − 2 makes ++j land on the bottom row, so only the ring's perimeter is
                // touched.
                if (i != 0 && i != rw - 1 && j != 0 && j != rh - 1) {
                    j = rh - 2;   // jump to the bottom row
                    continue;
                }
                int px = x + i, py = y + j;
                if (ink) {
                    c.set(px, py, Ink);
                    continue;
                }
                // Top and left lit, bottom and right in shade; a bead every few pixels.
                bool lit = (j == 0 || i == 0) && !(j == rh - 1 || i == rw - 1);
                // Only ring 2 is beaded: a cosine runs along x on the top and bottom rows and
                // along y on the sides.
                double bead = k == 2 ? 0.12 * std::cos(((j == 0 || j == rh - 1) ? px : py) * 2.1) : 0;
                c.set(px, py, gilt(p + (lit ? 0.12 : -0.3) + bead, px, py));
            }
    }
}

} // namespace

// The frame's outer ring lies on the given box.
void giltFrame(Canvas& c, Frame o, int width) { frameRings(c, o.x, o.y, o.w, o.h, width); }

// Grows the box by width on every side, so the innermost ring (k = width − 1) sits one pixel
// outside in.
void giltFrameAround(Canvas& c, Frame in, int width) { frameRings(c, in.x - width, in.y - width, in.w + 2 * width, in.h + 2 * width, width); }

void giltRule(Canvas& c, int x, int y, int w) {
    // The darker entry 3 lies one pixel below the lighter entry 12, which reads as a lit edge over
    // its shadow.
    stroke(c, {{x + 0.5, y + 1.5}, {x + w - 0.5, y + 1.5}}, 0.9, solid(ramps::Wheat.at(3)));
    stroke(c, {{x + 0.5, y + 0.5}, {x + w - 0.5, y + 0.5}}, 0.9, solid(ramps::Wheat.at(12)));
    double mx = x + w / 2.0, my = y + 1;
    // The lozenge is 14 px wide and 7 tall. Its gradient falls toward the right and the bottom,
    // and an ink centre is drawn over it.
    fill(c, Ring{{mx - 7, my}, {mx, my - 3.5}, {mx + 7, my}, {mx, my + 3.5}}, rampBrush(ramps::Wheat, [&](double px, double py) { return 0.85 - (px - mx) / 20 - (py - my) / 8; }));
    fill(c, Ring{{mx - 2, my}, {mx, my - 1.2}, {mx + 2, my}, {mx, my + 1.2}}, solid(Ink));
}

void giltCorner(Canvas& c, int x, int y, int dx, int dy, int size) {
    Brush g = rampBrush(ramps::Wheat, 0.8), dark = rampBrush(ramps::Wheat, 0.3);
    double s = size;
    // Maps (u, v), in units of size, from the corner point along the (dx, dy) direction, so one
    // curve serves all four corners.
    auto at = [&](double u, double v) { return Pt{x + dx * u * s, y + dy * v * s}; };
    // Two scrolls curling in from the corner, a bud between them.
    for (int side = 0; side < 2; ++side) {
        Ring scroll;
        for (int k = 0; k <= 16; ++k) {
            // Seventeen points. The radius shrinks to 40 % while the angle turns through 4.2
            // radians, curling the scroll in.
            double t = k / 16.0, r = 0.42 * (1 - 0.6 * t), a = t * 4.2;
            double u = 0.1 + 0.55 * t + r * 0.35 * std::sin(a), v = 0.1 + r * 0.45 * (1 - std::cos(a));
            scroll.push_back(side ? at(v, u) : at(u, v));
        }
        stroke(c, scroll, 1.5, dark);
        // A thinner gilt stroke goes over the dark one, taken from transformed() with the offset
        // (−0.4·dx, −0.4·dy).
        stroke(c, transformed(scroll, 1, {-0.4 * dx, -0.4 * dy}), 1.1, g);
    }
    Pt bud = at(0.3, 0.3);
    softDisc(c, bud.x, bud.y, 2.2, 0.8, g);
    softDisc(c, x + dx * 1.0, y + dy * 1.0, 1.6, 0.6, g);
}

// --- The rail of the controls ------------------------------------------------------------------

const Frame ControlBoxes[6] = {{512, 407, 57, 52}, {420, 407, 57, 52}, {341, 407, 57, 52},
                               {234, 407, 57, 52}, {156, 407, 57, 53}, {64, 407, 57, 52}};

namespace {

// Entry i names ControlBoxes[i] and answers to bit i of shown.
const char* const ControlNames[6] = {"Exit", "Contents", "Back", "Up", "Next", "Previous"};

// Stripes run along the board: a sine of y, warped by long, stretched noise. Fine noise adds the
// pores.
void walnut(Canvas& c, Box box, unsigned seed) {
    IndexSet set{ramps::Earth, ramps::Brown, Ramp{224, 6}};
    set.add(240).add(241).add(249).add(251);
    diffuseField(c, box, set, [&](double x, double y) {
        // Long figure along the board, a few knots' swirls.
        double warp = fractalNoise(x / 160, y / 12, seed, 3) * 9;
        double figure = std::sin((y + warp) * 1.7 + fractalNoise(x / 40, y / 6, seed + 1, 2) * 4);
        double v = 0.42 + 0.12 * figure + (fractalNoise(x / 3, y / 1.2, seed + 2, 2) - 0.5) * 0.18;
        return mix(Rgb{36, 22, 14}, Rgb{128, 88, 54}, std::clamp(v, 0.0, 1.0));
    });
}

// d is the distance in from the recess's outer edge: 0 is ink, 1 and 2 are the gilt lip, and
// deeper pixels are the floor.
void well(Canvas& c, Frame b) {
    // A recess a little larger than the box, lipped in brass, its floor in deep shadow.
    const int m = 4;
    Box outer(b.x - m, b.y - m, b.w + 2 * m, b.h + 2 * m);
    for (int y = outer.y; y < outer.y + outer.h; ++y)
        for (int x = outer.x; x < outer.x + outer.w; ++x) {
            int d = std::min({x - outer.x, y - outer.y, outer.x + outer.w - 1 - x, outer.y + outer.h - 1 - y});
            // On the left half, a pixel counts as topLeft when it lies on the left or top side of
            // the frame. On the right half, it counts only when it is on the top side and in the
            // upper half. The bottom and right sides therefore take the brighter tones.
            bool topLeft = (x - outer.x) < (outer.x + outer.w - 1 - x) ? (x - outer.x) <= d || (y - outer.y) <= d
                                                                          : (y - outer.y) <= d && (y - outer.y) < (outer.y + outer.h - 1 - y);
            uint8_t colour;
            if (d == 0) colour = Ink;
            else if (d == 1) colour = gilt(topLeft ? 0.35 : 0.85, x, y);   // the lip catches the light below
            else if (d == 2) colour = gilt(topLeft ? 0.2 : 0.6, x, y);
            else colour = topLeft ? 252 : 251;
            c.set(x, y, colour);
        }
}

// A soft shadow offset (+2, +3) comes first. Then two ellipses with opposed gradients give a
// raised rim round a sunk centre, and eight studs sit at 45° steps.
void rosette(Canvas& c, Frame b) {
    // A brass boss where the page has no such control.
    const int m = 4;
    Box outer(b.x - m, b.y - m, b.w + 2 * m, b.h + 2 * m);
    double cx = b.x + b.w / 2.0, cy = b.y + b.h / 2.0;
    softDisc(c, cx + 2, cy + 3, 17, 4, solid(251));
    ellipse(c, cx, cy, 17, 15, rampBrush(ramps::Wheat, [&](double x, double y) { return 0.75 - (x - cx) / 40 - (y - cy) / 30; }));
    ellipse(c, cx, cy, 12.5, 11, rampBrush(ramps::Wheat, [&](double x, double y) { return 0.35 + (x - cx) / 40 + (y - cy) / 30; }));
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        Pt p{cx + std::cos(a) * 8.5, cy + std::sin(a) * 7.5};
        // sin and cos pull a stud's tone down toward the lower right, so the studs are lit from
        // the upper left.
        softDisc(c, p.x, p.y, 2.6, 0.8, rampBrush(ramps::Wheat, 0.9 - std::sin(a) * 0.2 - std::cos(a) * 0.2));
    }
    softDisc(c, cx, cy, 3.2, 0.8, rampBrush(ramps::Wheat, 0.95));
    (void)outer;
}

} // namespace

void controlRail(Image& image, Canvas& c, unsigned shown) {
    // The fixed seed gives the same grain on every screen. The rail spans x 0..640 and y 400..480.
    walnut(c, Box(0, 400, 640, 80), 501);
    // A gilt moulding along the rail's top edge.
    for (int x = 0; x < 640; ++x) {
        c.set(x, 400, Ink);
        c.set(x, 401, gilt(0.85 + 0.1 * std::cos(x * 1.3), x, 401));
        c.set(x, 402, gilt(0.45, x, 402));
        c.set(x, 403, 252);
    }
    for (int i = 0; i < 6; ++i) {
        const Frame& b = ControlBoxes[i];
        if (shown & (1u << i)) {
            well(c, b);
            // The name is centred under its box, in a box widened by 8 px each side at y 465.
            letter(image, Box(b.x - 8, 465, b.w + 16, 12), 5, Cream, ControlNames[i], Ink);
        } else {
            rosette(c, b);
        }
    }
    // Brass studs at the rail's ends.
    for (int x : {22, 618}) {
        softDisc(c, x + 1, 441, 6, 1.5, solid(252));
        ellipse(c, x, 440, 5.5, 5.5, rampBrush(ramps::Wheat, [&](double px, double py) { return 0.7 - (px - x) / 14 - (py - 440) / 14; }));
    }
}

void drawControlIcons(Image& image, const Palette& palette, unsigned shown) {
    // Control i uses sprite Sprite[i] from drawIcons. Index 7 is read, so that list must hold at
    // least eight sprites.
    static const int Sprite[6] = {7, 4, 3, 2, 1, 0};
    const std::vector<SpriteSource> icons = drawIcons(palette);
    for (int i = 0; i < 6; ++i) {
        if (!(shown & (1u << i))) continue;
        const SpriteSource& s = icons[size_t(Sprite[i])];
        const Frame& b = ControlBoxes[i];
        // Integer centring in the box. A 33 px sprite in a 57 px box starts 12 px in.
        int x = b.x + (b.w - s.width) / 2, y = b.y + (b.h - s.height) / 2;
        for (int yy = 0; yy < s.height; ++yy)
            for (int xx = 0; xx < s.width; ++xx) image.row(y + yy)[x + xx] = s.pixels[size_t(yy) * s.width + xx];
    }
}

void letter(Image& image, Box box, int font, uint8_t colour, const std::string& s, int shadow) {
    kit::art::text(image, box, font, colour, s.c_str(), 0, shadow);
}

} // namespace kit::encyclopedia_art
