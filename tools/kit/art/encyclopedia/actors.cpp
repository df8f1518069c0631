#include "tools/kit/art/encyclopedia/actors.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art {

using namespace painter;

namespace {

double rnd(int k, double salt, unsigned seed) { return valueNoise(k * 1.618 + salt, salt * 2.3 + k * 0.37, seed); }

// Things to draw from the back (small y) to the front.
struct Depthwise {
    std::vector<std::pair<double, std::function<void()>>> items;
    void add(double y, std::function<void()> draw) { items.push_back({y, std::move(draw)}); }
    void run() {
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [y, draw] : items) draw();
    }
};

double outlineFor(double height) { return height > 44 ? 0.7 : 0; }

Material shade(Material m, double dt) {
    m.tone = std::clamp(m.tone + dt, 0.0, 1.0);
    return m;
}

} // namespace

Figure turned(const Figure& f, double angle) {
    Figure out = f;
    double ca = std::cos(angle), sa = std::sin(angle);
    for (Part& p : out.parts) {
        size_t n = p.kind == Part::Oval ? 1 : p.points.size();
        for (size_t i = 0; i < n; ++i) p.points[i] = {p.points[i].x * ca - p.points[i].y * sa, p.points[i].x * sa + p.points[i].y * ca};
        if (p.kind == Part::Oval && std::abs(sa) > 0.7) std::swap(p.points[1].x, p.points[1].y);
    }
    return out;
}

void place(Stage& s, const Figure& f, Pt at, double scale, bool mirror, double lift) {
    double h = s.manAt(at.y) * scale;
    if (h < 1.5) return;
    draw(s.c, f, s.placement({at.x, at.y - lift}, h, mirror, outlineFor(h)));
}

FlagDesign flagOf(int side) { return side == 2 ? FlagDesign::Confederate : FlagDesign::Union; }
Dress dressOf(int side) { return side == 2 ? confederateDress() : unionDress(); }

