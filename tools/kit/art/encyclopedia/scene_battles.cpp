// The battles: a line holding a position (a crest, a wall, works, a lane, the woods) and the
// waves that come at it, their smoke, guns and colours; the cavalry's melee; a river crossed
// under fire.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/encyclopedia/scene_kit.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art::scene {

using namespace painter;

namespace {

Dress dressFor(const SceneRecipe& r, int side, bool attackers) {
    if (attackers) {
        if (flagged(r, "coloured")) return coloredTroopsDress();
        if (flagged(r, "greatcoats")) return greatcoatDress(side == 2);
    }
    if (side == 2) return flagged(r, "butternut") || r.seed % 3 == 0 ? butternutDress() : confederateDress();
    return unionDress();
}

} // namespace

namespace {

// A granite boulder on the ground at (x, y), r its half width: an angular block lit from the
// upper left, its shadow side dark, its top facet catching the light, its shadow on the ground.
void granite(Stage& s, double x, double y, double r, unsigned seed) {
    groundShadow(s, x + r * 0.3, y, r * 2.6, 0.5);
    Ring rock;
    const int corners = 7;
    for (int a = 0; a < corners; ++a) {
        double ang = M_PI * (1.0 + a / double(corners - 1));
        double rr = r * (0.75 + 0.45 * rand01(int(a), 0.5, seed));
        rock.push_back({x + rr * std::cos(ang) * 1.2, y + rr * std::sin(ang) * (0.7 + 0.3 * rand01(int(a), 1.5, seed))});
    }
    fill(s.c, rock, rampBrush(ramps::Stone, [&](double px, double py) {
             double t = 0.5 - (px - x) / (r * 2.4) - (py - y + r * 0.5) / (r * 2.2);
             return std::clamp(t + 0.12 * (fractalNoise(px / 3, py / 3, seed, 2) - 0.5), 0.08, 0.7);
         }));
    // The lit top facet.
    Ring facet{rock[1], rock[2], rock[3], {x + r * 0.1, y - r * 0.35}, {x - r * 0.5, y - r * 0.25}};
    fill(s.c, facet, rampBrush(ramps::Stone, [&](double px, double py) { return std::clamp(0.62 - (px - x) / (r * 4) - (py - y) / (r * 6), 0.3, 0.75); }));
}

// A charge down a wooded, rocky hill: the hill rises to the right, the attackers come down its
// face in two lines with the bayonet, and the others climb at them among the boulders, firing.
// A point of the hill stands lift(x) above the plain at its depth, so the men, trees and rocks
// on it are sized and hazed by where they stand, not by how high they are drawn.
void downhillCharge(Stage& s, const SceneRecipe& r, int attackSide, int defendSide) {
    const double W = s.W, H = s.H;
    const double height = H * 0.24;
    auto lift = [&](double x) {
        double u = std::clamp((x / W - 0.12) / 0.78, 0.0, 1.0);
        return height * u * u * (3 - 2 * u);
    };
    const double backDepth = 0.1;
    paintBackdrop(s);
    // The far hill beyond, wooded, and the valley at its foot.
    hill(s, [&](double x) { return s.groundY(0.02) - H * 0.07 * std::exp(-std::pow((x - W * 0.82) / (W * 0.22), 2)); }, r.seed + 1);
    treeLine(s, W * 0.6, W * 1.05, s.groundY(0.02) - H * 0.06, H * 0.05, 1.2, r.seed + 2);
    // The hill's face: rocky ground under the trees.
    hill(s, [&](double x) { return s.groundY(backDepth) - lift(x) - 5 * fractalNoise(x / 40, 0.5, r.seed, 3); }, r.seed + 3, 0.7);
    // Trees and rocks on the hill, standing where they are: thick along the top, thinner below.
    const Material leaves{ramps::Wood, 0.42, 0.5}, bark{ramps::Earth, 0.2, 0.2};
    auto treeAt = [&](double x, double depth, double size, unsigned seed) {
        double y = s.groundY(depth);
        Placement p = s.placement({x, y}, s.manAt(y) * size);
        p.at.y -= lift(x);
        draw(s.c, tree(Tree::Broadleaf, leaves, bark, seed), p);
    };
    auto rockAt = [&](double x, double depth, double size, unsigned seed) {
        double y = s.groundY(depth);
        granite(s, x, y - lift(x), s.manAt(y) * size, seed);
    };
    for (int k = 0; k < 22; ++k)
        treeAt(W * (0.36 + 0.68 * rand01(k, 0.5, r.seed)), backDepth + 0.05 * rand01(k, 1.5, r.seed), 3.0 + rand01(k, 4.5, r.seed),
               r.seed + 10 + unsigned(k));
    for (int k = 0; k < 12; ++k) rockAt(W * (0.1 + 0.85 * rand01(k, 5.5, r.seed)), 0.2 + 0.3 * rand01(k, 6.5, r.seed), 0.35 + 0.4 * rand01(k, 7.5, r.seed), r.seed + 20 + unsigned(k));
    for (int k = 0; k < 4; ++k) treeAt(W * (0.55 + 0.4 * rand01(k, 2.5, r.seed)), 0.28 + 0.1 * rand01(k, 3.5, r.seed), 3.0, r.seed + 30 + unsigned(k));
    // A line of men across the hill's face, in short stretches that follow the ground.
    auto line = [&](double x0, double x1, double depth, const Dress& dress, Order order, bool facingRight, int men, painter::FlagDesign flag,
                    bool colours, unsigned seed) {
        std::vector<Pt> muzzles;
        const int parts = 3;
        for (int k = 0; k < parts; ++k) {
            double a = x0 + (x1 - x0) * k / parts, b = x0 + (x1 - x0) * (k + 1) / parts;
            double y = s.groundY(depth + 0.02 * k);
            LineOfBattle l{{a, y}, {b, y + 2}, dress, order, facingRight, men / parts, 1, colours && k == 1 ? 1.0 : 0.0, flag, 0.4,
                           seed + unsigned(k)};
            l.lift0 = lift(a), l.lift1 = lift(b);
            l.fallen = 0.08;
            std::vector<Pt> m = lineOfBattle(s, l);
            muzzles.insert(muzzles.end(), m.begin(), m.end());
        }
        return muzzles;
    };
    const Dress att = dressFor(r, attackSide, true), def = dressFor(r, defendSide, false);
    // The attackers: the far line at the top, the near one already halfway down, facing left.
    line(W * 0.62, W * 1.02, backDepth + 0.08, att, Order::Charging, false, 15, flagOf(attackSide), true, r.seed + 40);
    smoke(s, {{W * 0.4, s.groundY(backDepth) - height * 0.7, W * 0.98, s.groundY(backDepth) - height * 0.95, H * 0.04, 0.3, r.seed + 70}}, 0.2);
    line(W * 0.3, W * 0.86, 0.45, att, Order::Charging, false, 21, flagOf(attackSide), true, r.seed + 50);
    casualties(s, W * 0.3, W * 0.6, s.groundY(0.5), s.groundY(0.55), 3, def, r.seed + 90);
    // The defenders climbing among the rocks, firing up the hill; rocks among them.
    rockAt(W * 0.2, 0.58, 0.8, r.seed + 95);
    rockAt(W * 0.47, 0.6, 0.6, r.seed + 96);
    std::vector<Pt> shots = line(W * -0.04, W * 0.42, 0.64, def, Order::Mixed, true, 18, flagOf(defendSide), true, r.seed + 60);
    volley(s, shots, true, num(r, "smoke", 0.7) * 0.8, r.seed + 61);
    line(W * 0.0, W * 0.3, 0.82, def, Order::Mixed, true, 9, flagOf(defendSide), false, r.seed + 80);
    foreground(s, 0.9, r.seed + 100);
    // Big boulders near at hand.
    granite(s, W * 0.12, s.groundY(0.97), s.manAt(s.groundY(0.97)) * 0.9, r.seed + 110);
    granite(s, W * 0.86, s.groundY(0.95), s.manAt(s.groundY(0.95)) * 1.1, r.seed + 111);
    granite(s, W * 0.62, s.groundY(0.99), s.manAt(s.groundY(0.99)) * 0.6, r.seed + 112);
}

} // namespace

