#include "tools/kit/art/painter/figures.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/art/painter/dither.h"

namespace kit::painter {

namespace {

Rgb rampColour(const Palette& p, Ramp r, double t) {
    double pos = std::clamp(t, 0.0, 1.0) * (r.count - 1);
    int k = int(std::floor(pos));
    return mix(p.rgb(r.at(k)), p.rgb(r.at(k + 1)), pos - k);
}

// The brush of a part: its ramp shaded by the light across the part's box, drawn toward the air
// by the haze.
Brush materialBrush(const Canvas& c, const Material& m, Box box, const Placement& pl) {
    double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
    double ex = std::max(1.0, box.w / 2.0), ey = std::max(1.0, box.h / 2.0);
    double lx = pl.mirror ? 0.45 : -0.45, ly = -0.9;   // from the upper left, or right when turned
    auto tone = [=](double x, double y) { return m.tone - m.relief * ((x - cx) / ex * lx + (y - cy) / ey * ly) * 0.5; };
    if (pl.haze <= 0) return rampBrush(m.ramp, tone);
    const Palette& pal = c.palette();
    IndexSet set;
    set.add(m.ramp).add(pl.air);
    Rgb air = rampColour(pal, pl.air, pl.airTone);
    double haze = std::clamp(pl.haze, 0.0, 1.0);
    return [=, &pal](int x, int y) {
        Rgb col = mix(rampColour(pal, m.ramp, tone(x + 0.5, y + 0.5)), air, haze);
        double d = (bayer(x, y) - 0.5) * 14;
        return pal.nearest({col.r + d, col.g + d, col.b + d}, set);
    };
}

Ring place(const Ring& r, const Placement& pl) { return transformed(r, pl.height, pl.at, pl.mirror); }

Ring ovalRing(Pt c, double rx, double ry) {
    Ring r;
    for (int i = 0; i < 32; ++i) r.push_back({c.x + rx * std::cos(i * M_PI / 16), c.y + ry * std::sin(i * M_PI / 16)});
    return r;
}

Box boxOf(const Ring& r, double pad) {
    double l = 1e9, t = 1e9, rr = -1e9, b = -1e9;
    for (Pt p : r) l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), b = std::max(b, p.y);
    return Box(int(std::floor(l - pad)), int(std::floor(t - pad)), int(rr - l + 2 * pad) + 2, int(b - t + 2 * pad) + 2);
}

// The part's outline on the canvas, as a ring (a Line's path stays a path).
Ring outlineOf(const Part& part, const Placement& pl) {
    if (part.kind == Part::Oval && part.points.size() >= 2)
        return place(ovalRing(part.points[0], part.points[1].x, part.points[1].y), pl);
    return place(part.points, pl);
}

Material shade(Material m, double dt) {
    m.tone = std::clamp(m.tone + dt, 0.0, 1.0);
    return m;
}

Part poly(Ring r, Material m) { return Part{Part::Polygon, std::move(r), 0, m}; }
Part limb(Ring r, double w, Material m) { return Part{Part::Line, std::move(r), w, m}; }
Part oval(Pt c, double rx, double ry, Material m) { return Part{Part::Oval, {c, {rx, ry}}, 0, m}; }

void lean(Figure& f, double amount) {
    for (Part& p : f.parts) {
        size_t n = p.kind == Part::Oval ? 1 : p.points.size();
        for (size_t i = 0; i < n; ++i) p.points[i].x += amount * -p.points[i].y;
    }
}

unsigned nextRandom(unsigned& s) {
    s = s * 1103515245u + 12345u;
    return (s >> 16) & 0x7fff;
}

} // namespace

void draw(Canvas& c, const Figure& f, const Placement& pl) {
    if (pl.outline > 0) {
        Brush ink = solid(pl.outlineInk);
        for (const Part& part : f.parts) {
            Ring r = outlineOf(part, pl);
            double w = part.kind == Part::Line ? part.width * pl.height + 2 * pl.outline : 2 * pl.outline;
            stroke(c, r, w, ink, part.kind != Part::Line);
        }
    }
    for (const Part& part : f.parts) {
        Ring r = outlineOf(part, pl);
        double w = part.width * pl.height;
        Brush b = materialBrush(c, part.material, boxOf(r, part.kind == Part::Line ? w / 2 : 0), pl);
        if (part.kind == Part::Line) stroke(c, r, w, b);
        else fill(c, r, b);
    }
}

