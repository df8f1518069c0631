// The main menu's painting: an afternoon battle in rolling country. Sky and land are painted
// as one field of colour and diffused over the picture ramps; the far ridges fade into the
// air; the enemy line holds the ridge, ours fires from the middle ground, and a battery in the
// foreground fires into its own smoke.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/art/painter/noise.h"

namespace kit::art {

using namespace painter;

namespace {

const Rgb Horizon{214, 206, 190}, Zenith{46, 66, 112}, SkyMid{118, 142, 182};

// The ridges, from the far hills to the near slope: the top of each at x.
double farHills(double x) { return 150 - 22 * fractalNoise(x / 110, 0.5, 11, 3) - 6 * std::sin(x / 60); }
double woodedRidge(double x) { return 176 - 20 * fractalNoise(x / 80, 3.5, 12, 3) + 0.02 * x; }
double enemyRidge(double x) { return 214 - 0.07 * x - 10 * fractalNoise(x / 70, 7.5, 13, 3); }
double nearSlope(double x) { return 258 + 0.05 * x - 8 * fractalNoise(x / 60, 1.5, 14, 2); }

Rgb skyAt(double x, double y) {
    double t = std::clamp(y / 170.0, 0.0, 1.0);
    Rgb c = t < 0.55 ? mix(Zenith, SkyMid, t / 0.55) : mix(SkyMid, Horizon, (t - 0.55) / 0.45);
    // The low sun's glow at the left.
    double glow = std::exp(-(std::pow((x - 70) / 170, 2) + std::pow((y - 150) / 60, 2)));
    c = mix(c, Rgb{240, 196, 132}, 0.55 * glow);
    // Cumulus banks, heavier at the sides so that the title stands on open sky.
    double band = std::exp(-std::pow((y - 112) / 34, 2));
    double side = 0.35 + 0.65 * std::min(1.0, std::abs(x - 248) / 180);
    double d = (fractalNoise(x / 64, y / 26, 21, 5) - 0.52 + 0.25 * band * side) * 3.2 * band;
    if (d > 0) {
        double lit = std::clamp(0.5 + (fractalNoise(x / 40 + 3, y / 18 + 5, 22, 3) - 0.5) * 1.6 - (y - 100) / 70, 0.0, 1.0);
        Rgb cloud = mix(Rgb{132, 136, 160}, Rgb{246, 232, 208}, lit);
        c = mix(c, cloud, std::min(1.0, d));
    }
    return c;
}

Rgb landAt(double x, double y) {
    // Aerial perspective: the farther the land, the more of the horizon's colour it takes; the
    // clouds' shadows drift over the nearer fields.
    double shadow = std::clamp((fractalNoise(x / 90, y / 30, 34, 3) - 0.55) * 4, 0.0, 1.0) * (y > 200 ? 0.3 : 0);
    auto hazed = [&](Rgb c, double h) {
        c = mix(c, Rgb{c.r * 0.62, c.g * 0.66, c.b * 0.8}, shadow);
        return mix(c, mix(Horizon, SkyMid, 0.35), h);
    };
    double grain = fractalNoise(x / 9, y / 5, 31, 3) - 0.5;
    if (y >= nearSlope(x)) {
        // The near ground: grass with a trodden wheat field on the right and a worn road.
        double depth = std::clamp((y - 250) / 90, 0.0, 1.0);
        Rgb grass = mix(Rgb{72, 98, 46}, Rgb{132, 156, 80}, 0.55 + grain * 0.7 - depth * 0.25);
        double field = fractalNoise(x / 80, y / 40, 32, 2);
        if (x > 300 + 40 * field && y < 330 - 30 * field) grass = mix(Rgb{150, 128, 74}, Rgb{214, 190, 126}, 0.5 + grain);
        double road = std::abs(x - (230 + (y - 260) * 1.3 + 10 * std::sin(y / 14)));
        if (road < 6 + (y - 258) * 0.18) grass = mix(Rgb{110, 88, 60}, Rgb{170, 140, 100}, 0.5 + grain);
        return hazed(grass, 0.05 * (1 - depth));
    }
    if (y >= enemyRidge(x)) {
        double t = (y - enemyRidge(x)) / 40;
        Rgb c = mix(Rgb{92, 120, 58}, Rgb{120, 140, 72}, 0.5 + grain * 0.8 - t * 0.3);
        return hazed(c, 0.28);
    }
    if (y >= woodedRidge(x)) {
        double trees = fractalNoise(x / 14, y / 8, 33, 3);
        Rgb c = trees > 0.5 ? mix(Rgb{42, 58, 36}, Rgb{78, 96, 56}, (trees - 0.5) * 2 + grain) : Rgb{96, 116, 70};
        return hazed(c, 0.52);
    }
    if (y >= farHills(x)) {
        double t = (y - farHills(x)) / 30;
        return hazed(mix(Rgb{70, 90, 96}, Rgb{96, 112, 110}, t + grain * 0.5), 0.72);
    }
    return skyAt(x, y);
}

IndexSet pictureRamps() {
    return IndexSet{ramps::Sky, ramps::Grass, ramps::Wheat, ramps::Earth, ramps::Wood, ramps::Stone, ramps::Dusk, ramps::Water};
}

} // namespace

void smoke(painter::Canvas& c, const std::vector<SmokeDrift>& drifts, double warmth) {
    auto density = [&](double x, double y) {
        double d = 0;
        for (const SmokeDrift& s : drifts) d = 1 - (1 - d) * (1 - s.density(x, y));
        return d;
    };
    // Billows lit from the upper left: brighter where the smoke thins toward the light.
    auto colour = [&](double x, double y) {
        double lit = std::clamp(0.6 + (density(x - 3, y - 3) - density(x + 2, y + 2)) * 2.5 + (1 - density(x, y)) * 0.5 +
                                    (fractalNoise(x / 14, y / 10, 41, 3) - 0.5) * 0.6,
                                0.0, 1.0);
        return mix(mix(Rgb{118, 120, 132}, Rgb{244, 240, 230}, lit), Rgb{242, 206, 156}, warmth * lit);
    };
    // Only round the drifts: the billows reach about twice their radius from their line.
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const SmokeDrift& s : drifts) {
        double reach = s.r * 2.6;
        l = std::min({l, s.x0 - reach, s.x1 - reach}), r = std::max({r, s.x0 + reach, s.x1 + reach});
        t = std::min({t, s.y0 - reach, s.y1 - reach}), b = std::max({b, s.y0 + reach, s.y1 + reach});
    }
    glaze(c, Box(int(l), int(t), int(r - l) + 1, int(b - t) + 1), pictureRamps(), density, colour);
}

