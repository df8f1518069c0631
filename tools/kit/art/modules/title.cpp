// The title picture "art\palette.lbm", the first thing the player sees while the game starts:
// dawn over the harbour as the guns open on the fort in April 1861. Its colour map is the
// palette every later picture shares.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

using namespace painter;

namespace {

constexpr double HorizonY = 318, SunX = 492;

Rgb dawnSky(double x, double y) {
    double t = std::clamp(y / HorizonY, 0.0, 1.0);
    Rgb c = t < 0.5 ? mix(Rgb{22, 30, 62}, Rgb{64, 70, 112}, t / 0.5)
            : t < 0.8 ? mix(Rgb{64, 70, 112}, Rgb{150, 104, 96}, (t - 0.5) / 0.3)
                      : mix(Rgb{150, 104, 96}, Rgb{244, 170, 104}, (t - 0.8) / 0.2);
    double glow = std::exp(-(std::pow((x - SunX) / 150, 2) + std::pow((y - HorizonY) / 70, 2)));
    c = mix(c, Rgb{252, 196, 124}, 0.8 * glow);
    // Long clouds lit from below by the coming sun.
    double band = std::exp(-std::pow((y - 230) / 40, 2));
    double d = (fractalNoise(x / 120, y / 12, 5, 5) - 0.5) * 3 * band;
    if (d > 0) {
        double lit = std::clamp(0.3 + 0.9 * std::exp(-std::pow((x - SunX) / 220, 2)) * (y / HorizonY), 0.0, 1.0);
        c = mix(c, mix(Rgb{60, 40, 58}, Rgb{236, 150, 100}, lit), std::min(1.0, d));
    }
    return c;
}

// The far shore and the batteries on it, low and dark against the sky.
double shore(double x) { return HorizonY - 4 - 5 * fractalNoise(x / 40, 2, 6, 3) - (x < 170 ? (170 - x) / 22 : 0); }

// The fort: a low pentagon of brick on its island, seen from the harbour.
const double FortLeft = 214, FortRight = 430, FortBase = 350, FortTop = 300;

Rgb harbour(double x, double y) {
    // The water shows the sky above the mirrored point, darker and broken by ripples.
    double depth = (y - HorizonY) / (480 - HorizonY);
    double ripple = fractalNoise(x / 50, y / 2.2, 7, 3) - 0.5;
    double my = std::max(0.0, 2 * HorizonY - y + ripple * 30 * depth * 4);
    Rgb sky = dawnSky(x + ripple * 20, my);
    Rgb deep = mix(Rgb{30, 50, 78}, Rgb{12, 26, 48}, depth);
    Rgb c = mix(sky, deep, 0.45 + 0.35 * depth);
    // The sun's path of glints.
    double path = std::exp(-std::pow((x - SunX) / (22 + 70 * depth), 2));
    if (ripple > 0.05) c = mix(c, Rgb{252, 200, 130}, std::min(1.0, path * (ripple - 0.05) * 6));
    // The fort's reflection, broken by the ripples and fading with the distance.
    double below = y - FortBase - 4;
    if (x > FortLeft - 8 && x < FortRight + 8 && below > 0 && below < (FortBase - FortTop) * 1.1 && ripple > -0.12) {
        Rgb wall = x < 352 ? Rgb{70, 40, 40} : Rgb{150, 96, 70};
        c = mix(c, wall, 0.6 * (1 - below / ((FortBase - FortTop) * 1.1)));
    }
    // The schooner's.
    if (x > 100 && x < 172 && y > 403 && y < 416 && ripple > -0.1) c = mix(c, Rgb{20, 22, 30}, 0.6 * (1 - (y - 403) / 13));
    return c;
}

IndexSet allRamps() { return IndexSet{ramps::Sky, ramps::Dusk, ramps::Water, ramps::Stone, ramps::Earth, ramps::Wheat, ramps::Wood}; }

void fort(painter::Canvas& c) {
    Material brick{ramps::Dusk, 0.3, 0.2}, brickLit{ramps::Dusk, 0.5, 0.2}, stone{ramps::Stone, 0.35, 0.3};
    // The island's rocks, the left face in shadow, the right face catching the dawn.
    fill(c, Ring{{FortLeft - 16, FortBase + 6}, {FortRight + 18, FortBase + 6}, {FortRight + 6, FortBase - 4}, {FortLeft - 6, FortBase - 4}},
         rampBrush(ramps::Stone, 0.2));
    double mid = 352;
    fill(c, Ring{{FortLeft, FortBase}, {mid, FortBase}, {mid, FortTop - 4}, {FortLeft + 6, FortTop}}, rampBrush(brick.ramp, [](double x, double) { return 0.18 + (x - FortLeft) / 900; }));
    fill(c, Ring{{mid, FortBase}, {FortRight, FortBase}, {FortRight - 5, FortTop + 2}, {mid, FortTop - 4}}, rampBrush(brickLit.ramp, [](double x, double) { return 0.42 + (x - 352) / 500; }));
    // The parapet and the two tiers of embrasures.
    stroke(c, {{FortLeft + 6, FortTop}, {mid, FortTop - 4}, {FortRight - 5, FortTop + 2}}, 2.5, rampBrush(stone.ramp, 0.5));
    for (double row : {FortTop + 14.0, FortTop + 30.0})
        for (double x = FortLeft + 14; x < FortRight - 8; x += 13) {
            if (std::abs(x - mid) < 5) continue;
            fill(c, Ring{{x, row + 6}, {x + 4, row + 6}, {x + 4, row}, {x + 2, row - 2}, {x, row}}, solid(ramps::Dusk.at(0)));
        }
    // Courses of brick, and the corner where the faces meet.
    hatch(c, {Ring{{FortLeft, FortBase}, {mid, FortBase}, {mid, FortTop - 4}, {FortLeft + 6, FortTop}}}, 0, 4, 0.7, rampBrush(brick.ramp, 0.08));
    hatch(c, {Ring{{mid, FortBase}, {FortRight, FortBase}, {FortRight - 5, FortTop + 2}, {mid, FortTop - 4}}}, 0, 4, 0.7, rampBrush(brick.ramp, 0.32));
    stroke(c, {{mid, FortBase}, {mid, FortTop - 4}}, 1.2, rampBrush(brick.ramp, 0.05));
    // The flag over the fort.
    flag(c, {mid - 86, FortTop - 1}, 58, 34, 22, FlagDesign::Union, 1.0, 0.8);
}

// A shell's arc from the shore batteries, and its burst over the fort.
void shell(painter::Canvas& c, Pt from, Pt to, double lift, unsigned seed) {
    Ring arc;
    for (int k = 0; k <= 24; ++k) {
        double t = k / 24.0;
        arc.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t - lift * 4 * t * (1 - t)});
    }
    stroke(c, arc, 1.1, rampBrush(ramps::Dusk, 0.85));
    softDisc(c, from.x, from.y, 4, 2, rampBrush(ramps::Wheat, 1.0));
    (void)seed;
}

} // namespace