Dress unionDress() {
    return Dress{{ramps::Sky, 0.12, 0.35},  {ramps::Sky, 0.45, 0.3},   {ramps::Sky, 0.06, 0.2},
                 {ramps::Earth, 0.12, 0.2}, {ramps::Stone, 0.45, 0.5}, {ramps::Dusk, 0.72, 0.25}};
}

Dress confederateDress() {
    return Dress{{ramps::Stone, 0.45, 0.35}, {ramps::Wheat, 0.35, 0.3}, {ramps::Stone, 0.3, 0.2},
                 {ramps::Earth, 0.15, 0.2},  {ramps::Stone, 0.45, 0.5}, {ramps::Dusk, 0.72, 0.25}};
}

namespace {

// Where a soldier's hands hold his musket, by pose: butt, muzzle and the two hands, the
// kneeling man's lowered with him.
struct MusketHold {
    Pt butt, muzzle, hand1, hand2;
};

MusketHold musketHold(Pose pose) {
    MusketHold h;
    switch (pose) {
    case Pose::Standing: h = {{0.09, -0.03}, {0.11, -1.02}, {0.10, -0.55}, {0.10, -0.55}}; break;
    case Pose::Marching: h = {{0.09, -0.56}, {-0.12, -1.25}, {0.08, -0.58}, {0.08, -0.58}}; break;
    case Pose::Firing: h = {{0.0, -0.80}, {0.68, -0.84}, {0.30, -0.81}, {0.08, -0.78}}; break;
    case Pose::Kneeling: h = {{0.0, -0.80}, {0.66, -0.86}, {0.28, -0.82}, {0.08, -0.79}}; break;
    case Pose::Charging: h = {{-0.06, -0.56}, {0.60, -0.86}, {0.22, -0.68}, {0.02, -0.59}}; break;
    case Pose::Ramming: h = {{-0.30, -0.72}, {0.75, -0.62}, {0.25, -0.66}, {0.0, -0.70}}; break;
    }
    if (pose == Pose::Kneeling)
        for (Pt* p : {&h.butt, &h.muzzle, &h.hand1, &h.hand2}) p->y += 0.24;
    return h;
}

} // namespace

Pt soldierMuzzle(Pose pose) { return musketHold(pose).muzzle; }