void battle(Stage& s, const SceneRecipe& r) {
    const int attackSide = side(r, "attack", 1), defendSide = attackSide == 1 ? 2 : 1;
    if (r.get("from", "front") == "downhill") {
        downhillCharge(s, r, attackSide, defendSide);
        return;
    }
    const std::string from = r.get("from", "front"), ground = r.get("ground", "open"), defence = r.get("defence", "none");
    // The composition is laid out with the attack coming from the left; from=right mirrors it.
    const bool mirrored = from == "right";
    auto X = [&](double u) { return mirrored ? s.W * (1 - u) : s.W * u; };
    const bool attackFacesRight = !mirrored;
    const double W = s.W, H = s.H;

    paintBackdrop(s);
    if (flagged(r, "mist"))
        glaze(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double, double y) { return 0.55 * std::exp(-std::pow((y - s.horizonY() - H * 0.1) / (H * 0.3), 2)); },
              [&](double, double) { return mix(s.air(), Rgb{220, 222, 226}, 0.5); });

    // The ground the defenders hold: its crest line and how high it stands above the plain.
    const double crestDepth = ground == "mountain" ? 0.05 : 0.16;
    const double crestY = s.groundY(crestDepth);
    double rise = 0;
    if (ground == "hill" || ground == "rocks") rise = H * 0.16;
    if (ground == "ridge") rise = H * 0.2;
    if (ground == "mountain") rise = H * 0.42;
    if (ground == "canyon") rise = H * 0.3;
    // The crest: high on the defenders' side, falling toward the attackers.
    auto crest = [&](double x) {
        double u = mirrored ? 1 - x / W : x / W;
        double shape = ground == "ridge" || ground == "mountain" ? 0.75 + 0.25 * std::sin(u * 2.2) : std::clamp(0.25 + u * 1.1, 0.0, 1.0);
        return crestY - rise * shape - 6 * fractalNoise(x / 60, 0.5, r.seed, 3);
    };
    if (rise > 0) {
        if (ground == "mountain" || ground == "ridge") treeLine(s, 0, W, crestY - rise * 0.85, H * 0.05, 0.8, r.seed + 2);
        hill(s, crest, r.seed + 3, ground == "rocks" || ground == "mountain" ? 0.5 : 0.05);
        if (s.land.woods > 0.5 || ground == "mountain")
            for (int k = 0; k < 12; ++k) {
                double x = rand01(k, 0.5, r.seed) * W;
                treeLine(s, x - 30, x + 30, crest(x) + 4 + rand01(k, 1.5, r.seed) * H * 0.06, H * 0.06, 1.2, r.seed + unsigned(k));
            }
        if (flagged(r, "mist"))
            glaze(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double x, double y) { return 0.45 * std::clamp((fractalNoise(x / 90, y / 30, r.seed, 3) - 0.35) * 2, 0.0, 1.0) * (y < s.H * 0.7); },
                  [&](double, double) { return Rgb{226, 228, 230}; });
    } else if (ground == "woods" || ground == "cedars") {
        woods(s, ground == "cedars" ? 0.6 : 0.9, r.seed + 4, flagged(r, "burning"));
    } else if (s.land.woods > 0.3) {
        treeLine(s, X(0.55), X(1.0) + (mirrored ? -1 : 1) * 20, crestY - 6, H * 0.07, 1.0, r.seed + 5);
    }
    if (flagged(r, "ridge") && rise == 0) {
        // A low ridge behind the defenders' line.
        hill(s, [&](double x) { return crestY - H * 0.05 - H * 0.04 * std::sin(x / W * 3 + 1); }, r.seed + 6);
    }
    const double lift = [&] { return rise > 0 ? 1.0 : 0.0; }();
    auto liftAt = [&](double x) { return lift > 0 ? crestY - crest(x) : 0.0; };

    // Features of the field behind and on the defenders' line.
    std::string houseKind = r.get("house");
    if (!houseKind.empty()) {
        House kind = houseKind == "brick" ? House::Brick : houseKind == "tavern" ? House::Tavern : House::White;
        double hx = X(0.8);
        house(s, kind, {hx, crestY - liftAt(hx) - 2}, s.manAt(crestY) * 2.6, mirrored);
        if (flagged(r, "gin")) house(s, House::Gin, {X(0.6), crestY - liftAt(X(0.6)) - 2}, s.manAt(crestY) * 2.2, !mirrored);
    }
    if (flagged(r, "copse")) copse(s, {X(0.62), crestY - 3}, W * 0.09, s.manAt(crestY) * 3.2, r.seed + 7);
    if (flagged(r, "oak")) {
        // A shattered oak over the works.
        double x = X(0.66), y = crestY + 4;
        stroke(s.c, {{x, y}, {x + 3, y - H * 0.2}, {x - 4, y - H * 0.32}}, W * 0.012, rampBrush(ramps::Earth, 0.2));
        stroke(s.c, {{x + 2, y - H * 0.16}, {x + 24, y - H * 0.24}}, W * 0.005, rampBrush(ramps::Earth, 0.15));
    }
    if (flagged(r, "bluff")) {
        hill(s, [&](double x) { double u = mirrored ? 1 - x / W : x / W; return crestY + 10 - std::clamp((u - 0.55) * 3, 0.0, 1.0) * H * 0.22; }, r.seed + 8);
        treeLine(s, X(0.6), X(1.0), crestY - H * 0.18, H * 0.08, 1.6, r.seed + 9);
    }

    // The defenders along the crest, behind their wall or works, their guns among them.
    const Dress defDress = dressFor(r, defendSide, false), attDress = dressFor(r, attackSide, true);
    const double defFrom = flagged(r, "bluff") ? 0.62 : 0.42;
    Pt d0{X(defFrom), crestY}, d1{X(1.02), crestY + 2};
    if (mirrored) std::swap(d0, d1);
    std::vector<Pt> defMuzzles;
    const std::string guns = r.get("guns");
    {
        LineOfBattle def{d0, d1, defDress, Order::Firing, !attackFacesRight, 26, 2, 0.3, flagOf(defendSide), 0.3, r.seed + 10};
        def.lift0 = liftAt(d0.x), def.lift1 = liftAt(d1.x);
        if (defence == "wall" || defence == "works" || defence == "logs" || defence == "lane" || defence == "cut") def.order = Order::Firing;
        if (flagged(r, "melee")) def.order = Order::Melee;
        defMuzzles = lineOfBattle(s, def);
        if (guns == "defence" || guns == "both") {
            int count = flagged(r, "rows") ? 6 : 3;
            Pt g0{X(defFrom + 0.05), crestY + s.manAt(crestY) * 0.25}, g1{X(0.95), crestY + s.manAt(crestY) * 0.35};
            if (mirrored) std::swap(g0, g1);
            std::vector<Pt> m = battery(s, g0, g1, count, defDress, !attackFacesRight, true, r.seed + 11, liftAt(g0.x), liftAt(g1.x));
            defMuzzles.insert(defMuzzles.end(), m.begin(), m.end());
        }
        // The wall, works or lane in front of them.
        Pt w0{X(defFrom - 0.04), crestY + s.manAt(crestY) * 0.5}, w1{X(1.0), crestY + s.manAt(crestY) * 0.55};
        double wallH = s.manAt(w0.y) * 0.45;
        if (defence == "wall") stoneWall(s, {w0.x, w0.y - liftAt(w0.x)}, {w1.x, w1.y - liftAt(w1.x)}, wallH);
        if (defence == "works") works(s, {w0.x, w0.y - liftAt(w0.x)}, {w1.x, w1.y - liftAt(w1.x)}, wallH * 1.3, true, r.seed + 12);
        if (defence == "logs") logWorks(s, {w0.x, w0.y - liftAt(w0.x)}, {w1.x, w1.y - liftAt(w1.x)}, wallH * 1.1);
        if (defence == "lane" || defence == "cut") lane(s, {w0.x, w0.y}, {w1.x, w1.y}, wallH * 1.4, defence == "lane");
        if (defence == "fence") railFence(s, w0, w1, wallH * 1.8);
        volley(s, defMuzzles, !attackFacesRight, num(r, "smoke", 0.7), r.seed + 13);
    }
    if (flagged(r, "corn")) cornfield(s, X(0.0), X(0.5), s.groundY(0.2), s.groundY(0.34), r.seed + 14);
    if (flagged(r, "bridge")) {
        // The creek across the field, its bridge, the storming column on it.
        double y = s.groundY(0.38);
        glaze(s.c, Box(0, int(y - H * 0.03), s.W, int(H * 0.07)), pictureRamps(),
              [&](double, double py) { return std::abs(py - y) < H * 0.025 ? 0.85 : 0.0; }, [&](double x, double py) { return mix(s.sky(x, s.horizonY() - (py - y)), Rgb{40, 60, 70}, 0.5); });
        bridge(s, X(0.28), X(0.58), y + H * 0.02, 3);
    }
    if (flagged(r, "wagons")) {
        // A train of wagons burning in the pass below the defenders' height.
        for (int k = 0; k < 5; ++k) {
            double x = X(0.35 + k * 0.12), y = s.groundY(0.3 + k * 0.02);
            place(s, wagon({ramps::Parchment, 0.75, 0.35}, k % 2 == 0, k * 0.3), {x, y}, 0.9, mirrored);
            if (k % 2 == 0) fire(s, x + s.manAt(y) * 0.6, y - s.manAt(y) * 0.8, s.manAt(y) * 0.35, r.seed + unsigned(k));
        }
    }
    if (flagged(r, "camp")) {
        tents(s, X(0.5), X(0.95), s.groundY(0.2), s.groundY(0.3), 8, Tent::Wedge, r.seed + 15);
        for (int k = 0; k < 2; ++k) fire(s, X(0.6 + k * 0.2), s.groundY(0.34), s.manAt(s.groundY(0.34)) * 0.25, r.seed + 16 + unsigned(k), false);
    }

    // The attackers: waves from the far field to the foreground.
    const int waves = int(num(r, "waves", 3));
    std::vector<Pt> attMuzzles;
    const bool zouaves = flagged(r, "zouaves");
    for (int w = 0; w < waves; ++w) {
        double depth = 0.3 + w * (0.55 / std::max(1, waves - 1));
        double y = s.groundY(std::min(depth, 0.92));
        double u0 = -0.08 + w * 0.04, u1 = flagged(r, "bluff") ? 0.55 : 0.62 - w * 0.05;
        Pt a0{X(u0), y + s.manAt(y) * 0.1}, a1{X(u1), y - s.manAt(y) * 0.2};
        if (mirrored) std::swap(a0, a1);
        Dress d = attDress;
        if (zouaves && w % 2 == 1) d = zouaveDress();
        int men = int(std::max(6.0, 30 - w * 8.0));
        LineOfBattle att{a0, a1, d, w == waves - 1 ? Order::Charging : Order::Mixed, attackFacesRight, men, 1, 0.34,
                         flagOf(attackSide), 0.55, r.seed + 20 + unsigned(w)};
        att.fallen = num(r, "fallen", 0.1);
        if (lift > 0) {
            // The waves climb the slope: the nearer the crest, the higher they stand.
            double climb = std::clamp(1 - (depth - 0.3) / 0.7, 0.0, 1.0);
            att.lift0 = liftAt(a0.x) * climb * 0.8, att.lift1 = liftAt(a1.x) * climb * 0.8;
        }
        if (flagged(r, "melee") && w == waves - 1) att.order = Order::Melee;
        std::vector<Pt> m = lineOfBattle(s, att);
        attMuzzles.insert(attMuzzles.end(), m.begin(), m.end());
        if (w == 0 && r.get("horse") == "attack")
            horsemen(s, {X(-0.05), s.groundY(0.24)}, {X(0.35), s.groundY(0.22)}, 8, dressFor(r, attackSide, false), attackFacesRight, false, r.seed + 31);
        if (w < waves - 1) volley(s, m, attackFacesRight, num(r, "smoke", 0.7) * 0.5, r.seed + 40 + unsigned(w), true);
    }
    if (guns == "attack" || guns == "both")
        battery(s, {X(0.02), s.groundY(0.7)}, {X(0.2), s.groundY(0.75)}, 2, attDress, attackFacesRight, true, r.seed + 50);
    if (flagged(r, "stones")) {
        // Stones thrown from the cut when the cartridges ran out.
        for (int k = 0; k < 14; ++k) {
            double x = X(0.3 + 0.4 * rand01(k, 0.5, r.seed)), y = s.groundY(0.3 + 0.25 * rand01(k, 1.5, r.seed)) - s.H * 0.08;
            softDisc(s.c, x, y, 1.6, 0.6, rampBrush(ramps::Stone, 0.4));
        }
    }
    if (flagged(r, "deer"))
        for (int k = 0; k < 3; ++k) {
            double x = X(0.55 + k * 0.08), y = s.groundY(0.55 + k * 0.05);
            Figure deer = horse({ramps::Earth, 0.55, 0.3}, nullptr, 0.9);
            place(s, deer, {x, y}, 0.75, mirrored);
        }
    if (r.get("river") == "1") {
        // Gunboats smoking on the river below the works.
        for (int k = 0; k < 2; ++k) ship(s, Ship::RiverIronclad, {X(0.15 + k * 0.25), s.groundY(0.03)}, s.W * 0.08, !mirrored, 0, false, true, r.seed + 60);
    }
    foreground(s, 0.88, r.seed + 70);
    if (flagged(r, "rain")) rain(s, 0.8);
    if (s.land.snow) snowfall(s, 0.25);
}