std::vector<Pt> lineOfBattle(Stage& s, const LineOfBattle& l) {
    Depthwise order;
    std::vector<Pt> muzzles;
    const double len = std::hypot(l.to.x - l.from.x, l.to.y - l.from.y);
    (void)len;
    std::vector<double> flags;
    if (l.colours > 0)
        for (double t = l.colours / 2; t < 1; t += l.colours) flags.push_back(t);
    for (int r = 0; r < l.ranks; ++r)
        for (int k = 0; k < l.men; ++k) {
            double t = (k + 0.5 + (rnd(k, r + 0.5, l.seed) - 0.5) * l.ragged) / l.men;
            Pt p{l.from.x + (l.to.x - l.from.x) * t, l.from.y + (l.to.y - l.from.y) * t};
            double man = s.manAt(p.y);
            const double lift = l.lift0 + (l.lift1 - l.lift0) * t;
            p.y -= r * man * 0.12;
            p.x += (l.facingRight ? -1 : 1) * r * man * 0.35 + (rnd(k, r + 3.5, l.seed) - 0.5) * man * 0.2 * l.ragged;
            p.y += (rnd(k, r + 7.5, l.seed) - 0.5) * man * 0.12 * l.ragged;
            bool nearFlag = false;
            for (double ft : flags) nearFlag = nearFlag || std::abs(t - ft) < 0.5 / l.men;
            if (nearFlag && r == 0) {
                double staff = man * 1.9;
                order.add(p.y, [&s, p, staff, man, l, t, lift] {
                    Pt q{p.x, p.y - lift};
                    draw(s.c, soldier(l.dress, Pose::Standing), s.placement(q, man, !l.facingRight, outlineFor(man)));
                    flag(s.c, {q.x + (l.facingRight ? 0.08 : -0.08) * man, q.y - man * 0.5}, staff, man * (l.flag == FlagDesign::Confederate ? 0.7 : 0.95),
                         man * 0.62, l.flag, 0.85, t * 11, s.hazeAt(p.y), s.time == Time::Night ? Ramp{112, 6} : ramps::Sky);
                });
                continue;
            }
            double roll = rnd(k, r + 11.5, l.seed);
            if (roll < l.fallen) {
                order.add(p.y, [&s, p, l, roll, lift] {
                    Figure body = turned(soldier(l.dress, Pose::Standing), (roll < l.fallen / 2 ? -1 : 1) * M_PI / 2 * 0.95);
                    place(s, body, {p.x, p.y - s.manAt(p.y) * 0.04}, 1, roll < l.fallen / 2, lift);
                });
                continue;
            }
            Pose pose = Pose::Standing;
            bool mirror = !l.facingRight;
            switch (l.order) {
            case Order::Firing: pose = r == 0 && k % 2 ? Pose::Kneeling : Pose::Firing; break;
            case Order::Charging: pose = Pose::Charging; break;
            case Order::Marching: pose = Pose::Marching; break;
            case Order::Standing: pose = Pose::Standing; break;
            case Order::Kneeling: pose = Pose::Kneeling; break;
            case Order::Loading: pose = Pose::Ramming; break;
            case Order::Mixed: pose = roll < 0.45 ? Pose::Firing : roll < 0.6 ? Pose::Kneeling : roll < 0.8 ? Pose::Ramming : Pose::Standing; break;
            case Order::Melee:
                pose = roll < 0.4 ? Pose::Charging : roll < 0.6 ? Pose::Firing : roll < 0.8 ? Pose::Ramming : Pose::Standing;
                if (rnd(k, r + 13.5, l.seed) < 0.2) mirror = !mirror;
                break;
            }
            double stride = rnd(k, r + 17.5, l.seed);
            if (pose == Pose::Firing || pose == Pose::Kneeling) {
                Pt m{p.x + (mirror ? -0.7 : 0.7) * man, p.y - lift - (pose == Pose::Kneeling ? 0.62 : 0.84) * man};
                muzzles.push_back(m);
            }
            order.add(p.y, [&s, p, l, pose, mirror, stride, lift] { place(s, soldier(l.dress, pose, stride), p, 1, mirror, lift); });
        }
    order.run();
    return muzzles;
}

void volley(Stage& s, const std::vector<Pt>& muzzles, bool facingRight, double thickness, unsigned seed, bool flashes) {
    if (muzzles.empty() || thickness <= 0) return;
    std::vector<Drift> drifts;
    double dir = facingRight ? 1 : -1;
    // Neighbouring muzzles share a drift, so a line's smoke rolls as one bank.
    for (size_t k = 0; k < muzzles.size(); k += 3) {
        Pt m = muzzles[k];
        double man = std::max(4.0, s.manAt(m.y + s.manAt(m.y) * 0.84));
        drifts.push_back({m.x + dir * man * 0.2, m.y, m.x + dir * man * 1.4, m.y - man * 0.45, man * 0.42, thickness, seed + unsigned(k)});
    }
    smoke(s, drifts, 0.25);
    if (!flashes) return;
    for (size_t k = 0; k < muzzles.size(); ++k)
        if (rnd(int(k), 0.5, seed) < 0.45) {
            double man = std::max(4.0, s.manAt(muzzles[k].y));
            softDisc(s.c, muzzles[k].x + dir * man * 0.05, muzzles[k].y, std::max(1.0, man * 0.07), 0.8, rampBrush(ramps::Dusk, 0.95));
        }
}

