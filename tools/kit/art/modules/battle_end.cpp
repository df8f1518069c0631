// The three pictures of the end of a battle, painted like the title: the Union's colours on the
// ridge it held, the Confederacy's on theirs, and a field where neither side gave way. The game
// letters the commanders in dark ink over the sky at the top and the report in white over the
// shadowed ground at the bottom, so those two places are kept calm: pale open sky above, deep
// shade below.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::art {

using namespace painter;

namespace {

// What differs between the three: who holds the ridge, where the texts go, and the light.
struct EndScene {
    int winner;              // 1 the Union, 2 the Confederacy, 0 nobody
    double textLeft;         // the commanders' box starts here at the top
    double shadeTop;         // the report's shade begins here
    unsigned seed;
};

constexpr double FieldHorizon = 214;

IndexSet endInks() {
    return IndexSet{ramps::Sky, ramps::Grass, ramps::Wheat, ramps::Earth, ramps::Wood, ramps::Stone, ramps::Dusk, ramps::Water};
}

double farHills(double x, unsigned seed) { return FieldHorizon - 14 - 16 * fractalNoise(x / 120, 0.5, seed, 3); }
double ridge(double x, unsigned seed) { return 262 - 18 * std::sin(x / 210 + 0.4) - 8 * fractalNoise(x / 70, 2.5, seed + 1, 3); }

// Pale and calm high up, where the commanders' names are lettered; the clouds and the glow
// gather lower down and away from the box.
Rgb endSkyAt(const EndScene& s, double x, double y) {
    const bool grey = s.winner == 0;
    double t = std::clamp(y / FieldHorizon, 0.0, 1.0);
    Rgb top = grey ? Rgb{206, 204, 200} : Rgb{204, 214, 228};
    Rgb low = grey ? Rgb{226, 204, 170} : Rgb{240, 226, 198};
    Rgb c = mix(top, low, t);
    double glowX = s.winner == 2 ? 120 : 520;
    double glow = std::exp(-(std::pow((x - glowX) / 200, 2) + std::pow((y - FieldHorizon) / 80, 2)));
    c = mix(c, grey ? Rgb{232, 170, 120} : Rgb{250, 214, 160}, 0.6 * glow);
    // Clouds only below the lettering, and fuller outside its box.
    double calm = y < 118 ? 0 : std::clamp((y - 118) / 30, 0.0, 1.0);
    double side = x < s.textLeft - 20 ? 1.0 : 0.55;
    double d = (fractalNoise(x / 80, y / 22, s.seed + 2, 4) - 0.48) * 2.6 * calm * side;
    if (d > 0) {
        double lit = std::clamp(0.55 + (fractalNoise(x / 40 + 3, y / 16, s.seed + 3, 3) - 0.5) * 1.4 - (y - 150) / 120, 0.0, 1.0);
        c = mix(c, mix(grey ? Rgb{128, 124, 130} : Rgb{150, 150, 168}, Rgb{248, 238, 218}, lit), std::min(1.0, d));
    }
    return c;
}

Rgb endLandAt(const EndScene& s, double x, double y) {
    double grain = fractalNoise(x / 9, y / 5, s.seed + 4, 3) - 0.5;
    Rgb haze = mix(Rgb{214, 206, 190}, Rgb{160, 170, 186}, 0.4);
    if (y < ridge(x, s.seed)) {
        // The far hills and the woods, fading into the air.
        double woods = fractalNoise(x / 16, y / 8, s.seed + 5, 3);
        Rgb c = woods > 0.52 ? mix(Rgb{48, 62, 40}, Rgb{84, 98, 60}, woods + grain) : Rgb{100, 118, 74};
        return mix(c, haze, std::clamp(0.75 - (y - farHills(x, s.seed)) / 90, 0.35, 0.75));
    }
    // The near field: trampled grass and wheat, darkening toward the viewer into the shade the
    // report is written on.
    double depth = std::clamp((y - 250) / (s.shadeTop - 250), 0.0, 1.0);
    Rgb grass = mix(Rgb{84, 104, 52}, Rgb{140, 150, 84}, 0.55 + grain * 0.7 - depth * 0.35);
    // Trodden patches where the lines stood, their edges soft.
    double trodden = std::clamp((fractalNoise(x / 60, y / 24, s.seed + 6, 3) - 0.56) * 6, 0.0, 1.0);
    grass = mix(grass, mix(Rgb{128, 110, 70}, Rgb{178, 156, 104}, 0.5 + grain), 0.7 * trodden);
    if (s.winner == 0) grass = mix(grass, Rgb{96, 84, 70}, 0.3);   // churned and burnt
    return grass;
}

// The deep shade along the bottom: nearly even, with only a faint grain, so white letters with
// dark shadows read anywhere on it.
void shade(painter::Canvas& c, const EndScene& s) {
    const int w = c.width(), h = c.height(), top = int(s.shadeTop) - 40;
    glaze(c, Box(0, top, w, h - top), endInks(),
          [&](double x, double y) {
              double t = std::clamp((y - top) / 40.0, 0.0, 1.0);
              return t * (0.86 + 0.06 * fractalNoise(x / 50, y / 20, s.seed + 7, 2));
          },
          [&](double x, double) { return mix(Rgb{34, 40, 26}, Rgb{46, 40, 30}, x / 640); });
}

Dress dressOf(int side) { return side == 2 ? confederateDress() : unionDress(); }
FlagDesign flagOf(int side) { return side == 2 ? FlagDesign::Confederate : FlagDesign::Union; }

// The winners along the ridge, cheering, their colours flying high and an officer riding the
// line; the beaten side far off across the valley, going.
void victors(painter::Canvas& c, const EndScene& s) {
    const int side = s.winner, beaten = side ^ 3;
    const Dress dress = dressOf(side), other = dressOf(beaten);
    // The beaten column on the far slope, small and hazed, marching away.
    const bool awayLeft = side == 1;
    for (int k = 0; k < 22; ++k) {
        double x = awayLeft ? 40 + k * 7.0 : 600 - k * 7.0, y = farHills(x, s.seed) + 26 + (k % 2);
        draw(c, soldier(other, Pose::Marching, (k % 2) * 0.5), {{x, y}, 10, awayLeft, 0.5, ramps::Sky, 0.7});
    }
    double fx = awayLeft ? 60 : 580;
    flag(c, {fx, farHills(fx, s.seed) + 26}, 18, 9, 6, flagOf(beaten), 0.2, 1.0, 0.5);

    // The smoke of the last volleys drifting off the ridge.
    std::vector<SmokeDrift> drifts;
    for (int k = 0; k < 5; ++k) {
        double x = 90 + k * 110;
        drifts.push_back({x, ridge(x, s.seed) - 6, x + 60, ridge(x, s.seed) - 40, 10, 0.45, s.seed + 20 + unsigned(k)});
    }
    smoke(c, drifts, 0.3);

    // The line on the ridge: men standing, waving their caps, a few kneeling.
    for (int k = 0; k < 30; ++k) {
        double x = 70 + k * 17.5 + 4 * std::sin(k * 1.9);
        if (std::abs(x - 320) < 16) continue;   // the colour party
        Pose pose = k % 5 == 2 ? Pose::Kneeling : k % 3 == 0 ? Pose::Charging : Pose::Standing;
        draw(c, soldier(dress, pose, 0.3), {{x, ridge(x, s.seed) + 10 + (k % 2) * 2}, 30, side == 2, 0.05, ramps::Sky, 0.7, 0.7, 193});
    }
    flag(c, {322, ridge(322, s.seed) + 12}, 92, 54, 34, flagOf(side), 1.0, 0.7);
    draw(c, soldier(dress, Pose::Standing), {{316, ridge(316, s.seed) + 12}, 30, side == 2, 0.0, ramps::Sky, 0.7, 0.7, 193});
    // The officer riding along the front, sword raised.
    Material bay{ramps::Earth, 0.35, 0.35};
    double ox = side == 2 ? 470 : 170;
    draw(c, horse(bay, &dress, 0.4), {{ox, ridge(ox, s.seed) + 36}, 58, side == 2, 0.0, ramps::Sky, 0.7, 0.8, 192});
    // A gun of the winners in the foreground, its crew at rest beside it.
    Material bronze{ramps::Wheat, 0.42, 0.5}, olive{ramps::Wood, 0.4, 0.3};
    double gx = side == 2 ? 130 : 500, gy = s.shadeTop - 14;
    draw(c, fieldGun(bronze, olive, 0.02), {{gx, gy}, 64, side == 2, 0, ramps::Sky, 0.7, 0.9, 192});
    draw(c, soldier(dress, Pose::Standing), {{gx + (side == 2 ? 50 : -44), gy + 2}, 44, side == 2, 0, ramps::Sky, 0.7, 0.9, 192});
}

// Neither side gave way: the two lines far apart on either side of the field, their colours
// limp, smoke lying between them over a broken gun and a split tree.
void drawnField(painter::Canvas& c, const EndScene& s) {
    std::vector<SmokeDrift> pall;
    for (int k = 0; k < 7; ++k) {
        double x = 40 + k * 90;
        pall.push_back({x, 258 + 10 * std::sin(k), x + 90, 240 + 8 * std::cos(k * 1.3), 16, 0.55, s.seed + 30 + unsigned(k)});
    }
    smoke(c, pall, 0.45);
    for (int side : {1, 2}) {
        const Dress d = dressOf(side);
        const bool left = side == 1;
        for (int k = 0; k < 12; ++k) {
            double x = left ? 24 + k * 12.0 : 616 - k * 12.0, y = ridge(x, s.seed) + 12 + (k % 2);
            draw(c, soldier(d, k % 3 == 0 ? Pose::Kneeling : Pose::Standing), {{x, y}, 24, !left, 0.2, ramps::Dusk, 0.6, 0.6, 193});
        }
        double fx = left ? 96 : 544;
        flag(c, {fx, ridge(fx, s.seed) + 13}, 62, 34, 22, flagOf(side), 0.25, 1.5, 0.15, ramps::Dusk);
    }
    // The split oak in the middle of the field.
    Material bark{ramps::Earth, 0.2, 0.25};
    stroke(c, {{322, 336}, {318, 290}, {312, 262}}, 7, rampBrush(bark.ramp, 0.22));
    stroke(c, {{318, 292}, {340, 270}, {352, 262}}, 4, rampBrush(bark.ramp, 0.3));
    stroke(c, {{314, 266}, {298, 252}}, 3, rampBrush(bark.ramp, 0.35));
    stroke(c, {{319, 300}, {300, 312}, {270, 326}}, 3.5, rampBrush(bark.ramp, 0.4));   // the fallen limb
    // A gun left on the field, one wheel gone, and a rail fence knocked about.
    Material bronze{ramps::Wheat, 0.35, 0.5}, olive{ramps::Wood, 0.35, 0.3};
    draw(c, fieldGun(bronze, olive, -0.12), {{430, 346}, 60, false, 0.05, ramps::Dusk, 0.6, 0.9, 192});
    for (int k = 0; k < 8; ++k) {
        double x = 120 + k * 22, y = 340 + k * 1.5, lean = (k % 3 - 1) * 4.0;
        stroke(c, {{x, y}, {x + lean, y - 16}}, 2.0, rampBrush(ramps::Earth, 0.3));
        if (k % 3 != 1) stroke(c, {{x - 11, y - 10}, {x + 12, y - 7 + lean}}, 1.7, rampBrush(ramps::Earth, 0.5));
    }
    // Evening falls over it all.
    glaze(c, Box(0, int(FieldHorizon) - 60, c.width(), c.height() - int(FieldHorizon) + 60), endInks(),
          [](double x, double y) { return 0.22 * std::clamp((y - FieldHorizon + 60) / 120, 0.0, 1.0) * (0.6 + 0.4 * fractalNoise(x / 70, y / 12, 91, 2)); },
          [](double, double) { return Rgb{74, 62, 84}; });
}

void paintEnd(Image& image, const Palette& palette, const EndScene& s) {
    painter::Canvas c(image, palette);
    const int w = c.width(), h = c.height();
    diffuseField(c, Box(0, 0, w, h), endInks(), [&](double x, double y) {
        return y < farHills(x, s.seed) ? endSkyAt(s, x, y) : endLandAt(s, x, y);
    });
    // Trees along the far ridge, clear of the lettering's sky.
    Material leaves{ramps::Grass, 0.3, 0.5}, trunk{ramps::Earth, 0.2, 0.2};
    for (int k = 0; k < 22; ++k) {
        double x = 6 + k * 30 + 9 * std::sin(k * 2.7 + s.seed);
        draw(c, tree(k % 4 == 0 ? Tree::Poplar : Tree::Broadleaf, leaves, trunk, s.seed + unsigned(k)),
             {{x, ridge(x, s.seed) - 4}, 30.0 + 10 * std::sin(k * 1.3), false, 0.2, ramps::Sky, 0.6});
    }
    // Grass and weeds across the near field, up to the shade.
    for (int k = 0; k < 260; ++k) {
        double x = valueNoise(k * 1.7, 0.3, s.seed + 8) * w, y = 280 + valueNoise(k * 2.3, 5.1, s.seed + 9) * (s.shadeTop - 280);
        double lean = (valueNoise(k * 3.1, 1.1, s.seed + 10) - 0.5) * 4, tall = 2 + valueNoise(k * 0.9, 2.2, s.seed + 11) * 4;
        stroke(c, {{x, y}, {x + lean, y - tall}}, 0.9, rampBrush(ramps::Grass, 0.15 + valueNoise(k * 1.3, 7.7, s.seed + 12) * 0.4));
    }
    if (s.winner) victors(c, s);
    else drawnField(c, s);
    shade(c, s);
}

void drawUnionVictory(Image& image, const Palette& palette) { paintEnd(image, palette, {1, 286, 350, 1861}); }
void drawConfederateVictory(Image& image, const Palette& palette) { paintEnd(image, palette, {2, 252, 406, 1862}); }
void drawDrawnBattle(Image& image, const Palette& palette) { paintEnd(image, palette, {0, 4, 403, 1863}); }

} // namespace

std::vector<PictureArt> battleEndPictures() {
    return {{"victoryu.lbm", drawUnionVictory}, {"victoryc.lbm", drawConfederateVictory}, {"victoryn.lbm", drawDrawnBattle}};
}

} // namespace kit::art