void cavalry(Stage& s, const SceneRecipe& r) {
    paintBackdrop(s);
    const double W = s.W;
    hill(s, [&](double x) { return s.groundY(0.1) - s.H * 0.1 * std::exp(-std::pow((x - W * 0.75) / (W * 0.2), 2)); }, r.seed + 1);
    if (flagged(r, "guns")) battery(s, {W * 0.68, s.groundY(0.1)}, {W * 0.82, s.groundY(0.11)}, 2, unionDress(), false, true, r.seed + 2, s.H * 0.09, s.H * 0.09);
    // Two bodies of horsemen meeting in the middle of the field, their dust.
    for (int w = 0; w < 3; ++w) {
        double y = s.groundY(0.3 + w * 0.22);
        horsemen(s, {W * (-0.1 + w * 0.05), y}, {W * 0.5, y + 4}, 9 - w * 2, unionDress(), true, true, r.seed + 10 + unsigned(w));
        horsemen(s, {W * 0.45, y + 6}, {W * (1.1 - w * 0.05), y + 2}, 9 - w * 2, confederateDress(), false, true, r.seed + 20 + unsigned(w));
    }
    smoke(s, {{W * 0.3, s.groundY(0.4), W * 0.7, s.groundY(0.35), s.H * 0.06, 0.4, r.seed + 30}}, 0.5);
    // Colours in the melee.
    flag(s.c, {W * 0.42, s.groundY(0.75) - s.manAt(s.groundY(0.75)) * 0.8}, s.manAt(s.groundY(0.75)) * 1.8, 40, 26, FlagDesign::Union, 0.9, 1.0);
    flag(s.c, {W * 0.6, s.groundY(0.55) - s.manAt(s.groundY(0.55)) * 0.8}, s.manAt(s.groundY(0.55)) * 1.8, 26, 26, FlagDesign::Confederate, 0.9, 2.0);
    foreground(s, 0.9, r.seed + 40);
}

