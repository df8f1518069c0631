// The end of the war "art\screens\endgame.lbm": a page of parchment with an engraved border,
// a painted band at its head (a courthouse at dusk beyond a quiet field, arms stacked and the
// colours furled), and the rest of the page left light and open: the game letters the date
// across the top 16 rows and the headline and the account from (12, 124), 616 x 352, in dark
// ink.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

using namespace painter;

namespace {

// The painted band, framed, between the date and the text.
const Box Band(14, 22, 612, 94);
constexpr double Horizon = 70;   // in the band

IndexSet sceneInks() {
    return IndexSet{ramps::Sky, ramps::Dusk, ramps::Wheat, ramps::Grass, ramps::Earth, ramps::Wood, ramps::Stone};
}

Rgb duskSky(double x, double y) {
    double t = std::clamp(y / Horizon, 0.0, 1.0);
    Rgb c = t < 0.55 ? mix(Rgb{44, 56, 100}, Rgb{120, 104, 128}, t / 0.55) : mix(Rgb{120, 104, 128}, Rgb{246, 180, 112}, (t - 0.55) / 0.45);
    double glow = std::exp(-(std::pow((x - 470) / 130, 2) + std::pow((y - Horizon) / 30, 2)));
    c = mix(c, Rgb{252, 196, 124}, 0.75 * glow);
    double band = std::exp(-std::pow((y - 30) / 12, 2));
    double d = (fractalNoise(x / 90, y / 6, 31, 4) - 0.5) * 2.6 * band;
    if (d > 0) c = mix(c, mix(Rgb{90, 64, 84}, Rgb{240, 160, 110}, std::clamp(0.3 + 0.7 * glow + x / 1400, 0.0, 1.0)), std::min(1.0, d));
    return c;
}

// The far woods along the horizon.
double woodsTop(double x) { return Horizon - 5 - 7 * fractalNoise(x / 26, 3, 32, 3) - 3 * fractalNoise(x / 7, 5, 33, 2); }

Rgb field(double x, double y) {
    double t = std::clamp((y - Horizon) / (Band.h - Horizon), 0.0, 1.0);
    Rgb c = mix(Rgb{96, 92, 60}, Rgb{52, 64, 30}, t);
    double lit = std::exp(-std::pow((x - 470) / 200, 2)) * (1 - t);
    c = mix(c, Rgb{200, 150, 90}, 0.45 * lit);
    double tuft = fractalNoise(x / 3, y / 1.5, 34, 2) - 0.5;
    return mix(c, Rgb{30, 36, 18}, std::clamp(tuft * 0.6 + t * 0.2, 0.0, 1.0));
}

// The courthouse: brick, two storeys, a white portico and a cupola, its windows lit.
void courthouse(painter::Canvas& c, double x, double base) {
    const double w = 70, wallH = 30;
    Material brick{ramps::Dusk, 0.35, 0.25}, roof{ramps::Stone, 0.22, 0.3};
    Figure house = building(Building::House, brick, roof, 0.3);
    draw(c, house, Placement{{x, base}, w, false, 0.15, ramps::Dusk, 0.6, 0.8});
    // The portico: four white columns under a pediment, in the middle of the front.
    double px = x + w * 0.3, pw = w * 0.34;
    fill(c, Ring{{px - 2, base - wallH - 3}, {px + pw + 2, base - wallH - 3}, {px + pw / 2, base - wallH - 11}}, rampBrush(ramps::Stone, 0.85));
    fill(c, Ring{{px - 2, base - wallH - 3}, {px + pw + 2, base - wallH - 3}, {px + pw + 2, base - wallH - 1}, {px - 2, base - wallH - 1}}, rampBrush(ramps::Stone, 0.7));
    for (int k = 0; k < 4; ++k) {
        double cx = px + k * pw / 3;
        stroke(c, {{cx, base - wallH - 1}, {cx, base - 1}}, 2.0, rampBrush(ramps::Stone, 0.92 - 0.05 * k));
    }
    fill(c, Ring{{px - 3, base}, {px + pw + 3, base}, {px + pw + 2, base - 2}, {px - 2, base - 2}}, rampBrush(ramps::Stone, 0.6));
    // The cupola on the ridge.
    double cx = x + w * 0.62, top = base - w * 0.85 - 3;
    fill(c, Ring{{cx - 4, top + 6}, {cx + 4, top + 6}, {cx + 4, top - 2}, {cx - 4, top - 2}}, rampBrush(ramps::Stone, 0.88));
    ellipse(c, cx, top - 3, 4.5, 4, rampBrush(ramps::Stone, 0.5));
    stroke(c, {{cx, top - 7}, {cx, top - 12}}, 1.0, solid(ramps::Stone.at(2)));
    // Lamplight in the windows.
    for (double wx : {x + 8.5, x + 24.0, x + 50.0})
        for (double wy : {base - 25.0, base - 13.0}) fill(c, Ring{{wx, wy}, {wx + 4, wy}, {wx + 4, wy + 6}, {wx, wy + 6}}, rampBrush(ramps::Wheat, 0.95));
}

// A furled colour: the staff, the cloth rolled tight round its upper half and tied with cord.
void furledColour(painter::Canvas& c, Pt foot, Pt top, Ramp cloth, double clothTone) {
    stroke(c, {foot, top}, 2.0, rampBrush(ramps::Earth, 0.2));
    ellipse(c, top.x, top.y - 1, 2, 2, rampBrush(ramps::Wheat, 0.8));
    double dx = foot.x - top.x, dy = foot.y - top.y, len = std::hypot(dx, dy);
    double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    Ring roll;
    for (int k = 0; k <= 12; ++k) {   // a spindle from below the finial to halfway down
        double t = k / 12.0, a = 4 + t * len * 0.45, r = 4.2 * std::sin(t * M_PI) + 1.0;
        roll.push_back({top.x + ux * a + nx * r, top.y + uy * a + ny * r});
    }
    for (int k = 12; k >= 0; --k) {
        double t = k / 12.0, a = 4 + t * len * 0.45, r = 4.2 * std::sin(t * M_PI) + 1.0;
        roll.push_back({top.x + ux * a - nx * r, top.y + uy * a - ny * r});
    }
    fill(c, roll, rampBrush(cloth, [=](double x, double y) { return clothTone + 0.25 * ((x - top.x) * nx + (y - top.y) * ny) / -5.0; }));
    for (int k = 1; k < 5; ++k) {
        double a = 4 + k * len * 0.45 / 5;
        stroke(c, {{top.x + ux * a + nx * 4, top.y + uy * a + ny * 4}, {top.x + ux * (a + 3) - nx * 4, top.y + uy * (a + 3) - ny * 4}}, 0.8,
               rampBrush(ramps::Wheat, 0.85));
    }
}

// Three muskets stacked with their bayonets locked.
void stackedArms(painter::Canvas& c, double x, double base) {
    Brush stock = rampBrush(ramps::Earth, 0.25), steel = rampBrush(ramps::Stone, 0.75);
    for (double f : {-11.0, 0.0, 10.0}) {
        Pt foot{x + f, base - (f == 0.0 ? 3 : 0)}, apex{x, base - 30};
        stroke(c, {foot, {foot.x + (apex.x - foot.x) * 0.35, foot.y + (apex.y - foot.y) * 0.35}}, 2.2, stock);
        stroke(c, {{foot.x + (apex.x - foot.x) * 0.35, foot.y + (apex.y - foot.y) * 0.35}, apex}, 1.2, steel);
        stroke(c, {apex, {apex.x - (foot.x - apex.x) * 0.2, apex.y - (foot.y - apex.y) * 0.2}}, 0.8, steel);
    }
}

// The road from the foreground up to the courthouse's door, narrowing into the distance.
bool onRoad(double x, double y) {
    double t = std::clamp((y - Horizon - 3) / 24.0, 0.0, 1.0);
    double centre = 420 - 150 * t * t, half = 2 + 26 * t * t;
    return y > Horizon + 3 && std::abs(x - centre) < half;
}

void scene(painter::Canvas& c) {
    const int w = c.width(), h = c.height();
    diffuseField(c, Box(0, 0, w, h), sceneInks(), [](double x, double y) {
        if (y < woodsTop(x)) return duskSky(x, y);
        if (y < Horizon) return mix(Rgb{40, 44, 40}, Rgb{70, 62, 60}, std::clamp((x - 300) / 400, 0.0, 1.0) * 0.6);
        if (onRoad(x, y)) return mix(Rgb{176, 146, 104}, Rgb{120, 94, 66}, fractalNoise(x / 4, y / 2, 36, 2));
        return field(x, y);
    });
    // The evening star.
    softDisc(c, 96, 14, 1.2, 0.8, rampBrush(ramps::Sky, 1.0));
    // A lone oak and a poplar against the glow.
    Material leaves{ramps::Wood, 0.25, 0.4}, trunk{ramps::Earth, 0.12, 0.2};
    draw(c, tree(Tree::Broadleaf, leaves, trunk, 4), Placement{{118, Horizon + 6}, 56, false, 0.1, ramps::Dusk, 0.5});
    draw(c, tree(Tree::Poplar, leaves, trunk, 5), Placement{{560, Horizon + 1}, 34, false, 0.25, ramps::Dusk, 0.6});
    draw(c, tree(Tree::Poplar, leaves, trunk, 6), Placement{{574, Horizon + 2}, 28, false, 0.3, ramps::Dusk, 0.6});
    // The rail fence along the field, zigzagging, catching the last light.
    for (int k = 0; k < 16; ++k) {
        double x = 140 + k * 15, y = Horizon + 13 + k * 0.3, d = (k % 2) ? 2.5 : -2.5;
        Brush rail = rampBrush(ramps::Earth, 0.55), post = rampBrush(ramps::Earth, 0.3);
        stroke(c, {{x, y + d * 0.3}, {x + 15, y + 0.3 - d * 0.3}}, 1.1, rail);
        stroke(c, {{x, y + 4 + d * 0.3}, {x + 15, y + 4.3 - d * 0.3}}, 1.1, rail);
        stroke(c, {{x, y - 3}, {x, y + 7}}, 1.3, post);
    }
    courthouse(c, 392, Horizon + 3);
    // Smoke from the chimney, drawn out east along the still air.
    glaze(c, Box(446, 0, 170, 14), sceneInks(),
          [](double x, double y) {
              double t = std::clamp((x - 451) / 150, 0.0, 1.0), cy = 3.5 - t * 3, wd = 1.2 + t * 6;
              return std::clamp(1 - std::abs(y - cy) / wd + (fractalNoise(x / 9, y / 4, 37, 3) - 0.5), 0.0, 1.0) * 0.6 * (1 - t);
          },
          [](double, double) { return Rgb{150, 140, 150}; });
    // Men walking home along the road, their muskets slung.
    Dress grey = confederateDress();
    for (auto [x, y, size, stride] : {std::tuple{409.0, Horizon + 9.0, 16.0, 0.3}, {390.0, Horizon + 14.0, 22.0, -0.2}, {333.0, Horizon + 21.0, 30.0, 0.25}})
        draw(c, soldier(grey, Pose::Marching, stride), Placement{{x, y}, size, true, 0.35 - size / 60, ramps::Dusk, 0.45});
    // The foreground: arms stacked in the grass and the colours furled against them.
    stackedArms(c, 196, h - 7);
    stackedArms(c, 262, h - 5);
    furledColour(c, {226, double(h - 3)}, {212, double(h - 74)}, ramps::Dusk, 0.45);
    furledColour(c, {230, double(h - 3)}, {246, double(h - 72)}, ramps::Sky, 0.3);
    // Tufts of grass in the foreground.
    for (int k = 0; k < 120; ++k) {
        double x = valueNoise(k * 1.7, 0.5, 38) * w, y = h - 1 - valueNoise(k * 2.3, 1.5, 39) * 7;
        if (onRoad(x, y)) continue;
        double tall = 2 + valueNoise(k, 2.5, 40) * 3, lean = (valueNoise(k, 3.5, 41) - 0.5) * 3;
        stroke(c, {{x, y}, {x + lean, y - tall}}, 0.7, rampBrush(ramps::Grass, 0.1 + valueNoise(k, 4.5, 42) * 0.25));
    }
    // Dusk settles over the field.
    glaze(c, Box(0, int(Horizon) - 10, w, h - int(Horizon) + 10), sceneInks(),
          [](double x, double y) { return 0.25 * std::clamp((y - Horizon + 10) / 40, 0.0, 1.0) * fractalNoise(x / 60, y / 10, 35, 2); },
          [](double, double) { return Rgb{70, 60, 84}; });
}

// The light page: mottled parchment, kept light enough under dark ink.
void page(painter::Canvas& c) {
    orderedField(c, Box(0, 0, 640, 480), IndexSet{Ramp{27, 5}}, [](double x, double y) {
        double mottle = fractalNoise(x / 80, y / 80, 41, 4), edge = std::min({x, y, 639 - x, 479 - y});
        double age = std::exp(-edge / 26);
        return mix(mix(Rgb{226, 212, 180}, Rgb{204, 184, 150}, mottle), Rgb{188, 164, 126}, 0.7 * age);
    });
}

// A sprig of laurel, faint, as a printer's ornament.
void laurel(Viewport& v, double x, double y, double dir) {
    for (int i = 0; i < 9; ++i) {
        double t = i / 8.0, lx = x + dir * t * 70, ly = y - std::sin(t * M_PI * 0.8) * 10;
        for (int side : {-1, 1}) {
            double ang = dir * 0.6 * side - dir * 0.4;
            std::vector<Vertex> leaf;
            for (int a = 0; a < 10; ++a) {
                double u = a * M_PI / 5, px = 4.2 * std::cos(u), py = 1.6 * std::sin(u);
                leaf.push_back({lx + dir * 3 + px * std::cos(ang) - py * std::sin(ang), ly + side * 3 + px * std::sin(ang) + py * std::cos(ang)});
            }
            fillPolygon(v, leaf, i % 2 ? 26 : 25);
        }
    }
    for (int i = 0; i < 70; ++i) {
        double t = i / 70.0;
        v.putPixel(Point(int(x + dir * t * 70), int(y - std::sin(t * M_PI * 0.8) * 10)), 25);
    }
}

} // namespace

void drawEndGame(Image& image, const Palette& palette) {
    painter::Canvas all(image, palette);
    page(all);
    Viewport v(&image, Box());
    // The engraved border of the page, and the rule under the date.
    v.rectangle(3, 18, 634, 459, Sepia);
    v.rectangle(5, 20, 630, 455, 25);
    for (int cx : {5, 634})
        for (int cy : {20, 474}) diamond(v, cx, cy, 3, Sepia);
    // The band, in a gold frame.
    frameBand(v, Band.x - 3, Band.y - 3, Band.w + 6, Band.h + 6);
    painter::Canvas band = all.part(Band.x, Band.y, Band.w, Band.h);
    scene(band);
    // Below the text's room, two sprigs of laurel meeting under a star.
    laurel(v, 318, 462, -1);
    laurel(v, 322, 462, 1);
    star(v, 320, 456, 5, 25);
}

} // namespace kit::art
