#include "tools/kit/art/encyclopedia/stage.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

struct SkyTones {
    Rgb zenith, middle, horizon, glow;
    double sunX, sunY;   // of the width and the height of the sky
};

SkyTones skyTones(Time t) {
    switch (t) {
    case Time::Dawn: return {{26, 34, 72}, {104, 92, 124}, {242, 176, 116}, {252, 206, 140}, 0.78, 0.98};
    case Time::Morning: return {{58, 86, 148}, {130, 156, 196}, {222, 214, 196}, {250, 234, 196}, 0.2, 0.45};
    case Time::Noon: return {{46, 74, 136}, {112, 142, 190}, {196, 208, 222}, {246, 240, 220}, 0.62, 0.1};
    case Time::Evening: return {{52, 66, 118}, {140, 140, 170}, {240, 192, 132}, {252, 210, 140}, 0.15, 0.75};
    case Time::Dusk: return {{22, 24, 52}, {96, 62, 84}, {232, 128, 82}, {250, 176, 104}, 0.3, 1.02};
    case Time::Night: return {{8, 12, 30}, {22, 32, 62}, {48, 56, 84}, {200, 206, 220}, 0.72, 0.25};
    }
    return {};
}

Rgb seasonGreen(Season s, double t) {
    switch (s) {
    case Season::Spring: return mix(Rgb{70, 104, 46}, Rgb{160, 190, 96}, t);
    case Season::Summer: return mix(Rgb{50, 76, 34}, Rgb{136, 160, 80}, t);
    case Season::Autumn: return mix(Rgb{92, 72, 36}, Rgb{196, 160, 92}, t);
    case Season::Winter: return mix(Rgb{138, 146, 162}, Rgb{234, 232, 226}, t);   // blue in the shade
    }
    return {};
}

Rgb woodsColour(Season s, double t) {
    switch (s) {
    case Season::Spring: return mix(Rgb{30, 48, 24}, Rgb{96, 124, 60}, t);
    case Season::Summer: return mix(Rgb{20, 34, 18}, Rgb{70, 92, 48}, t);
    case Season::Autumn: return mix(Rgb{70, 34, 20}, Rgb{200, 130, 60}, t);
    case Season::Winter: return mix(Rgb{36, 30, 28}, Rgb{96, 86, 80}, t);
    }
    return {};
}