Figure soldier(const Dress& d, Pose pose, double stride, bool musket) {
    Figure f;
    double drop = pose == Pose::Kneeling ? 0.24 : 0;
    auto up = [&](Pt p) { return Pt{p.x, p.y + drop}; };
    // Legs: the far one first, darker.
    Material farLeg = shade(d.trousers, -0.12);
    if (pose == Pose::Kneeling) {
        f.parts.push_back(limb({up({-0.02, -0.46}), {-0.06, 0.0}, {-0.24, 0.0}}, 0.085, farLeg));
        f.parts.push_back(limb({up({0.03, -0.46}), {0.17, -0.25}, {0.15, -0.01}}, 0.09, d.trousers));
    } else {
        double s = pose == Pose::Marching || pose == Pose::Charging ? 0.6 + 0.4 * stride : 0.15;
        f.parts.push_back(limb({{-0.02, -0.46}, {-0.05 - 0.05 * s, -0.23}, {-0.08 - 0.1 * s, -0.02}}, 0.085, farLeg));
        f.parts.push_back(limb({{0.03, -0.46}, {0.07 + 0.06 * s, -0.24}, {0.05 + 0.1 * s, -0.02}}, 0.09, d.trousers));
    }
    // Shoes.
    Material shoe = shade(d.leather, -0.1);
    if (pose == Pose::Kneeling) {
        f.parts.push_back(oval({-0.25, -0.02}, 0.05, 0.025, shoe));
        f.parts.push_back(oval({0.18, -0.02}, 0.06, 0.025, shoe));
    } else {
        double s = pose == Pose::Marching || pose == Pose::Charging ? 0.6 + 0.4 * stride : 0.15;
        f.parts.push_back(oval({-0.07 - 0.1 * s, -0.02}, 0.055, 0.025, shoe));
        f.parts.push_back(oval({0.08 + 0.1 * s, -0.02}, 0.06, 0.025, shoe));
    }
    // The pack on the back, the coat, the belt.
    f.parts.push_back(poly({up({-0.17, -0.80}), up({-0.07, -0.81}), up({-0.07, -0.60}), up({-0.16, -0.62})}, d.leather));
    f.parts.push_back(poly({up({-0.09, -0.83}), up({0.08, -0.83}), up({0.10, -0.56}), up({0.11, -0.44}), up({-0.10, -0.44}),
                            up({-0.10, -0.56})},
                           d.coat));
    f.parts.push_back(limb({up({-0.10, -0.55}), up({0.10, -0.55})}, 0.03, d.leather));
    // Arms and musket by pose.
    Material stock = shade(d.leather, 0.15), steel = d.metal;
    const auto [butt, muzzle, hand1, hand2] = musketHold(pose);
    bool rammer = pose == Pose::Ramming;
    f.parts.push_back(limb({up({-0.02, -0.80}), {(hand2.x - 0.02) / 2, (hand2.y + up({0, -0.8}).y) / 2 + 0.03}, hand2}, 0.065, shade(d.coat, -0.1)));
    if (musket) {
        f.parts.push_back(limb({butt, muzzle}, rammer ? 0.03 : 0.035, rammer ? stock : shade(d.leather, 0.2)));
        if (!rammer) {
            double dx = muzzle.x - butt.x, dy = muzzle.y - butt.y, len = std::hypot(dx, dy);
            Pt barrelStart{butt.x + dx * 0.35, butt.y + dy * 0.35};
            f.parts.push_back(limb({barrelStart, muzzle}, 0.02, steel));
            if (pose == Pose::Charging || pose == Pose::Marching || pose == Pose::Standing)
                f.parts.push_back(limb({muzzle, {muzzle.x + dx / len * 0.16, muzzle.y + dy / len * 0.16}}, 0.012, shade(steel, 0.35)));
        } else {
            f.parts.push_back(oval(muzzle, 0.035, 0.03, shade(stock, -0.2)));
        }
    }
    f.parts.push_back(limb({up({0.02, -0.80}), {(hand1.x + 0.02) / 2 + 0.02, (hand1.y + up({0, -0.8}).y) / 2 + 0.04}, hand1}, 0.065, d.coat));
    f.parts.push_back(oval(hand1, 0.03, 0.028, d.skin));
    // Head and cap.
    double hx = pose == Pose::Firing || pose == Pose::Kneeling ? 0.05 : 0.02;
    f.parts.push_back(oval(up({hx, -0.90}), 0.062, 0.07, d.skin));
    f.parts.push_back(poly({up({hx - 0.07, -0.92}), up({hx - 0.06, -1.01}), up({hx + 0.04, -0.99}), up({hx + 0.07, -0.93}),
                            up({hx + 0.12, -0.925}), up({hx + 0.07, -0.91})},
                           d.cap));
    if (pose == Pose::Charging) lean(f, 0.18);
    if (pose == Pose::Ramming) lean(f, 0.08);
    return f;
}