void drawTitle(Image& image, const Palette& palette) {
    painter::Canvas all(image, palette);
    diffuseField(all, Box(0, 0, 640, 480), allRamps(), [](double x, double y) {
        if (y < shore(x)) return dawnSky(x, y);
        if (y < HorizonY) return mix(Rgb{34, 30, 40}, Rgb{60, 46, 50}, fractalNoise(x / 8, y, 8, 2));
        return harbour(x, y);
    });
    // The last stars, fading where the dawn comes up.
    for (int k = 0; k < 70; ++k) {
        double x = valueNoise(k * 3.3, 0.5, 21) * 640, y = std::pow(valueNoise(k * 1.9, 7.5, 22), 1.6) * 190;
        double bright = (1 - y / 190) * (0.5 + 0.5 * valueNoise(k * 5.1, 2.5, 23));
        if (bright > 0.25) softDisc(all, x, y, 0.6 + bright * 0.7, 0.8, rampBrush(ramps::Sky, 0.55 + bright * 0.45));
    }
    // Smoke hanging over the harbour and the fort.
    glaze(all, Box(0, 200, 640, 160), allRamps(),
          [](double x, double y) {
              double over = std::exp(-(std::pow((x - 330) / 170, 2) + std::pow((y - 282) / 26, 2)));
              double n = fractalNoise(x / 36, y / 14, 9, 4);
              return std::clamp((n - 0.42) * 2.4, 0.0, 1.0) * over * 0.85;
          },
          [](double x, double) { return mix(Rgb{96, 84, 96}, Rgb{232, 176, 132}, std::clamp((x - 250) / 300, 0.0, 1.0)); });
    fort(all);
    // Smoke from the fires inside the walls, drifting off with the morning breeze.
    glaze(all, Box(240, 150, 300, 160), allRamps(),
          [](double x, double y) {
              double t = std::clamp((300 - y) / 140, 0.0, 1.0);
              double cx = 330 + t * t * 150, w = 14 + t * 46;
              double n = fractalNoise(x / 22, y / 16, 10, 4);
              return std::clamp((1 - std::abs(x - cx) / w + (n - 0.5) * 1.2) * 2, 0.0, 1.0) * (0.85 - 0.6 * t) * (y < 302);
          },
          [](double x, double y) { return mix(Rgb{70, 56, 64}, Rgb{210, 150, 120}, std::clamp((x - 300) / 260 + (300 - y) / 400, 0.0, 1.0)); });
    // The batteries on the shore open fire; bursts over the walls.
    shell(all, {62, shore(62) - 1}, {300, 262}, 120, 1);
    shell(all, {128, shore(128) - 1}, {392, 276}, 90, 2);
    shell(all, {590, shore(590) - 1}, {352, 254}, 110, 3);
    for (Pt b : {Pt{300, 262}, Pt{392, 276}, Pt{352, 254}}) {
        softDisc(all, b.x, b.y, 12, 7, rampBrush(ramps::Dusk, 0.45));
        softDisc(all, b.x, b.y, 6, 3, rampBrush(ramps::Dusk, 0.9));
        softDisc(all, b.x, b.y, 2.5, 1.5, rampBrush(ramps::Wheat, 1.0));
    }
    // A schooner at anchor in the foreground.
    Ring hull{{96, 392}, {176, 392}, {168, 402}, {104, 402}};
    fill(all, hull, rampBrush(ramps::Earth, 0.12));
    stroke(all, {{124, 392}, {124, 332}}, 1.4, rampBrush(ramps::Earth, 0.1));
    stroke(all, {{148, 392}, {148, 340}}, 1.4, rampBrush(ramps::Earth, 0.1));
    stroke(all, {{98, 390}, {124, 334}, {176, 390}}, 0.8, rampBrush(ramps::Earth, 0.15));

    // Marsh banks in the foreground, dark against the water, the reeds' tips catching the dawn.
    auto bank = [](double x) {
        return std::min(398 + 110 * std::pow(x / 260, 2) - 12 * fractalNoise(x / 30, 1, 12, 3),
                        482 - 62 * std::exp(-std::pow((x - 640) / 120, 2)) - 8 * fractalNoise(x / 25, 4, 13, 3));
    };
    diffuseField(all, Box(0, 360, 640, 120), IndexSet{ramps::Wood, ramps::Grass, ramps::Earth, ramps::Wheat},
                 [&](double x, double y) {
                     double t = std::clamp((y - bank(x)) / 30, 0.0, 1.0), n = fractalNoise(x / 6, y / 14, 14, 3);
                     return mix(mix(Rgb{120, 100, 56}, Rgb{60, 62, 34}, t), Rgb{20, 28, 14}, std::clamp(t * 0.8 + (n - 0.5), 0.0, 1.0));
                 },
                 [&](int x, int y) { return y + 0.5 > bank(x + 0.5); });
    for (int k = 0; k < 220; ++k) {
        double x = valueNoise(k * 1.9, 0.5, 15) * 640, top = bank(x);
        if (top > 462) continue;
        double tall = 8 + valueNoise(k * 2.7, 1.5, 16) * 22, lean = (valueNoise(k * 0.7, 2.5, 17) - 0.4) * 8;
        Pt foot{x, top + 6 + valueNoise(k, 3.5, 18) * 10};
        stroke(all, {foot, {foot.x + lean, foot.y - tall}}, 1.0, rampBrush(ramps::Wood, 0.15 + valueNoise(k, 4.5, 19) * 0.3));
        stroke(all, {{foot.x + lean * 0.8, foot.y - tall * 0.8}, {foot.x + lean, foot.y - tall}}, 1.2, rampBrush(ramps::Wheat, 0.45 + valueNoise(k, 5.5, 20) * 0.4));
    }

    // The lettering over the night sky, in a thin frame.
    Viewport v(&image, Box());
    text(image, Box(0, 30, 640, 40), 3, Cream, "The War Between the States", 0, Ink);
    v.hline(320 - 150, 78, 300, Gold);
    kit::art::diamond(v, 320, 78, 5, Gold);
    kit::art::diamond(v, 320, 78, 2, Cream);
    text(image, Box(0, 86, 640, 36), 8, Gold, "1861 - 1865", 0, Ink);
    text(image, Box(0, 126, 640, 20), 2, Parchment, "A Game of Strategy in Two Theatres: the Campaign and the Field", 0, Ink);
    text(image, Box(0, 448, 640, 16), 6, Parchment, "April 1861: the guns open on Fort Sumter", 0, Ink);
    frameBand(v, 4, 4, 632, 472);
}

} // namespace kit::art