double smooth01(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

Stage::Stage(Canvas& canvas, Time t, Season s, Weather w, const Landscape& l, unsigned sd, double u)
    : c(canvas), W(canvas.width()), H(canvas.height()), time(t), season(s), weather(w), land(l), seed(sd), unit(u) {}

double Stage::manAt(double y) const {
    double d = std::max(0.0, (y - horizonY()) / (H - horizonY()));
    return unit * H * d;
}

double Stage::hazeAt(double y) const {
    double d = std::clamp((y - horizonY()) / (H - horizonY()), 0.0, 1.0);
    double base = time == Time::Night ? 0.35 : 0.55;
    if (weather == Weather::Overcast || weather == Weather::Storm) base += 0.15;
    return base * std::pow(1 - d, 3);
}

Rgb Stage::air() const {
    SkyTones t = skyTones(time);
    return mix(t.horizon, t.middle, 0.3);
}

Rgb Stage::light() const {
    switch (time) {
    case Time::Dawn:
    case Time::Dusk: return {250, 190, 130};
    case Time::Evening: return {250, 214, 160};
    case Time::Night: return {150, 160, 200};
    default: return {250, 244, 226};
    }
}

double Stage::sunX() const { return skyTones(time).sunX * W; }
double Stage::sunY() const { return skyTones(time).sunY * horizonY(); }

Rgb Stage::sky(double x, double y) const {
    SkyTones t = skyTones(time);
    double hy = std::max(1.0, horizonY());
    double v = std::clamp(y / hy, 0.0, 1.2);
    Rgb c = v < 0.55 ? mix(t.zenith, t.middle, v / 0.55) : mix(t.middle, t.horizon, std::min(1.0, (v - 0.55) / 0.45));
    double sx = sunX(), sy = sunY();
    double glow = std::exp(-(std::pow((x - sx) / (0.3 * W), 2) + std::pow((y - sy) / (0.25 * hy), 2)));
    c = mix(c, t.glow, (time == Time::Night ? 0.25 : 0.55) * glow);
    // Clouds: cumulus banks in fair weather, a lid of grey when overcast.
    double cover = weather == Weather::Fair ? 0.1 : weather == Weather::Clouded ? 0.35 : weather == Weather::Overcast ? 0.7 : 0.9;
    double n = fractalNoise(x / (0.13 * W), y / (0.06 * W), seed + 5, 5);
    double band = 0.5 + 0.5 * std::exp(-std::pow((v - 0.55) / 0.35, 2));
    double d = std::clamp((n - (0.62 - cover * 0.4)) * 3.5 * band, 0.0, 1.0);
    if (d > 0) {
        double lit = std::clamp(0.5 + (fractalNoise(x / (0.09 * W) + 3, y / (0.04 * W) + 5, seed + 6, 3) - 0.5) * 1.4 +
                                    (sy - y) / (2.0 * hy) * 0.0 - (v - 0.4) * 0.5,
                                0.0, 1.0);
        Rgb shade = weather == Weather::Storm ? Rgb{44, 44, 52} : mix(t.zenith, Rgb{120, 120, 134}, 0.6);
        Rgb bright = mix(Rgb{240, 236, 228}, t.glow, time == Time::Noon || time == Time::Morning ? 0.2 : 0.7);
        if (time == Time::Night) bright = Rgb{70, 80, 110}, shade = Rgb{14, 18, 36};
        c = mix(c, mix(shade, bright, lit), d * (weather == Weather::Fair ? 0.8 : 0.95));
    }
    return c;
}

double Stage::skyline(double x) const {
    double hy = horizonY();
    double top = hy;
    if (land.water == Water::Sea) return hy;
    if (land.hills > 0) top = std::min(top, hy - land.hills * H * (0.03 + 0.09 * fractalNoise(x / (0.28 * W), 0.5, seed + 11, 3)));
    return top;
}

Rgb Stage::view(double x, double y) const {
    const double hy = horizonY(), top = skyline(x);
    if (y < top) return sky(x, y);
    const SkyTones t = skyTones(time);
    const double grain = fractalNoise(x / (0.012 * W), y / (0.007 * W), seed + 12, 3) - 0.5;
    auto hazed = [&](Rgb col, double yy) { return mix(col, air(), hazeAt(yy)); };
    auto lit = [&](Rgb col) {
        Rgb l = light();
        double k = time == Time::Night ? 0.35 : time == Time::Dusk ? 0.6 : 1.0;
        return Rgb{col.r * k * l.r / 250, col.g * k * l.g / 250, col.b * k * l.b / 250};
    };
    // Far hills above the horizon line, blue with distance.
    if (y < hy) {
        double d = (y - top) / std::max(1.0, hy - top);
        Rgb hill = mix(Rgb{70, 90, 100}, Rgb{90, 104, 96}, d + grain * 0.4);
        if (land.snow || season == Season::Winter) hill = mix(Rgb{150, 156, 170}, Rgb{120, 124, 136}, d + grain * 0.4);
        return mix(lit(hill), air(), time == Time::Night ? 0.4 : 0.68);
    }
    // Water.
    auto waterAt = [&](double yy, double depth) {
        double ripple = fractalNoise(x / (0.08 * W), yy / (0.004 * W), seed + 13, 3) - 0.5;
        double my = std::max(0.0, 2 * hy - yy + ripple * 40 * depth);
        Rgb mirror = sky(x + ripple * 30, std::min(my, hy - 1));
        Rgb deep = time == Time::Night ? Rgb{8, 16, 32} : mix(Rgb{40, 64, 90}, Rgb{22, 40, 62}, depth);
        Rgb col = mix(mirror, deep, 0.35 + 0.4 * depth);
        double path = std::exp(-std::pow((x - sunX()) / (0.04 * W + 0.2 * W * depth), 2));
        if (ripple > 0.05 && time != Time::Noon) col = mix(col, t.glow, std::min(1.0, path * (ripple - 0.05) * 5));
        return col;
    };
    const double depth = std::clamp((y - hy) / (H - hy), 0.0, 1.0);
    if (land.water == Water::Sea) return waterAt(y, depth);
    if (land.water == Water::Harbour) {
        double shoreTop = hy + (land.shore > 0 ? 0.015 * H * (1 + fractalNoise(x / (0.1 * W), 1, seed + 14, 2)) : 0);
        if (y < shoreTop) return hazed(lit(mix(Rgb{60, 60, 54}, Rgb{90, 88, 70}, grain + 0.5)), y);
        return waterAt(y, depth);
    }
    if (land.water == Water::River) {
        double a = land.waterTop * H + 0.01 * H * std::sin(x / (0.2 * W) + seed);
        double b = land.shore * H + 0.015 * H * std::sin(x / (0.17 * W) + seed * 2.0);
        if (y > a && y < b) return waterAt(y, depth);
        if (y >= b && y < b + 0.01 * H) return hazed(lit(Rgb{110, 92, 62}), y);   // the near bank's mud
    }
    // The land: the ridge with its woods, then fields in perspective, then the near ground.
    const double Z = 1 / (depth + 0.03), X = (x - W / 2.0) / W * Z;
    double woods = land.woods * (0.4 + 0.6 * (1 - depth)) * (1 - smooth01((depth - 0.45) / 0.2));
    double clump = fractalNoise(X * 5, Z * 1.4, seed + 15, 4);
    Rgb col;
    bool snow = land.snow || season == Season::Winter;
    if (clump > 1 - woods) {
        double lt = std::clamp((clump - (1 - woods)) * 2.5 + grain * 0.8, 0.0, 1.0);
        col = woodsColour(season, 0.15 + lt * 0.6);
        if (snow) col = mix(col, Rgb{220, 222, 226}, 0.25 * lt);
    } else {
        double field = fractalNoise(std::floor(X * 2.2) + 0.5, std::floor(Z * 1.1) + 0.5, seed + 16, 1);
        double furrow = 0.5 + 0.5 * std::sin((X * 30 + Z * 4) * (field > 0.5 ? 1 : 0.3));
        double g = 0.45 + grain * 0.6 - depth * 0.2;
        col = seasonGreen(season, g);
        if (land.fields > 0 && depth < 0.6 && field < land.fields * 0.7) {
            // Fields of wheat, ploughland or stubble in the middle distance.
            Rgb crop = field < 0.25 ? mix(Rgb{150, 128, 72}, Rgb{214, 190, 120}, g + furrow * 0.2)
                                    : mix(Rgb{96, 70, 44}, Rgb{150, 116, 78}, g + furrow * 0.25);
            // Under snow a field is the snow itself, its stubble rows showing through faintly: a
            // paler patch of its own reads as a band across the picture.
            if (snow) crop = mix(col, Rgb{118, 106, 86}, 0.16 * furrow * (1 - depth));
            col = mix(col, crop, smooth01((0.6 - depth) / 0.1));
        }
    }
    if (land.town && depth < 0.08) {
        double roofs = fractalNoise(x / (0.01 * W), 3, seed + 17, 2);
        double inTown = std::exp(-std::pow((x - 0.7 * W) / (0.12 * W), 2));
        if (roofs > 1 - inTown * 0.8) col = mix(Rgb{120, 70, 60}, Rgb{190, 180, 170}, roofs);
    }
    return hazed(lit(col), y);
}

Placement Stage::placement(Pt at, double height, bool mirror, double outline) const {
    Placement p;
    p.at = at;
    p.height = height;
    p.mirror = mirror;
    p.haze = hazeAt(at.y);
    if (time == Time::Night) p.haze = std::max(p.haze, 0.35);
    if (time == Time::Dusk) p.haze = std::max(p.haze, 0.2);
    p.air = time == Time::Night ? Ramp{112, 6} : ramps::Sky;
    p.airTone = time == Time::Night ? 0.2 : 0.7;
    p.outline = outline;
    p.outlineInk = 192;
    return p;
}

void paintBackdrop(Stage& s) {
    diffuseField(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double x, double y) { return s.view(x, y); });
    paintNight(s);
}