Figure horse(const Material& coat, const Dress* rider, double stride) {
    Figure f;
    Material far = shade(coat, -0.15), hoof = shade(coat, -0.4);
    double s = stride;
    // Far legs, body, near legs.
    f.parts.push_back(limb({{0.20, -0.40}, {0.28 + 0.05 * s, -0.20}, {0.27 + 0.12 * s, -0.01}}, 0.045, far));
    f.parts.push_back(limb({{-0.20, -0.42}, {-0.28, -0.22}, {-0.30 - 0.08 * s, -0.01}}, 0.05, far));
    f.parts.push_back(limb({{-0.29, -0.50}, {-0.37, -0.38}, {-0.36, -0.24}}, 0.045, shade(coat, -0.3)));
    f.parts.push_back(oval({0.0, -0.46}, 0.30, 0.125, coat));
    f.parts.push_back(poly({{0.18, -0.54}, {0.28, -0.74}, {0.36, -0.82}, {0.40, -0.76}, {0.33, -0.60}, {0.30, -0.40}}, coat));
    f.parts.push_back(poly({{0.33, -0.80}, {0.40, -0.85}, {0.52, -0.68}, {0.50, -0.64}, {0.44, -0.65}, {0.35, -0.70}}, coat));
    f.parts.push_back(limb({{0.29, -0.80}, {0.25, -0.70}, {0.22, -0.58}}, 0.03, shade(coat, -0.35)));   // mane
    f.parts.push_back(limb({{0.22, -0.40}, {0.21 - 0.04 * s, -0.20}, {0.17 - 0.1 * s, -0.01}}, 0.05, coat));
    f.parts.push_back(limb({{-0.16, -0.42}, {-0.20, -0.22}, {-0.18 + 0.08 * s, -0.01}}, 0.055, coat));
    for (Pt h : {Pt{0.27 + 0.12 * s, -0.01}, Pt{-0.30 - 0.08 * s, -0.01}, Pt{0.17 - 0.1 * s, -0.01}, Pt{-0.18 + 0.08 * s, -0.01}})
        f.parts.push_back(oval(h, 0.03, 0.02, hoof));
    if (rider) {
        const Dress& d = *rider;
        f.parts.push_back(poly({{-0.10, -0.60}, {0.10, -0.60}, {0.12, -0.50}, {-0.12, -0.50}}, shade(d.leather, 0.1)));   // saddle cloth
        f.parts.push_back(limb({{-0.02, -0.62}, {0.08, -0.50}, {0.05, -0.36}}, 0.06, d.trousers));
        f.parts.push_back(oval({0.05, -0.34}, 0.04, 0.02, d.leather));
        f.parts.push_back(poly({{-0.07, -0.87}, {0.06, -0.87}, {0.07, -0.60}, {-0.08, -0.60}}, d.coat));
        f.parts.push_back(limb({{0.02, -0.84}, {0.10, -0.94}, {0.14, -1.04}}, 0.05, d.coat));
        f.parts.push_back(limb({{0.14, -1.04}, {0.26, -1.25}}, 0.018, shade(d.metal, 0.35)));
        f.parts.push_back(oval({0.01, -0.93}, 0.05, 0.058, d.skin));
        f.parts.push_back(poly({{-0.05, -0.96}, {-0.05, -1.03}, {0.05, -1.01}, {0.07, -0.96}, {0.10, -0.955}}, d.cap));
    }
    return f;
}

Figure fieldGun(const Material& barrel, const Material& carriage, double elevation) {
    Figure f;
    Material darkWood = shade(carriage, -0.2), iron = {ramps::Stone, 0.15, 0.3};
    // Trail to the ground behind, cheeks over the axle, the tube on top, the near wheel.
    f.parts.push_back(poly({{0.06, -0.32}, {-0.86, -0.05}, {-0.90, 0.0}, {-0.80, 0.0}, {0.06, -0.22}}, carriage));
    f.parts.push_back(poly({{-0.22, -0.36}, {0.10, -0.36}, {0.12, -0.24}, {-0.24, -0.26}}, darkWood));
    double e = elevation;
    f.parts.push_back(poly({{-0.30, -0.38 + 0.3 * e}, {0.55, -0.37 - 0.55 * e}, {0.58, -0.385 - 0.55 * e}, {0.58, -0.32 - 0.55 * e},
                            {0.55, -0.325 - 0.55 * e}, {-0.30, -0.28 + 0.3 * e}, {-0.34, -0.30 + 0.3 * e}, {-0.34, -0.36 + 0.3 * e}},
                           barrel));
    f.parts.push_back(oval({-0.37, -0.33 + 0.3 * e}, 0.03, 0.03, barrel));
    f.parts.push_back(limb(smooth(ovalRing({0, -0.25}, 0.235, 0.235), 1, true), 0.045, darkWood));
    for (int k = 0; k < 7; ++k) {
        double a = k * M_PI / 7;
        f.parts.push_back(limb({{0.21 * std::cos(a), -0.25 + 0.21 * std::sin(a)}, {-0.21 * std::cos(a), -0.25 - 0.21 * std::sin(a)}}, 0.018, carriage));
    }
    f.parts.push_back(oval({0, -0.25}, 0.045, 0.045, iron));
    return f;
}