std::vector<Pt> battery(Stage& s, Pt from, Pt to, int guns, const Dress& crew, bool facingRight, bool firing, unsigned seed,
                        double lift0, double lift1) {
    Depthwise order;
    std::vector<Pt> muzzles;
    Material bronze{ramps::Wheat, 0.42, 0.5}, olive{ramps::Wood, 0.4, 0.3};
    double dir = facingRight ? 1 : -1;
    for (int g = 0; g < guns; ++g) {
        double t = guns == 1 ? 0.5 : double(g) / (guns - 1);
        Pt ground{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        double man = s.manAt(ground.y);
        const double lift = lift0 + (lift1 - lift0) * t;
        Pt p{ground.x, ground.y - lift};
        double gunSize = man * 1.2;
        Pt muzzle{p.x + dir * 0.58 * gunSize, p.y - 0.4 * gunSize};
        muzzles.push_back(muzzle);
        bool fired = firing && rnd(g, 1.5, seed) < 0.6;
        order.add(ground.y - man * 0.1, [&s, ground, crew, facingRight, dir, man, g, seed, lift] {
            place(s, soldier(crew, Pose::Standing), {ground.x - dir * man * 0.8, ground.y - man * 0.08}, 1, !facingRight, lift);
            if (rnd(g, 2.5, seed) < 0.5) place(s, soldier(crew, Pose::Kneeling), {ground.x - dir * man * 0.35, ground.y - man * 0.12}, 1, !facingRight, lift);
        });
        order.add(ground.y, [&s, p, bronze, olive, facingRight, gunSize] {
            groundShadow(s, p.x, p.y, gunSize * 0.8, 0.35);
            draw(s.c, fieldGun(bronze, olive, 0.05), s.placement(p, gunSize, !facingRight, outlineFor(gunSize)));
        });
        order.add(ground.y + man * 0.1, [&s, ground, crew, facingRight, dir, man, fired, lift] {
            place(s, soldier(crew, fired ? Pose::Standing : Pose::Ramming), {ground.x + dir * man * 0.45, ground.y + man * 0.1}, 1, !facingRight, lift);
        });
        if (fired)
            order.add(ground.y + man * 0.2, [&s, muzzle, dir, man, g, seed] {
                smoke(s, {{muzzle.x + dir * man * 0.3, muzzle.y, muzzle.x + dir * man * 2.5, muzzle.y - man * 0.9, man * 0.55, 0.9, seed + unsigned(g) * 3}}, 0.3);
                flash(s, muzzle.x + dir * man * 0.15, muzzle.y, std::max(1.5, man * 0.16));
            });
    }
    order.run();
    return muzzles;
}

void horsemen(Stage& s, Pt from, Pt to, int riders, const Dress& dress, bool facingRight, bool charging, unsigned seed) {
    Depthwise order;
    for (int k = 0; k < riders; ++k) {
        double t = (k + 0.5 + (rnd(k, 0.5, seed) - 0.5) * 0.6) / riders;
        Pt p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        double man = s.manAt(p.y);
        p.y += (rnd(k, 1.5, seed) - 0.5) * man * 0.3;
        Material coat{ramps::Earth, 0.15 + 0.35 * rnd(k, 2.5, seed), 0.35};
        if (rnd(k, 3.5, seed) < 0.15) coat = {ramps::Grey, 0.15, 0.3};
        double stride = charging ? rnd(k, 4.5, seed) : 0.2;
        order.add(p.y, [&s, p, coat, dress, stride, facingRight, man] {
            groundShadow(s, p.x, p.y, man * 0.5, 0.3);
            Figure h = horse(coat, &dress, stride);
            draw(s.c, h, s.placement(p, man * 1.45, !facingRight, outlineFor(man * 1.45)));
        });
    }
    order.run();
    if (charging) {
        // Dust kicked up behind.
        double man = s.manAt((from.y + to.y) / 2);
        double back = facingRight ? -1 : 1;
        smoke(s, {{from.x + back * man, from.y - man * 0.1, to.x + back * man, to.y - man * 0.2, man * 0.5, 0.35, seed + 9}}, 0.5);
    }
}

void column(Stage& s, Pt far, Pt near, int files, const Dress& dress, bool facingRight, unsigned seed, double wagons) {
    Depthwise order;
    for (int k = 0; k < files; ++k) {
        double t = std::pow((k + 0.5) / files, 0.7);
        Pt c{far.x + (near.x - far.x) * t, far.y + (near.y - far.y) * t};
        double man = s.manAt(c.y);
        if (wagons > 0 && rnd(k, 0.5, seed) < wagons) {
            order.add(c.y, [&s, c, facingRight, k] { place(s, wagon({ramps::Parchment, 0.8, 0.35}, true, k * 0.37), c, 0.9, !facingRight); });
            continue;
        }
        for (int m = 0; m < 4; ++m) {
            Pt p{c.x + (m - 1.5) * man * 0.22 * (facingRight ? 1 : -1), c.y + (m - 1.5) * man * 0.05};
            double stride = std::fmod(k * 0.5 + m * 0.13 + rnd(k, m + 0.5, seed) * 0.2, 1.0);
            order.add(p.y, [&s, p, dress, stride, facingRight] { place(s, soldier(dress, Pose::Marching, stride), p, 1, !facingRight); });
        }
    }
    order.run();
}

void crowd(Stage& s, double x0, double x1, double y0, double y1, int people, const std::vector<Person>& kinds, unsigned seed, Gesture gesture) {
    Depthwise order;
    for (int k = 0; k < people; ++k) {
        Pt p{x0 + (x1 - x0) * rnd(k, 0.5, seed), y0 + (y1 - y0) * rnd(k, 1.5, seed)};
        const Person& who = kinds[size_t(k) % kinds.size()];
        bool mirror = rnd(k, 2.5, seed) < 0.5;
        double size = 0.92 + 0.16 * rnd(k, 3.5, seed);
        if (!who.woman && rnd(k, 5.5, seed) < 0.08) size *= 0.6;   // a child
        Gesture g = rnd(k, 4.5, seed) < 0.25 && gesture == Gesture::Stand ? Gesture::Walk : gesture;
        if (gesture == Gesture::Cheer && rnd(k, 6.5, seed) < 0.4) g = Gesture::Wave;
        double stride = rnd(k, 7.5, seed);
        order.add(p.y, [&s, p, who, g, mirror, size, stride] { place(s, person(who, g, stride), p, size, mirror); });
    }
    order.run();
}

void casualties(Stage& s, double x0, double x1, double y0, double y1, int men, const Dress& dress, unsigned seed) {
    Depthwise order;
    for (int k = 0; k < men; ++k) {
        Pt p{x0 + (x1 - x0) * rnd(k, 0.5, seed), y0 + (y1 - y0) * rnd(k, 1.5, seed)};
        bool mirror = rnd(k, 2.5, seed) < 0.5;
        double a = (0.45 + 0.1 * rnd(k, 3.5, seed)) * M_PI;
        order.add(p.y, [&s, p, dress, mirror, a] { place(s, turned(soldier(dress, Pose::Standing), -a), {p.x, p.y - s.manAt(p.y) * 0.03}, 1, mirror); });
    }
    order.run();
}

void house(Stage& s, House kind, Pt at, double size, bool mirror) {
    Material white{ramps::Stone, 0.85, 0.3}, slate{ramps::Stone, 0.3, 0.3}, brick{ramps::Dusk, 0.32, 0.3}, shingle{ramps::Earth, 0.3, 0.3},
        barnRed{ramps::Dusk, 0.25, 0.3};
    Placement p = s.placement(at, size, mirror, size > 40 ? 0.6 : 0);
    switch (kind) {
    case House::White: draw(s.c, building(Building::House, white, slate, 0.45), p); break;
    case House::Brick: draw(s.c, building(Building::House, brick, slate, 0.45), p); break;
    case House::Barn: draw(s.c, building(Building::Barn, barnRed, shingle, 0.5), p); break;
    case House::Church: draw(s.c, building(Building::Church, white, slate, 0.4), p); break;
    case House::Tavern: {
        Figure f = building(Building::House, {ramps::Earth, 0.5, 0.3}, shingle, 0.5);
        f.parts.push_back({Part::Polygon, {{-0.05, -0.32}, {1.05, -0.32}, {1.05, -0.36}, {-0.05, -0.36}}, 0, shingle});   // the porch roof
        for (double x : {0.0, 0.33, 0.66, 1.0}) f.parts.push_back({Part::Line, {{x, 0}, {x, -0.32}}, 0.02, white});
        draw(s.c, f, p);
        break;
    }
    case House::Gin: draw(s.c, building(Building::Barn, {ramps::Stone, 0.55, 0.3}, shingle, 0.6), p); break;
    case House::Warehouse: {
        Figure f;
        f.parts.push_back({Part::Polygon, {{0, 0}, {2.2, 0}, {2.2, -0.7}, {0, -0.7}}, 0, brick});
        f.parts.push_back({Part::Polygon, {{-0.02, -0.7}, {2.22, -0.7}, {2.1, -0.85}, {0.1, -0.85}}, 0, slate});
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 8; ++k) {
                double x = 0.12 + k * 0.26, y = -0.25 - r * 0.28;
                f.parts.push_back({Part::Polygon, {{x, y}, {x + 0.12, y}, {x + 0.12, y - 0.16}, {x, y - 0.16}}, 0, {ramps::Stone, 0.08, 0.1}});
            }
        draw(s.c, f, p);
        break;
    }
    case House::Courthouse:
    case House::Capitol: {
        bool capitol = kind == House::Capitol;
        Material walls = capitol ? white : brick;
        Figure f;
        double w = capitol ? 3.0 : 1.4;
        f.parts.push_back({Part::Polygon, {{-w / 2, 0}, {w / 2, 0}, {w / 2, -0.7}, {-w / 2, -0.7}}, 0, walls});
        f.parts.push_back({Part::Polygon, {{-0.35, -0.7}, {0.35, -0.7}, {0.0, -0.95}}, 0, shade(walls, -0.15)});   // the pediment
        for (int k = 0; k < 6; ++k) f.parts.push_back({Part::Line, {{-0.3 + k * 0.12, 0}, {-0.3 + k * 0.12, -0.68}}, 0.035, shade(walls, 0.1)});
        f.parts.push_back({Part::Polygon, {{-0.25, -0.95}, {0.25, -0.95}, {0.25, capitol ? -1.45 : -1.2}, {-0.25, capitol ? -1.45 : -1.2}}, 0, walls});
        if (capitol) {
            f.parts.push_back({Part::Oval, {{0, -1.45}, {0.38, 0.42}}, 0, shade(white, 0.05)});
            f.parts.push_back({Part::Polygon, {{-0.38, -1.45}, {0.38, -1.45}, {0.38, -1.3}, {-0.38, -1.3}}, 0, walls});
            f.parts.push_back({Part::Polygon, {{-0.05, -1.86}, {0.05, -1.86}, {0.04, -2.08}, {-0.04, -2.08}}, 0, walls});
            for (int k = 0; k < 9; ++k) f.parts.push_back({Part::Line, {{-0.32 + k * 0.08, -1.3}, {-0.32 + k * 0.08, -1.55 + std::abs(k - 4) * 0.02}}, 0.02, shade(white, -0.2)});
        } else {
            f.parts.push_back({Part::Polygon, {{-0.2, -1.2}, {0.2, -1.2}, {0.0, -1.45}}, 0, slate});
        }
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < int(w * 3); ++k) {
                double x = -w / 2 + 0.12 + k * 0.33, y = -0.2 - r * 0.28;
                if (std::abs(x) < 0.4) continue;
                f.parts.push_back({Part::Polygon, {{x, y}, {x + 0.1, y}, {x + 0.1, y - 0.15}, {x, y - 0.15}}, 0, {ramps::Stone, 0.08, 0.1}});
            }
        draw(s.c, f, p);
        break;
    }
    }
}