void paintNight(Stage& s) {
    if (s.time != Time::Night) return;
    for (int k = 0; k < int(s.W * s.horizonY() / 1800); ++k) {
        double x = valueNoise(k * 3.3, 0.5, s.seed + 21) * s.W, y = std::pow(valueNoise(k * 1.9, 7.5, s.seed + 22), 1.4) * s.horizonY() * 0.9;
        if (y > s.skyline(x) - 2) continue;
        double bright = 0.4 + 0.6 * valueNoise(k * 5.1, 2.5, s.seed + 23);
        softDisc(s.c, x, y, 0.5 + bright * 0.6, 0.7, rampBrush(ramps::Sky, 0.5 + bright * 0.5));
    }
    double mx = s.sunX(), my = s.sunY(), r = std::max(3.0, s.H * 0.025);
    softDisc(s.c, mx, my, r * 3, r * 2.5, rampBrush(ramps::Sky, 0.35));
    softDisc(s.c, mx, my, r, 1, rampBrush(ramps::Stone, 0.95));
    softDisc(s.c, mx + r * 0.3, my - r * 0.2, r * 0.35, r * 0.3, rampBrush(ramps::Stone, 0.8));
}

void smoke(Stage& s, const std::vector<Drift>& drifts, double warmth, double darkness) {
    if (drifts.empty()) return;
    auto one = [&](const Drift& d, double x, double y) {
        double dx = d.x1 - d.x0, dy = d.y1 - d.y0, l2 = std::max(1e-6, dx * dx + dy * dy);
        double t = std::clamp(((x - d.x0) * dx + (y - d.y0) * dy) / l2, 0.0, 1.0);
        double dist = std::hypot(x - d.x0 - t * dx, y - d.y0 - t * dy) / (d.r * (0.6 + 0.7 * t));
        double n = fractalNoise(x / (d.r * 0.8), y / (d.r * 0.6), d.seed, 4);
        return std::clamp((1.1 - dist + (n - 0.5) * 1.5) * 3.0, 0.0, 1.0) * d.thickness * (1 - 0.3 * t);
    };
    auto density = [&](double x, double y) {
        double v = 0;
        for (const Drift& d : drifts) v = 1 - (1 - v) * (1 - one(d, x, y));
        return v;
    };
    const double sx = s.sunX() < s.W / 2.0 ? -3 : 3;
    Rgb lightCol = s.light();
    // A billow is lit where the smoke thins toward the sun and shaded where it thickens toward it.
    auto colour = [&](double x, double y) {
        double lit = std::clamp(0.6 + (density(x - sx * 0.7, y + 2) - density(x + sx, y - 3)) * 2.5 + (1 - density(x, y)) * 0.5 +
                                    (fractalNoise(x / 14, y / 10, 41, 3) - 0.5) * 0.6,
                                0.0, 1.0);
        Rgb dark = mix(Rgb{110, 112, 124}, Rgb{40, 36, 36}, darkness), bright = mix(Rgb{244, 240, 230}, Rgb{120, 110, 104}, darkness);
        if (s.time == Time::Night) dark = Rgb{30, 32, 44}, bright = mix(Rgb{110, 112, 130}, Rgb{60, 50, 50}, darkness);
        return mix(mix(dark, bright, lit), lightCol, warmth * lit * 0.5);
    };
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const Drift& d : drifts) {
        double reach = d.r * 2.6;
        l = std::min({l, d.x0 - reach, d.x1 - reach}), r = std::max({r, d.x0 + reach, d.x1 + reach});
        t = std::min({t, d.y0 - reach, d.y1 - reach}), b = std::max({b, d.y0 + reach, d.y1 + reach});
    }
    glaze(s.c, Box(int(l), int(t), int(r - l) + 1, int(b - t) + 1), pictureRamps(), density, colour);
}