void flag(Canvas& c, Pt foot, double staff, double w, double h, FlagDesign design, double wave, double phase, double haze, Ramp air) {
    const Palette& pal = c.palette();
    Rgb airColour = pal.rgb(air.at(0.7));
    auto hazed = [&](Rgb col) { return mix(col, airColour, std::clamp(haze, 0.0, 1.0)); };
    stroke(c, {foot, {foot.x, foot.y - staff}}, std::max(1.0, w / 28), solid(pal.nearest(hazed({70, 52, 30}), IndexSet{ramps::Earth, air})));
    double top = foot.y - staff + 1, left = foot.x + 0.5;
    IndexSet inks;
    inks.add(ramps::Red).add(21).add(22).add(ramps::Sky).add(ramps::Stone).add(57).add(58).add(59).add(61).add(ramps::Grey);
    auto cloth = [&](double u, double v) -> Rgb {
        switch (design) {
        case FlagDesign::Union: {
            if (u < 0.42 && v < 7 / 13.0) {
                double su = u / 0.42 * 6, sv = v / (7 / 13.0) * 5;
                bool star = std::hypot(su - std::floor(su) - 0.5, sv - std::floor(sv) - 0.5) < 0.22;
                return star ? Rgb{236, 232, 220} : Rgb{36, 56, 130};
            }
            return int(v * 13) % 2 == 0 ? Rgb{180, 34, 34} : Rgb{236, 232, 220};
        }
        case FlagDesign::Confederate: {
            double d1 = std::abs(v - u), d2 = std::abs(v - (1 - u));
            if (std::min(d1, d2) < 0.11) {
                for (int k = 1; k < 7; ++k) {
                    double t = k / 7.0;
                    for (Pt s : {Pt{t, t}, Pt{t, 1 - t}})
                        if (std::hypot(u - s.x, v - s.y) < 0.045 && std::abs(t - 0.5) > 0.02) return {236, 232, 220};
                }
                return std::min(d1, d2) < 0.085 ? Rgb{36, 56, 130} : Rgb{236, 232, 220};
            }
            return {180, 34, 34};
        }
        case FlagDesign::Red: return {180, 34, 34};
        case FlagDesign::Blue: return {36, 56, 130};
        }
        return {};
    };
    auto offset = [&](double u) { return wave * h * 0.12 * std::sin(u * 7 - phase) * u; };
    Box box(int(left) - 1, int(top - h * 0.3) - 1, int(w) + 3, int(h * 1.6) + 3);
    paint(c, box,
          [&](int x, int y) {
              double u = (x + 0.5 - left) / w;
              if (u < 0 || u > 1) return 0.0;
              double yy = y + 0.5 - offset(u) - top, droop = wave < 1 ? (1 - wave) * u * h * 0.25 : 0;
              yy -= droop;
              return std::clamp(std::min(yy + 0.5, h - yy + 0.5), 0.0, 1.0) * std::clamp((w - (x + 0.5 - left)) + 0.5, 0.0, 1.0);
          },
          [&](int x, int y) {
              double u = std::clamp((x + 0.5 - left) / w, 0.0, 0.999);
              double droop = wave < 1 ? (1 - wave) * u * h * 0.25 : 0;
              double v = std::clamp((y + 0.5 - offset(u) - top - droop) / h, 0.0, 0.999);
              double light = 0.82 + 0.3 * std::cos(u * 7 - phase) * wave * u;
              Rgb col = cloth(u, v);
              col = hazed({col.r * light, col.g * light, col.b * light});
              double d = (bayer(x, y) - 0.5) * 16;
              return pal.nearest({col.r + d, col.g + d, col.b + d}, inks);
          });
}