Pt ship(Stage& s, Ship kind, Pt at, double length, bool facingRight, double sails, bool confederate, bool firing, unsigned seed) {
    double dir = facingRight ? 1 : -1;
    // The wake along the waterline and at the bow.
    stroke(s.c, {{at.x - dir * length * 0.5, at.y + 0.5}, {at.x + dir * length * 0.5, at.y + 0.5}}, std::max(0.8, length / 120), rampBrush(ramps::Stone, 0.8));
    softDisc(s.c, at.x + dir * length * 0.5, at.y, std::max(1.0, length / 40), std::max(1.0, length / 50), rampBrush(ramps::Stone, 0.9));
    draw(s.c, encyclopedia_art::ship(kind, sails, confederate), s.placement(at, length, !facingRight, length > 160 ? 0.6 : 0));
    Pt top = funnelTop(kind);
    if (kind != Ship::Schooner && kind != Ship::Submarine) {
        Pt f{at.x + dir * top.x * length, at.y + top.y * length};
        double r = std::max(2.0, length * 0.035);
        smoke(s, {{f.x, f.y - r, f.x - dir * length * 0.45, f.y - length * 0.2, r, 0.8, seed}}, 0.1, 0.7);
    }
    Pt port = gunPort(kind, int(seed % 5));
    Pt gun{at.x + dir * port.x * length, at.y + port.y * length};
    if (firing) {
        double r = std::max(2.0, length * 0.05);
        smoke(s, {{gun.x + dir * r, gun.y, gun.x + dir * r * 5, gun.y - r * 1.5, r, 0.9, seed + 1}}, 0.3);
        flash(s, gun.x + dir * r * 0.6, gun.y, r * 0.7);
    }
    return gun;
}