void fire(Stage& s, double x, double y, double size, unsigned seed, bool column) {
    if (column)
        smoke(s, {{x, y - size, x + size * 1.5, y - size * 6, size * 0.8, 0.85, seed}, {x + size, y - size * 4, x + size * 4, y - size * 9, size * 1.2, 0.6, seed + 1}},
              0.1, 0.75);
    glaze(s.c, Box(int(x - size * 4), int(y - size * 4), int(size * 8), int(size * 6)), pictureRamps(),
          [&](double px, double py) { return 0.5 * std::exp(-std::pow(std::hypot(px - x, (py - y) * 1.4) / (size * 2.2), 2)); },
          [](double, double) { return Rgb{250, 170, 80}; });
    for (int k = 0; k < 7; ++k) {
        double fx = x + (valueNoise(k * 1.7, 0.5, seed) - 0.5) * size * 1.6;
        double h = size * (0.8 + valueNoise(k * 2.3, 1.5, seed) * 1.4);
        Ring tongue{{fx - size * 0.3, y}, {fx - size * 0.15, y - h * 0.6}, {fx + size * 0.05, y - h}, {fx + size * 0.3, y}};
        fill(s.c, smooth(tongue, 3, true), rampBrush(ramps::Dusk, [&](double, double py) { return 1.0 - (py - (y - h)) / (h * 2.2); }));
    }
    for (int k = 0; k < 4; ++k) {
        double fx = x + (valueNoise(k * 3.1, 2.5, seed) - 0.5) * size;
        softDisc(s.c, fx, y - size * 0.3, size * 0.35, size * 0.2, rampBrush(ramps::Wheat, 1.0));
    }
}