Figure building(Building kind, const Material& walls, const Material& roof, double side) {
    Figure f;
    double s = side, rise = 0.3 * s;
    double wallH = kind == Building::Barn ? 0.5 : 0.55, ridge = kind == Building::Barn ? 0.95 : 0.85;
    Material gable = shade(walls, -0.25), dark = {ramps::Stone, 0.05, 0.1};
    f.parts.push_back(poly({{1, 0}, {1 + s, -rise}, {1 + s, -wallH - rise}, {1 + s / 2, -ridge - rise / 2}, {1, -wallH}}, gable));
    f.parts.push_back(poly({{0, 0}, {1, 0}, {1, -wallH}, {0, -wallH}}, walls));
    f.parts.push_back(poly({{-0.04, -wallH + 0.01}, {1.0, -wallH + 0.01}, {1 + s / 2, -ridge - rise / 2}, {s / 2 - 0.04, -ridge - rise / 2}}, roof));
    if (kind == Building::Barn) {
        f.parts.push_back(poly({{0.38, 0}, {0.62, 0}, {0.62, -0.34}, {0.38, -0.34}}, shade(walls, -0.35)));
        f.parts.push_back(limb({{0.38, 0}, {0.62, -0.34}}, 0.02, shade(walls, 0.3)));
        f.parts.push_back(limb({{0.62, 0}, {0.38, -0.34}}, 0.02, shade(walls, 0.3)));
    } else {
        for (double x : {0.12, 0.40, 0.72}) f.parts.push_back(poly({{x, -0.30}, {x + 0.12, -0.30}, {x + 0.12, -0.44}, {x, -0.44}}, dark));
        f.parts.push_back(poly({{0.56, 0}, {0.66, 0}, {0.66, -0.24}, {0.56, -0.24}}, shade(walls, -0.4)));
    }
    if (kind == Building::House)
        f.parts.push_back(poly({{0.8, -0.70}, {0.88, -0.70}, {0.88, -0.98}, {0.8, -0.98}}, {ramps::Dusk, 0.25, 0.2}));
    if (kind == Building::Church) {
        f.parts.push_back(poly({{-0.08, 0.0}, {0.22, 0.0}, {0.22, -1.25}, {-0.08, -1.25}}, walls));
        f.parts.push_back(poly({{-0.11, -1.25}, {0.25, -1.25}, {0.07, -1.95}}, roof));
        f.parts.push_back(poly({{0.02, -0.90}, {0.12, -0.90}, {0.12, -1.08}, {0.07, -1.13}, {0.02, -1.08}}, dark));
    }
    return f;
}

Figure tree(Tree kind, const Material& leaves, const Material& trunk, unsigned seed) {
    Figure f;
    unsigned r = seed * 2654435761u + 1;
    auto rnd = [&] { return nextRandom(r) / 32767.0; };
    switch (kind) {
    case Tree::Broadleaf: {
        f.parts.push_back(limb({{0, 0}, {0.02, -0.25}, {-0.01, -0.5}}, 0.07, trunk));
        f.parts.push_back(limb({{0.01, -0.35}, {0.12, -0.55}}, 0.035, trunk));
        // Clumps from the back (dark) to the front (light), round a crown.
        // Clumps from the back to the front, each lit on its upper left; the lower ones in the
        // crown's own shade.
        for (int k = 0; k < 14; ++k) {
            double a = rnd() * 2 * M_PI, d = 0.08 + rnd() * 0.16;
            Pt c{std::cos(a) * d * 1.15, -0.64 + std::sin(a) * d * 0.85};
            double rr = 0.09 + rnd() * 0.08;
            f.parts.push_back(oval(c, rr, rr * 0.85, shade(leaves, -0.15 - (c.y + 0.64) * 1.6 - c.x * 0.6 + k * 0.012)));
        }
        break;
    }
    case Tree::Conifer:
        f.parts.push_back(limb({{0, 0}, {0, -0.3}}, 0.06, trunk));
        for (int k = 0; k < 4; ++k) {
            double base = -0.15 - k * 0.2, wdt = 0.32 - k * 0.06 + rnd() * 0.04;
            f.parts.push_back(poly({{-wdt, base}, {wdt, base + 0.02}, {0, base - 0.38}}, shade(leaves, -0.1 + k * 0.06)));
        }
        break;
    case Tree::Poplar:
        f.parts.push_back(limb({{0, 0}, {0, -0.2}}, 0.05, trunk));
        f.parts.push_back(oval({0, -0.58}, 0.13, 0.42, leaves));
        f.parts.push_back(oval({-0.03, -0.66}, 0.07, 0.3, shade(leaves, 0.2)));
        break;
    }
    return f;
}

} // namespace kit::painter