void paintBattleScene(painter::Canvas& c) {
    const int W = c.width(), H = c.height();
    diffuseField(c, Box(0, 0, W, H), pictureRamps(), landAt);

    // Tufts of grass and weeds in the foreground, a darker bank along the bottom edge.
    glaze(c, Box(0, H - 40, W, 40), pictureRamps(), [&](double x, double y) { return 0.5 * std::clamp((y - (H - 40)) / 40.0, 0.0, 1.0) * (0.6 + 0.8 * fractalNoise(x / 30, y / 10, 81, 2)); },
          [](double, double) { return Rgb{34, 50, 22}; });
    for (int k = 0; k < 160; ++k) {
        double x = valueNoise(k * 1.7, 0.3, 82) * W, y = H - 60 + valueNoise(k * 2.3, 5.1, 83) * 60;
        if (y < nearSlope(x) + 8) continue;
        double lean = (valueNoise(k * 3.1, 1.1, 84) - 0.5) * 4, tall = 2 + valueNoise(k * 0.9, 2.2, 85) * 4;
        double tone = 0.15 + valueNoise(k * 1.3, 7.7, 86) * 0.4;
        stroke(c, {{x, y}, {x + lean, y - tall}}, 0.9, rampBrush(ramps::Grass, tone));
        stroke(c, {{x + 1.5, y}, {x + 1.5 + lean * 1.4, y - tall * 0.7}}, 0.9, rampBrush(ramps::Grass, tone + 0.12));
    }

    // The far ridge: a village church and farms, nearly lost in the haze.
    Material whitewash{ramps::Stone, 0.85, 0.25}, slate{ramps::Stone, 0.35, 0.3}, barnRed{ramps::Dusk, 0.3, 0.3};
    auto onFar = [](double x) { return woodedRidge(x) + 1; };
    draw(c, building(Building::Church, whitewash, slate), {{388, onFar(395)}, 16, false, 0.5});
    draw(c, building(Building::House, whitewash, slate), {{420, onFar(430)}, 11, false, 0.5});
    draw(c, building(Building::Barn, barnRed, slate), {{350, onFar(360)}, 12, false, 0.5});
    // Woods along the ridge where the enemy stands, and single trees before it.
    Material leaves{ramps::Wood, 0.45, 0.5}, bark{ramps::Earth, 0.2, 0.2};
    for (int k = 0; k < 26; ++k) {
        double x = 4 + k * 19 + 7 * std::sin(k * 2.3);
        if (x > 230 && x < 330) continue;   // the gap the road runs through
        draw(c, tree(k % 5 == 0 ? Tree::Poplar : Tree::Broadleaf, leaves, bark, unsigned(k)),
             {{x, enemyRidge(x) + 2}, 22.0 + 8 * std::sin(k * 1.7), false, 0.3});
    }

    // A farm in the hollow between the lines, its orchard beside it.
    Material clapboard{ramps::Stone, 0.75, 0.3}, shingles{ramps::Earth, 0.3, 0.3};
    draw(c, building(Building::Barn, barnRed, shingles, 0.45), {{414, 236}, 19, false, 0.18, ramps::Sky, 0.7, 0.6, 193});
    draw(c, building(Building::House, clapboard, shingles, 0.4), {{448, 238}, 16, false, 0.18, ramps::Sky, 0.7, 0.6, 193});
    for (int k = 0; k < 5; ++k)
        draw(c, tree(Tree::Broadleaf, {ramps::Grass, 0.4, 0.5}, bark, unsigned(40 + k)), {{480.0 + k * 9, 240.0 + (k % 2) * 2}, 16, false, 0.16});

    // The enemy line on the ridge, firing, with its colours and the white smoke of the volley.
    Dress grey = confederateDress();
    std::vector<SmokeDrift> volley;
    for (int k = 0; k < 28; ++k) {
        double x = 258 + k * 8.4;
        double y = enemyRidge(x) + 14 + (k % 2) * 2;
        Pose pose = k % 3 == 1 ? Pose::Kneeling : Pose::Firing;
        draw(c, soldier(grey, pose), {{x, y}, 14, true, 0.12, ramps::Sky, 0.6, 0.5, 209});
    }
    flag(c, {338, enemyRidge(338) + 15}, 24, 15, 10, FlagDesign::Confederate, 0.9, 1.0, 0.2);
    flag(c, {420, enemyRidge(420) + 15}, 24, 15, 10, FlagDesign::Confederate, 0.8, 2.0, 0.2);
    for (int k = 0; k < 6; ++k) volley.push_back({248.0 + k * 42, enemyRidge(248 + k * 42) + 8, 222.0 + k * 42, enemyRidge(222 + k * 42) + 2, 6, 0.4, unsigned(50 + k)});
    smoke(c, volley, 0.2);

    // A regiment of ours coming up in column of fours behind the line.
    for (int k = 0; k < 16; ++k)
        for (int rank = 0; rank < 2; ++rank) {
            double x = 34 + k * 7.5 + rank * 2, y = 226 + rank * 3 + 0.04 * x;
            draw(c, soldier(unionDress(), Pose::Marching, (k + rank) % 2), {{x, y}, 14, false, 0.14, ramps::Sky, 0.7, 0.45, 193});
        }
    flag(c, {160, 231}, 26, 16, 10, FlagDesign::Union, 0.8, 2.5, 0.12);

    // Our line in the middle ground, firing up the slope, the colours and a mounted officer.
    Dress blue = unionDress();
    Material bay{ramps::Earth, 0.35, 0.35};
    draw(c, horse(bay, &blue, 0.3), {{118, 262}, 34, false, 0.08, ramps::Sky, 0.7, 0.7, 193});
    for (int k = 0; k < 17; ++k) {
        double x = 150 + k * 11.5, y = 276 + 0.06 * (x - 150) + (k % 2);
        Pose pose = k % 4 == 2 ? Pose::Kneeling : k % 4 == 0 ? Pose::Standing : Pose::Firing;
        if (k == 6) continue;   // the colour party
        draw(c, soldier(blue, pose, 0.5), {{x, y}, 21, false, 0.06, ramps::Sky, 0.7, 0.7, 193});
    }
    flag(c, {220, 281}, 44, 26, 17, FlagDesign::Union, 0.9, 0.5);
    draw(c, soldier(blue, Pose::Standing), {{214, 281}, 21, false, 0.0, ramps::Sky, 0.7, 0.7, 193});
    std::vector<SmokeDrift> ours;
    for (int k = 0; k < 5; ++k) ours.push_back({166.0 + k * 38, 258, 186.0 + k * 40, 244, 8, 0.75, unsigned(60 + k)});
    smoke(c, ours, 0.25);

    // The battery in the foreground: two guns, one just fired, their crews at work.
    Material bronze{ramps::Wheat, 0.42, 0.5}, olive{ramps::Wood, 0.4, 0.3};
    struct Gun {
        double x, y, size;
        bool fired;
    } guns[] = {{70, 318, 62, false}, {196, 332, 68, true}};
    // An ammunition chest on its limber behind the guns, lids open.
    {
        Material chest{ramps::Wood, 0.45, 0.3};
        Figure limber;
        limber.parts.push_back({Part::Polygon, {{-0.5, -0.55}, {0.45, -0.55}, {0.45, -0.25}, {-0.5, -0.25}}, 0, chest});
        limber.parts.push_back({Part::Polygon, {{-0.5, -0.55}, {0.45, -0.55}, {0.35, -0.75}, {-0.6, -0.75}}, 0, {ramps::Wood, 0.7, 0.2}});
        limber.parts.push_back({Part::Line, {{0.45, -0.3}, {1.3, -0.05}}, 0.05, {ramps::Wood, 0.3, 0.2}});
        limber.parts.push_back({Part::Oval, {{-0.05, -0.22}, {0.22, 0.22}}, 0, {ramps::Wood, 0.2, 0.3}});
        limber.parts.push_back({Part::Oval, {{-0.05, -0.22}, {0.16, 0.16}}, 0, {ramps::Wood, 0.5, 0.3}});
        limber.parts.push_back({Part::Oval, {{-0.05, -0.22}, {0.05, 0.05}}, 0, {ramps::Stone, 0.2, 0.3}});
        draw(c, limber, {{16, 290}, 36, false, 0, ramps::Sky, 0.7, 0.8, 192});
    }

    for (const Gun& g : guns) {
        // Each gun's shadow on the grass first.
        glaze(c, Box(int(g.x - 70), int(g.y - 12), 140, 24), pictureRamps(),
              [&](double x, double y) { return 0.45 * std::clamp(1 - std::hypot((x - g.x + 12) / 58, (y - g.y) / 7), 0.0, 1.0); },
              [](double, double) { return Rgb{30, 44, 20}; });
        if (g.fired) {
            draw(c, soldier(blue, Pose::Standing), {{g.x - 52, g.y - 4}, 38, false, 0, ramps::Sky, 0.7, 0.9, 192});
            draw(c, fieldGun(bronze, olive, 0.08), {{g.x, g.y}, g.size, false, 0, ramps::Sky, 0.7, 0.9, 192});
            draw(c, soldier(blue, Pose::Standing), {{g.x - 6, g.y + 8}, 40, false, 0, ramps::Sky, 0.7, 0.9, 192});
        } else {
            draw(c, soldier(blue, Pose::Standing), {{g.x - 40, g.y - 2}, 38, false, 0, ramps::Sky, 0.7, 0.9, 192});
            draw(c, fieldGun(bronze, olive, 0.03), {{g.x, g.y}, g.size, false, 0, ramps::Sky, 0.7, 0.9, 192});
            draw(c, soldier(blue, Pose::Ramming), {{g.x + 30, g.y + 4}, 40, false, 0, ramps::Sky, 0.7, 0.9, 192});
        }
    }
    // The flash and the great cloud rolling out over the field.
    Pt muzzle{196 + 0.58 * 68, 332 - 0.40 * 68};
    smoke(c, {{muzzle.x + 16, muzzle.y - 2, muzzle.x + 130, muzzle.y - 60, 22, 0.97, 71}, {70 + 0.58 * 62, 292, 170, 262, 14, 0.6, 72}}, 0.3);
    softDisc(c, muzzle.x + 9, muzzle.y, 8, 4, rampBrush(ramps::Dusk, 0.95));
    softDisc(c, muzzle.x + 6, muzzle.y, 4.5, 2, rampBrush(ramps::Wheat, 1.0));

    // A rail fence across the foreground.
    Material rail{ramps::Earth, 0.45, 0.3};
    for (int k = 0; k < 9; ++k) {
        double x = 300 + k * 24, y = 318 + k * 2.5;
        stroke(c, {{x, y}, {x, y - 16}}, 2.2, rampBrush(rail.ramp, 0.3));
        stroke(c, {{x - 12, y - 11}, {x + 13, y - 8}}, 1.8, rampBrush(rail.ramp, 0.55));
        stroke(c, {{x - 12, y - 5}, {x + 13, y - 3}}, 1.8, rampBrush(rail.ramp, 0.5));
    }

}

} // namespace kit::art