void flash(Stage& s, double x, double y, double size) {
    softDisc(s.c, x, y, size * 1.6, size, rampBrush(ramps::Dusk, 0.9));
    softDisc(s.c, x, y, size * 0.8, size * 0.4, rampBrush(ramps::Wheat, 1.0));
}

void snowfall(Stage& s, double amount) {
    int n = int(s.W * s.H / 900 * amount);
    for (int k = 0; k < n; ++k) {
        double x = valueNoise(k * 1.3, 0.7, s.seed + 31) * s.W, y = valueNoise(k * 2.1, 3.3, s.seed + 32) * s.H;
        double r = 0.5 + valueNoise(k * 0.7, 5.5, s.seed + 33) * (y / s.H) * 1.2;
        softDisc(s.c, x, y, r, 0.6, rampBrush(ramps::Stone, 0.95));
    }
}

void rain(Stage& s, double amount) {
    int n = int(s.W * s.H / 700 * amount);
    for (int k = 0; k < n; ++k) {
        double x = valueNoise(k * 1.3, 0.7, s.seed + 34) * s.W, y = valueNoise(k * 2.1, 3.3, s.seed + 35) * s.H;
        double l = 4 + 6 * y / s.H;
        stroke(s.c, {{x, y}, {x - l * 0.25, y + l}}, 0.5, rampBrush(ramps::Stone, 0.7));
    }
}

void groundShadow(Stage& s, double x, double y, double w, double strength) {
    glaze(s.c, Box(int(x - w), int(y - w * 0.15), int(w * 2) + 1, int(w * 0.3) + 2), pictureRamps(),
          [&](double px, double py) { return strength * std::clamp(1 - std::hypot((px - x) / w, (py - y) / (w * 0.12)), 0.0, 1.0); },
          [](double, double) { return Rgb{24, 30, 16}; });
}

void treeLine(Stage& s, double x0, double x1, double y, double height, double density, unsigned seed) {
    Material leaves{ramps::Wood, s.season == Season::Autumn ? 0.6 : 0.45, 0.5};
    if (s.season == Season::Autumn) leaves = {ramps::Dusk, 0.45, 0.5};
    if (s.season == Season::Winter) leaves = {ramps::Earth, 0.2, 0.3};
    Material bark{ramps::Earth, 0.2, 0.2};
    int n = int((x1 - x0) / std::max(2.0, height * 0.5) * density);
    for (int k = 0; k < n; ++k) {
        double x = x0 + (x1 - x0) * (k + valueNoise(k * 1.1, 0.5, seed)) / std::max(1, n);
        double h = height * (0.75 + 0.5 * valueNoise(k * 2.3, 1.5, seed));
        double yy = y + (valueNoise(k * 3.7, 2.5, seed) - 0.5) * height * 0.15;
        Tree kind = valueNoise(k * 4.1, 3.5, seed) < 0.15 ? Tree::Poplar : (s.season == Season::Winter && k % 3 == 0) ? Tree::Conifer : Tree::Broadleaf;
        if (s.season == Season::Winter && kind == Tree::Conifer) leaves = {ramps::Wood, 0.3, 0.4};
        draw(s.c, tree(kind, leaves, bark, seed + unsigned(k)), s.placement({x, yy}, h));
    }
}