void train(Stage& s, double x0, double y, double height, const std::vector<Car>& cars, bool facingRight, bool steam) {
    double dir = facingRight ? 1 : -1;
    Material green{ramps::Wood, 0.45, 0.4}, red{ramps::Dusk, 0.3, 0.35}, yellow{ramps::Wheat, 0.55, 0.3};
    // The track, then the engine at the head and the cars behind it.
    double length = LocomotiveLength + 0.95 + cars.size() * CarLength;
    stroke(s.c, {{x0 - dir * (length * height + 40), y + 0.5}, {x0 + dir * (LocomotiveLength * height + 40), y + 0.5}}, std::max(0.8, height / 30), rampBrush(ramps::Stone, 0.35));
    Placement p = s.placement({x0, y}, height, !facingRight, height > 50 ? 0.6 : 0);
    draw(s.c, locomotive(green), p);
    double x = x0 - dir * 0.95 * height;
    p.at = {x, y};
    draw(s.c, railCar(Car::Tender, green), p);
    for (size_t k = 0; k < cars.size(); ++k) {
        x -= dir * CarLength * height;
        p.at = {x, y};
        draw(s.c, railCar(cars[k], k % 2 ? red : cars[k] == Car::Passenger ? yellow : red), p);
    }
    if (steam) {
        Pt stack{x0 + dir * 0.9 * height, y - 1.0 * height};
        smoke(s, {{stack.x, stack.y, stack.x - dir * height * 3, stack.y - height * 0.9, height * 0.22, 0.85, 77}}, 0.2, 0.35);
    }
}

void tents(Stage& s, double x0, double x1, double y0, double y1, int count, Tent kind, unsigned seed) {
    Depthwise order;
    int rows = std::max(1, int(std::sqrt(count / 3.0)));
    int perRow = std::max(1, count / rows);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < perRow; ++k) {
            double y = y0 + (y1 - y0) * (rows == 1 ? 0.5 : double(r) / (rows - 1));
            double x = x0 + (x1 - x0) * (k + 0.5 + (rnd(k, r + 0.5, seed) - 0.5) * 0.2) / perRow;
            Material canvas{ramps::Parchment, 0.85 - 0.1 * rnd(k, r + 1.5, seed), 0.35};
            if (s.time == Time::Night || s.time == Time::Dusk) canvas.tone -= 0.2;
            order.add(y, [&s, x, y, kind, canvas] { place(s, tent(kind, canvas), {x, y}, 1.0); });
        }
    order.run();
}

} // namespace kit::encyclopedia_art