void crossing(Stage& s, const SceneRecipe& r) {
    paintBackdrop(s);
    const double W = s.W, H = s.H;
    // The town on the far bank, its guns and riflemen firing from the houses.
    const double bank = s.land.waterTop * H;
    for (int k = 0; k < 9; ++k) {
        double x = W * (0.05 + k * 0.11);
        house(s, k % 3 == 0 ? House::Warehouse : House::Brick, {x, bank - 2}, s.manAt(s.groundY(0.08)) * (2.2 + rand01(k, 0.5, r.seed)), k % 2);
    }
    house(s, House::Church, {W * 0.55, bank - 6}, s.manAt(s.groundY(0.08)) * 3, false);
    std::vector<Pt> muzzles;
    for (int k = 0; k < 30; ++k) muzzles.push_back({W * (0.02 + k * 0.033), bank - 4 - rand01(k, 1.5, r.seed) * 6});
    volley(s, muzzles, false, 0.5, r.seed + 2);
    // The pontoons: boats moored in a line out from the near bank, planks laid over them.
    const double nearBank = s.land.shore * H, x0 = W * 0.58;
    for (int k = 0; k < 9; ++k) {
        double t = k / 8.0, y = nearBank - t * (nearBank - bank) * 0.62, man = s.manAt(y);
        Ring boat{{x0 - man * 1.1, y - man * 0.15}, {x0 + man * 1.1, y - man * 0.15}, {x0 + man * 0.9, y + man * 0.08}, {x0 - man * 0.9, y + man * 0.08}};
        fill(s.c, boat, rampBrush(ramps::Earth, 0.3));
        if (k < 6) fill(s.c, Ring{{x0 - man * 0.9, y - man * 0.2}, {x0 + man * 0.9, y - man * 0.2}, {x0 + man * 0.9, y - man * 0.3}, {x0 - man * 0.9, y - man * 0.3}}, rampBrush(ramps::Wheat, 0.5));
        if (k >= 5 && k < 8) place(s, person({Garb::Shirt, HatKind::Kepi, {ramps::Sky, 0.12, 0.3}, {ramps::Sky, 0.4, 0.3}}, Gesture::Work, 0.3), {x0 + man * 0.3, y - man * 0.25}, 1, k % 2);
    }
    // Infantry crouching in boats pushing across, splashes of shot round them.
    for (int b = 0; b < 3; ++b) {
        double y = s.groundY(0.35 + b * 0.08), x = W * (0.18 + b * 0.14), man = s.manAt(y);
        fill(s.c, Ring{{x - man * 1.4, y - man * 0.15}, {x + man * 1.4, y - man * 0.15}, {x + man * 1.1, y + man * 0.1}, {x - man * 1.1, y + man * 0.1}}, rampBrush(ramps::Earth, 0.25));
        for (int m = 0; m < 5; ++m) place(s, soldier(unionDress(), Pose::Kneeling), {x - man + m * man * 0.5, y - man * 0.05}, 1, false);
        for (int k = 0; k < 3; ++k) softDisc(s.c, x + (rand01(k, b + 0.5, r.seed) - 0.3) * man * 4, y - man * 0.3, man * 0.12, man * 0.1, rampBrush(ramps::Stone, 0.9));
    }
    // The engineers and the waiting column on the near bank.
    column(s, {W * 0.8, nearBank + 4}, {W * 1.05, H * 0.98}, 8, unionDress(), false, r.seed + 5);
    foreground(s, 0.9, r.seed + 6);
}

} // namespace kit::encyclopedia_art::scene