void railFence(Stage& s, Pt a, Pt b, double height) {
    double len = std::hypot(b.x - a.x, b.y - a.y);
    int posts = std::max(2, int(len / (height * 1.6)));
    double haze = s.hazeAt(a.y);
    double tone = 0.45 * (1 - haze) + 0.55 * haze;
    for (int k = 0; k <= posts; ++k) {
        double t = double(k) / posts;
        Pt p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        double h = height * (0.8 + 0.4 * (p.y - s.horizonY()) / std::max(1.0, a.y - s.horizonY()));
        stroke(s.c, {p, {p.x, p.y - h}}, std::max(0.8, h / 9), rampBrush(ramps::Earth, tone - 0.15));
        if (k < posts) {
            Pt q{a.x + (b.x - a.x) * (k + 1.0) / posts, a.y + (b.y - a.y) * (k + 1.0) / posts};
            for (double r : {0.45, 0.8}) stroke(s.c, {{p.x, p.y - h * r}, {q.x, q.y - h * r}}, std::max(0.7, h / 12), rampBrush(ramps::Earth, tone + 0.1));
        }
    }
}

void stoneWall(Stage& s, Pt a, Pt b, double height) {
    Ring wall{a, b, {b.x, b.y - height}, {a.x, a.y - height * 1.05}};
    fill(s.c, wall, rampBrush(ramps::Stone, [&](double x, double y) {
             return 0.35 + 0.4 * fractalNoise(x / (height * 0.5), y / (height * 0.35), s.seed + 41, 2) - (y - (a.y - height)) / height * 0.2;
         }));
    stroke(s.c, {{a.x, a.y - height * 1.05}, {b.x, b.y - height}}, std::max(0.8, height / 6), rampBrush(ramps::Stone, 0.65));
}

void foreground(Stage& s, double depth, unsigned seed) {
    const double top = s.groundY(depth);
    const bool snow = s.land.snow || s.season == Season::Winter;
    glaze(s.c, Box(0, int(top), s.W, s.H - int(top)), pictureRamps(),
          [&](double x, double y) { return 0.45 * std::clamp((y - top) / (s.H - top), 0.0, 1.0) * (0.6 + 0.8 * fractalNoise(x / 30, y / 10, seed, 2)); },
          [&](double, double) { return snow ? Rgb{170, 172, 180} : Rgb{34, 46, 20}; });
    int n = int(s.W / 4);
    for (int k = 0; k < n; ++k) {
        double x = valueNoise(k * 1.7, 0.3, seed + 1) * s.W, y = top + valueNoise(k * 2.3, 5.1, seed + 2) * (s.H - top);
        double lean = (valueNoise(k * 3.1, 1.1, seed + 3) - 0.5) * 4, tall = (2 + valueNoise(k * 0.9, 2.2, seed + 4) * 5) * s.H / 480;
        double tone = 0.15 + valueNoise(k * 1.3, 7.7, seed + 5) * 0.4;
        Ramp r = snow ? ramps::Earth : s.season == Season::Autumn ? ramps::Wheat : ramps::Grass;
        stroke(s.c, {{x, y}, {x + lean, y - tall}}, 0.9, rampBrush(r, tone));
        stroke(s.c, {{x + 1.5, y}, {x + 1.5 + lean * 1.4, y - tall * 0.7}}, 0.9, rampBrush(r, tone + 0.12));
    }
}

} // namespace kit::encyclopedia_art
