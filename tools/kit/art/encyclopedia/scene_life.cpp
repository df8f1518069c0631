// The war away from the firing line: camps and drill, the march, gatherings of people, trains
// and railways, sieges, rooms, cities, hospitals, a prison and the telegraph.
#include <algorithm>
#include <cmath>

#include "tools/kit/art/encyclopedia/scene_kit.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art::scene {

using namespace painter;

namespace {

Person townsman(int k) {
    static const Material coats[] = {{Ramp{1, 6}, 0.25, 0.3}, {ramps::Earth, 0.3, 0.3}, {ramps::Stone, 0.35, 0.3}, {ramps::Wheat, 0.3, 0.3}};
    Person p;
    p.garb = k % 5 == 0 ? Garb::Shirt : Garb::Coat;
    p.hat = k % 3 == 0 ? HatKind::TopHat : k % 3 == 1 ? HatKind::Slouch : HatKind::Straw;
    p.coat = coats[k % 4];
    p.trousers = {ramps::Stone, 0.25 + 0.1 * (k % 3), 0.3};
    return p;
}

Person woman(int k, bool freed = false) {
    static const Material dresses[] = {{ramps::Dusk, 0.3, 0.3}, {ramps::Sky, 0.35, 0.3}, {ramps::Wood, 0.4, 0.3}, {ramps::Stone, 0.4, 0.3}, {ramps::Wheat, 0.55, 0.3}};
    Person p;
    p.woman = true;
    p.hat = freed ? HatKind::None : HatKind::Bonnet;
    p.coat = dresses[k % 5];
    p.trousers = dresses[(k + 2) % 5];
    if (freed) p.skin = darkSkin(0.25 + 0.1 * (k % 3)), p.trousers = {ramps::Wheat, 0.6, 0.3};
    return p;
}

Person freedman(int k) {
    Person p;
    p.garb = k % 2 ? Garb::Shirt : Garb::Ragged;
    p.hat = k % 3 == 0 ? HatKind::Straw : HatKind::None;
    p.skin = darkSkin(0.22 + 0.1 * (k % 3));
    p.trousers = {ramps::Earth, 0.4, 0.3};
    return p;
}

Person soldierPerson(int side, Garb garb = Garb::Coat) {
    Person p;
    p.garb = garb;
    p.hat = HatKind::Kepi;
    p.coat = side == 2 ? Material{ramps::Stone, 0.45, 0.3} : Material{ramps::Sky, 0.12, 0.35};
    p.trousers = side == 2 ? Material{ramps::Wheat, 0.35, 0.3} : Material{ramps::Sky, 0.45, 0.3};
    return p;
}

std::vector<Person> townsfolk(bool freed = false) {
    std::vector<Person> out;
    for (int k = 0; k < 8; ++k) out.push_back(freed ? (k % 2 ? woman(k, true) : freedman(k)) : (k % 3 == 2 ? woman(k) : townsman(k)));
    return out;
}

// A room: papered walls with a wainscot, floorboards going away, a window of daylight.
void room(Stage& s, Rgb wall, Rgb floor, double windowX, unsigned seed) {
    const double W = s.W, H = s.H, floorY = H * 0.62;
    diffuseField(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double x, double y) {
        if (y < floorY) {
            double stripes = 0.5 + 0.5 * std::sin(x / 6);
            Rgb c = mix(wall, Rgb{wall.r * 0.8, wall.g * 0.8, wall.b * 0.8}, stripes * 0.4);
            if (y > floorY - H * 0.12) c = mix(Rgb{90, 60, 40}, Rgb{130, 90, 60}, fractalNoise(x / 20, y / 4, seed, 2));   // the wainscot
            double light = std::exp(-std::pow((x - windowX) / (W * 0.3), 2));
            return mix(c, Rgb{250, 240, 210}, 0.25 * light);
        }
        double board = std::fmod((x - W / 2) / (1 + (y - floorY) / (H * 0.15)) + 1000, 30);
        Rgb c = mix(Rgb{floor.r * 0.6, floor.g * 0.6, floor.b * 0.6}, floor, (y - floorY) / (H - floorY) + (board < 1.2 ? -0.3 : 0) + (fractalNoise(x / 30, y / 3, seed + 1, 2) - 0.5) * 0.3);
        return c;
    });
    // The window, its light falling across the floor.
    fill(s.c, Ring{{windowX - W * 0.07, H * 0.12}, {windowX + W * 0.07, H * 0.12}, {windowX + W * 0.07, H * 0.42}, {windowX - W * 0.07, H * 0.42}}, rampBrush(ramps::Sky, [&](double, double y) { return 0.95 - y / H * 0.4; }));
    stroke(s.c, Ring{{windowX - W * 0.07, H * 0.12}, {windowX + W * 0.07, H * 0.12}, {windowX + W * 0.07, H * 0.42}, {windowX - W * 0.07, H * 0.42}}, 4, rampBrush(ramps::Stone, 0.85), true);
    stroke(s.c, {{windowX, H * 0.12}, {windowX, H * 0.42}}, 2, rampBrush(ramps::Stone, 0.85));
    stroke(s.c, {{windowX - W * 0.07, H * 0.27}, {windowX + W * 0.07, H * 0.27}}, 2, rampBrush(ramps::Stone, 0.85));
    glaze(s.c, Box(0, int(floorY), s.W, s.H - int(floorY)), pictureRamps(),
          [&](double x, double y) { return 0.25 * std::exp(-std::pow((x - windowX - (y - floorY) * 0.8) / (W * 0.1), 2)); },
          [](double, double) { return Rgb{250, 236, 200}; });
}

void table(Stage& s, double x0, double x1, double y, double h, Material top) {
    fill(s.c, Ring{{x0, y - h}, {x1, y - h}, {x1 - 6, y - h + h * 0.12}, {x0 + 6, y - h + h * 0.12}}, rampBrush(top.ramp, top.tone));
    for (double x : {x0 + 8, x1 - 8}) stroke(s.c, {{x, y - h + h * 0.1}, {x, y}}, std::max(2.0, h * 0.06), rampBrush(ramps::Earth, 0.2));
}

} // namespace

void camp(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    const int sideOf = side(r, "side", 1);
    paintBackdrop(s);
    treeLine(s, 0, W, s.groundY(0.03), H * 0.06, 0.9, r.seed + 1);
    const bool winter = flagged(r, "huts");
    if (winter) {
        // Rows of log huts with canvas roofs, their barrel chimneys smoking.
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 6 - row; ++k) {
                double y = s.groundY(0.12 + row * 0.16), x = W * (0.08 + k * (0.17 + row * 0.03)) + row * 20;
                place(s, logHut({ramps::Earth, 0.35, 0.35}, {ramps::Parchment, 0.75, 0.3}), {x, y}, 1.1, k % 2);
                double man = s.manAt(y);
                smoke(s, {{x + man * (k % 2 ? -1.4 : 1.4), y - man * 1.5, x + man * 3, y - man * 3.5, man * 0.25, 0.5, r.seed + unsigned(row * 10 + k)}}, 0.2, 0.3);
            }
        // Men at their chores: chopping wood, carrying water, the sentry in his greatcoat.
        Person chopper = soldierPerson(1, Garb::Shirt), carrier = soldierPerson(1);
        place(s, person(chopper, Gesture::Work, 0.5), {W * 0.25, s.groundY(0.78)}, 1, false);
        for (int k = 0; k < 4; ++k) place(s, turned(railCar(Car::Flat, {ramps::Earth, 0.35, 0.3}), 0), {W * 0.05 + k * 3, s.groundY(0.8)}, 0.01);
        stroke(s.c, {{W * 0.3, s.groundY(0.8)}, {W * 0.42, s.groundY(0.79)}}, 5, rampBrush(ramps::Earth, 0.3));   // a log
        place(s, person(carrier, Gesture::Carry, 0.3), {W * 0.55, s.groundY(0.66)}, 1, true);
        place(s, person(carrier, Gesture::Walk, 0.7), {W * 0.62, s.groundY(0.6)}, 1, true);
        place(s, soldier(greatcoatDress(sideOf == 2), Pose::Standing), {W * 0.85, s.groundY(0.85)}, 1, true);
        foreground(s, 0.9, r.seed + 3);
        snowfall(s, 0.4);
        return;
    }
    Tent kind = r.get("tents") == "wedge" ? Tent::Wedge : Tent::Wall;
    tents(s, W * 0.05, W * 0.95, s.groundY(0.1), s.groundY(0.32), 18, kind, r.seed + 2);
    if (flagged(r, "balloon")) {
        // The balloon on its ropes above the camp, men at the lines, the gas wagons.
        double bx = W * 0.6, by = H * 0.42, size = H * 0.42;
        place(s, balloon({ramps::Wheat, 0.65, 0.5}, {ramps::Earth, 0.3, 0.3}), {bx, by}, size / s.manAt(by), false);
        for (double dx : {-0.25, 0.2}) stroke(s.c, {{bx + size * 0.02, by}, {bx + W * dx, s.groundY(0.55)}}, 1, rampBrush(ramps::Earth, 0.2));
        Person hand = soldierPerson(1);
        crowd(s, W * 0.3, W * 0.85, s.groundY(0.5), s.groundY(0.62), 10, {hand}, r.seed + 4, Gesture::Work);
        for (int k = 0; k < 2; ++k) place(s, wagon({ramps::Stone, 0.6, 0.3}, false, 0), {W * (0.12 + k * 0.18), s.groundY(0.7)}, 1, false);
        foreground(s, 0.9, r.seed + 5);
        return;
    }
    std::string parade = r.get("parade"), drill = r.get("drill");
    if (!parade.empty() || !drill.empty()) {
        // A regiment in ranks before the tents: Zouaves at drill, or drawn up for review with
        // its colours and band and an officer riding in front.
        Dress d = drill == "zouaves" ? zouaveDress() : parade == "coloured" ? coloredTroopsDress() : dressOf(sideOf);
        for (int rank = 0; rank < 3; ++rank) {
            double y = s.groundY(0.45 + rank * 0.1);
            LineOfBattle l{{W * 0.04, y}, {W * 0.92, y + 6}, d, drill.empty() ? Order::Standing : (rank % 2 ? Order::Charging : Order::Standing), true, 22, 1,
                           rank == 1 ? 0.5 : 0.0, FlagDesign::Union, 0.05, r.seed + 10 + unsigned(rank)};
            lineOfBattle(s, l);
        }
        if (!parade.empty()) {
            horsemen(s, {W * 0.5, s.groundY(0.85)}, {W * 0.55, s.groundY(0.85)}, 1, unionDress(), false, false, r.seed + 20);
            Person bandsman = soldierPerson(1);
            bandsman.skin = darkSkin(0.28);
            crowd(s, W * 0.05, W * 0.3, s.groundY(0.75), s.groundY(0.85), 7, {bandsman}, r.seed + 21, Gesture::Carry);
        }
        foreground(s, 0.92, r.seed + 6);
        return;
    }
    // An evening camp: cook fires, stacked arms, men round them, a wagon, the colours.
    int fires = int(num(r, "fires", 2));
    for (int k = 0; k < fires; ++k) {
        double x = W * (0.2 + k * 0.28), y = s.groundY(0.55 + 0.1 * (k % 2));
        double man = s.manAt(y);
        place(s, stackedArms({ramps::Earth, 0.35, 0.3}, {ramps::Stone, 0.6, 0.4}), {x - man * 1.2, y - man * 0.2}, 1, false);
        Person a = soldierPerson(sideOf), b = soldierPerson(sideOf, Garb::Shirt);
        if (sideOf == 2) b.coat = {ramps::Wheat, 0.35, 0.3};
        place(s, person(a, Gesture::Sit), {x - man * 0.6, y + 2}, 1, false);
        place(s, person(b, Gesture::Sit), {x + man * 0.6, y + 3}, 1, true);
        place(s, person(a, Gesture::Stand), {x + man * 0.2, y - man * 0.3}, 1, k % 2);
        fire(s, x, y, man * 0.22, r.seed + unsigned(k) * 3, true);
    }
    if (flagged(r, "wagon")) place(s, wagon({ramps::Parchment, 0.75, 0.3}, false), {W * 0.8, s.groundY(0.4)}, 1, true);
    double fx = W * 0.9, fy = s.groundY(0.3);
    stroke(s.c, {{fx, fy}, {fx, fy - s.manAt(fy) * 3}}, 1.5, rampBrush(ramps::Earth, 0.3));
    flag(s.c, {fx, fy - s.manAt(fy) * 1.2}, s.manAt(fy) * 1.8, s.manAt(fy) * 1.4, s.manAt(fy) * 0.9, sideOf == 2 ? FlagDesign::Red : FlagDesign::Union, 0.7, 1.0);
    foreground(s, 0.9, r.seed + 7);
}

void march(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    const int sideOf = side(r, "side", 1);
    paintBackdrop(s);
    if (flagged(r, "pines"))
        for (double x : {0.0, 0.8}) treeLine(s, W * x, W * (x + 0.25), s.groundY(0.25), H * 0.3, 1.5, r.seed + 1);
    else
        treeLine(s, W * 0.6, W, s.groundY(0.08), H * 0.08, 0.8, r.seed + 1);
    road(s, {W * 0.42, s.horizonY() + 2}, {W * 0.45, H * 1.05}, W * 0.5, flagged(r, "rain"));
    if (flagged(r, "bridge")) bridge(s, W * 0.36, W * 0.5, s.groundY(0.1), 2);
    Dress d = dressOf(sideOf);
    if (sideOf == 2 && r.seed % 2) d = butternutDress();
    if (flagged(r, "retreat")) {
        // A beaten army crowding back: men straggling, wagons, a carriage, an ambulance upset.
        Person straggler = soldierPerson(1);
        crowd(s, W * 0.25, W * 0.7, s.groundY(0.15), s.groundY(0.85), 36, {straggler, soldierPerson(1, Garb::Shirt), townsman(2)}, r.seed + 2, Gesture::Walk);
        for (int k = 0; k < 3; ++k) place(s, wagon({ramps::Parchment, 0.7, 0.3}, true, k * 0.4), {W * (0.5 + k * 0.08), s.groundY(0.2 + k * 0.18)}, 1, true);
        Figure upset = turned(wagon({ramps::Parchment, 0.8, 0.3}, false), 1.2);
        place(s, upset, {W * 0.2, s.groundY(0.7)}, 1, false);
    } else {
        column(s, {W * 0.44, s.groundY(0.04)}, {W * 0.47, s.groundY(0.92)}, 16, d, sideOf == 1, r.seed + 3, flagged(r, "foragers") ? 0.15 : 0);
    }
    if (flagged(r, "riders")) horsemen(s, {W * 0.7, s.groundY(0.45)}, {W * 0.78, s.groundY(0.6)}, 2, d, false, false, r.seed + 4);
    if (flagged(r, "ride")) {
        // The general galloping up the pike on his black horse, waving his hat; the men turning.
        Dress general = unionDress();
        place(s, horse({ramps::Grey, 0.08, 0.3}, &general, 0.8), {W * 0.55, s.groundY(0.8)}, 1.55, true);
        Person man = soldierPerson(1);
        crowd(s, W * 0.05, W * 0.95, s.groundY(0.2), s.groundY(0.65), 24, {man}, r.seed + 5, Gesture::Cheer);
    }
    if (flagged(r, "foragers")) {
        Person forager = soldierPerson(1, Garb::Shirt);
        crowd(s, W * 0.65, W * 0.95, s.groundY(0.4), s.groundY(0.8), 5, {forager}, r.seed + 6, Gesture::Carry);
    }
    if (flagged(r, "freed")) crowd(s, W * 0.05, W * 0.33, s.groundY(0.35), s.groundY(0.85), 10, townsfolk(true), r.seed + 7, Gesture::Walk);
    foreground(s, 0.92, r.seed + 8);
    if (flagged(r, "rain")) rain(s, 1.0);
}

void gathering(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    const std::string kind = r.get("kind");
    paintBackdrop(s);
    if (kind == "enlist") {
        // A town square hung with flags: the recruiting table, the band, the crowd.
        for (int k = 0; k < 6; ++k) house(s, k % 2 ? House::Brick : House::White, {W * (0.02 + k * 0.17), s.groundY(0.12)}, s.manAt(s.groundY(0.12)) * 3.2, k % 2);
        house(s, House::Courthouse, {W * 0.5, s.groundY(0.1)}, s.manAt(s.groundY(0.1)) * 3.0);
        for (int k = 0; k < 5; ++k) flag(s.c, {W * (0.1 + k * 0.2), s.groundY(0.12) - H * 0.1}, H * 0.06, 26, 17, FlagDesign::Union, 0.8, k);
        table(s, W * 0.55, W * 0.8, s.groundY(0.6), s.manAt(s.groundY(0.6)) * 0.45, {ramps::Earth, 0.35, 0.3});
        place(s, person(soldierPerson(1), Gesture::Sit), {W * 0.7, s.groundY(0.56)}, 1, true);
        Person youth{Garb::Shirt, HatKind::Straw};
        crowd(s, W * 0.3, W * 0.55, s.groundY(0.5), s.groundY(0.75), 8, {youth}, r.seed + 1, Gesture::Stand);
        Person bandsman = soldierPerson(1);
        crowd(s, W * 0.05, W * 0.25, s.groundY(0.55), s.groundY(0.7), 6, {bandsman}, r.seed + 2, Gesture::Carry);
        crowd(s, W * 0.0, W * 1.0, s.groundY(0.2), s.groundY(0.45), 30, townsfolk(), r.seed + 3, Gesture::Stand);
        crowd(s, W * 0.78, W * 1.0, s.groundY(0.7), s.groundY(0.95), 6, townsfolk(), r.seed + 4, Gesture::Wave);
    } else if (kind == "refugees") {
        // The gate of a stone fort on the shore; people coming by boat and on foot to the sentries.
        double base = s.groundY(0.35);
        fill(s.c, Ring{{W * 0.45, base}, {W * 1.0, base}, {W * 1.0, base - H * 0.25}, {W * 0.5, base - H * 0.22}}, rampBrush(ramps::Stone, [&](double x, double y) { return 0.5 + 0.2 * fractalNoise(x / 6, y / 4, r.seed, 2) - (x - W * 0.5) / W * 0.3; }));
        fill(s.c, Ring{{W * 0.66, base}, {W * 0.76, base}, {W * 0.76, base - H * 0.12}, {W * 0.71, base - H * 0.15}, {W * 0.66, base - H * 0.12}}, rampBrush(ramps::Stone, 0.1));
        flag(s.c, {W * 0.8, base - H * 0.24}, H * 0.12, 34, 22, FlagDesign::Union, 0.8, 0.5);
        hill(s, [&](double x) { return base + 4 - std::max(0.0, x - W * 0.3) * 0.02; }, r.seed + 1);
        for (int k = 0; k < 2; ++k) place(s, soldier(unionDress(), Pose::Standing), {W * (0.64 + k * 0.14), base + 6}, 1, true);
        place(s, soldier(unionDress(), Pose::Standing), {W * 0.6, s.groundY(0.55)}, 1, true);
        crowd(s, W * 0.2, W * 0.58, s.groundY(0.42), s.groundY(0.85), 18, townsfolk(true), r.seed + 2, Gesture::Carry);
        double by = s.groundY(0.28);
        fill(s.c, Ring{{W * 0.05, by - 6}, {W * 0.25, by - 6}, {W * 0.22, by + 3}, {W * 0.08, by + 3}}, rampBrush(ramps::Earth, 0.3));
        crowd(s, W * 0.07, W * 0.22, by - 4, by - 2, 5, townsfolk(true), r.seed + 3, Gesture::Stand);
    } else if (kind == "visit") {
        // By the headquarters tents: the tall President in black and the general's staff.
        tents(s, W * 0.05, W * 0.95, s.groundY(0.12), s.groundY(0.28), 10, Tent::Wall, r.seed + 1);
        Person president{Garb::Black, HatKind::TopHat, {Ramp{1, 5}, 0.15, 0.2}, {Ramp{1, 5}, 0.2, 0.2}};
        president.build = 0.85;
        place(s, person(president, Gesture::Stand), {W * 0.42, s.groundY(0.75)}, 1.22, false);
        place(s, soldier(unionDress(), Pose::Standing), {W * 0.52, s.groundY(0.74)}, 1.0, true);
        for (int k = 0; k < 4; ++k) place(s, soldier(unionDress(), Pose::Standing), {W * (0.58 + k * 0.07), s.groundY(0.65 - k * 0.03)}, 1.0, true);
        Dress general = unionDress();
        for (int k = 0; k < 2; ++k) place(s, horse({ramps::Earth, 0.3 + k * 0.15, 0.3}, k ? nullptr : nullptr, 0), {W * (0.15 + k * 0.1), s.groundY(0.55 + k * 0.05)}, 1.45, false);
        (void)general;
        place(s, soldier(unionDress(), Pose::Standing), {W * 0.25, s.groundY(0.62)}, 1, false);
    } else if (kind == "jubilee") {
        // Under a great live oak: freed people gathered round an officer reading.
        double tx = W * 0.5, ty = s.groundY(0.3);
        stroke(s.c, {{tx, ty}, {tx + 5, ty - H * 0.25}}, W * 0.04, rampBrush(ramps::Earth, 0.2));
        for (double dir : {-1.0, 1.0}) stroke(s.c, {{tx, ty - H * 0.2}, {tx + dir * W * 0.2, ty - H * 0.32}, {tx + dir * W * 0.38, ty - H * 0.28}}, W * 0.012, rampBrush(ramps::Earth, 0.2));
        glaze(s.c, Box(0, 0, s.W, int(ty - H * 0.1)), pictureRamps(),
              [&](double x, double y) { return std::clamp((1 - std::hypot((x - tx) / (W * 0.5), (y - (ty - H * 0.4)) / (H * 0.22))) * 2.5 + (fractalNoise(x / 12, y / 9, r.seed, 4) - 0.5), 0.0, 1.0); },
              [&](double x, double y) { return mix(Rgb{20, 34, 18}, Rgb{90, 110, 60}, fractalNoise(x / 6, y / 5, r.seed + 1, 3)); });
        // Spanish moss hanging from the limbs.
        for (int k = 0; k < 30; ++k) {
            double x = tx + (rand01(k, 0.5, r.seed) - 0.5) * W * 0.8, y = ty - H * (0.22 + 0.12 * rand01(k, 1.5, r.seed));
            stroke(s.c, {{x, y}, {x + 2, y + H * 0.06 * rand01(k, 2.5, r.seed) + 5}}, 1.5, rampBrush(ramps::Stone, 0.55));
        }
        place(s, soldier(unionDress(), Pose::Standing), {W * 0.5, s.groundY(0.42)}, 1.0, false);
        crowd(s, W * 0.05, W * 0.95, s.groundY(0.45), s.groundY(0.95), 40, townsfolk(true), r.seed + 2, Gesture::Stand);
    } else if (kind == "address") {
        // A hillside crowd at the new cemetery; the speakers' platform with its flags.
        hill(s, [&](double x) { return s.groundY(0.1) - H * 0.08 * std::exp(-std::pow((x - W * 0.3) / (W * 0.3), 2)); }, r.seed + 1);
        for (int k = 0; k < 20; ++k) {
            double x = W * (0.55 + (k % 10) * 0.04), y = s.groundY(0.12 + (k / 10) * 0.05);
            fill(s.c, Ring{{x - 1.5, y}, {x + 1.5, y}, {x + 1.5, y - 4}, {x - 1.5, y - 4}}, rampBrush(ramps::Stone, 0.85));   // headboards
        }
        treeLine(s, 0, W, s.groundY(0.05), H * 0.08, 0.6, r.seed + 2);
        double px = W * 0.3, py = s.groundY(0.42);
        fill(s.c, Ring{{px - W * 0.14, py}, {px + W * 0.14, py}, {px + W * 0.14, py - H * 0.05}, {px - W * 0.14, py - H * 0.05}}, rampBrush(ramps::Earth, 0.4));
        for (int k = 0; k < 3; ++k) flag(s.c, {px - W * 0.12 + k * W * 0.12, py - H * 0.05}, H * 0.12, 30, 19, FlagDesign::Union, 0.6, k);
        Person president{Garb::Black, HatKind::None, {Ramp{1, 5}, 0.15, 0.2}, {Ramp{1, 5}, 0.2, 0.2}};
        place(s, person(president, Gesture::Point), {px, py - H * 0.05}, 1.15, false);
        crowd(s, px - W * 0.12, px + W * 0.12, py - H * 0.06, py - H * 0.05, 6, townsfolk(), r.seed + 3, Gesture::Stand);
        crowd(s, 0, W, s.groundY(0.48), s.groundY(0.98), 55, townsfolk(), r.seed + 4, Gesture::Stand);
    }
    foreground(s, 0.95, r.seed + 9);
}

void station(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    // The depot's roof over the platform, the train full of soldiers, families seeing them off.
    double y = s.groundY(0.35);
    house(s, House::Warehouse, {W * 0.62, s.groundY(0.1)}, s.manAt(s.groundY(0.1)) * 2.8);
    train(s, W * 0.85, y, s.manAt(y) * 1.9, {Car::Passenger, Car::Box, Car::Box, Car::Passenger}, true);
    // Men on the roofs and at the doors.
    Person recruit = soldierPerson(1);
    crowd(s, W * 0.0, W * 0.62, y - s.manAt(y) * 1.9 * 0.92, y - s.manAt(y) * 1.9 * 0.9, 16, {recruit}, r.seed + 1, Gesture::Wave);
    fill(s.c, Ring{{0, y + 4}, {W, y + 4}, {W, y + H * 0.05}, {0, y + H * 0.05}}, rampBrush(ramps::Stone, 0.45));   // the platform's edge
    crowd(s, 0, W, y + H * 0.06, H * 0.98, 40, townsfolk(), r.seed + 2, Gesture::Wave);
    foreground(s, 0.95, r.seed + 3);
}

void railroad(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    if (r.get("kind") == "trestle") {
        // A gorge spanned by a timber trestle; the train crossing; builders below.
        double top = s.groundY(0.2);
        hill(s, [&](double x) {
            double gorge = std::exp(-std::pow((x - W * 0.5) / (W * 0.18), 2));
            return top + gorge * H * 0.45 - H * 0.04 * fractalNoise(x / 40, 0.5, r.seed, 2);
        }, r.seed + 1, 0.3);
        for (double x = W * 0.15; x <= W * 0.85; x += W * 0.05) {
            double bottom = top + std::exp(-std::pow((x - W * 0.5) / (W * 0.18), 2)) * H * 0.45;
            stroke(s.c, {{x - 6, bottom}, {x, top}}, 2, rampBrush(ramps::Earth, 0.45));
            stroke(s.c, {{x + 6, bottom}, {x, top}}, 2, rampBrush(ramps::Earth, 0.4));
            for (double y = top + 14; y < bottom; y += 16) stroke(s.c, {{x - 12, y}, {x + 12 + W * 0.05, y}}, 1.2, rampBrush(ramps::Earth, 0.35));
            for (double y = top + 14; y + 16 < bottom; y += 16) stroke(s.c, {{x, y}, {x + W * 0.05, y + 16}}, 1, rampBrush(ramps::Earth, 0.3));
        }
        fill(s.c, Ring{{W * 0.1, top}, {W * 0.9, top}, {W * 0.9, top + 5}, {W * 0.1, top + 5}}, rampBrush(ramps::Earth, 0.3));
        train(s, W * 0.62, top, s.manAt(top) * 2.6, {Car::Box, Car::Flat, Car::Box}, true);
        Person builder = soldierPerson(1, Garb::Shirt);
        crowd(s, W * 0.38, W * 0.62, s.groundY(0.75), s.groundY(0.9), 8, {builder}, r.seed + 2, Gesture::Work);
    } else {
        // Rails heated on bonfires of ties and bent round trees; the depot burning.
        house(s, House::Warehouse, {W * 0.6, s.groundY(0.1)}, s.manAt(s.groundY(0.1)) * 2.8);
        fire(s, W * 0.68, s.groundY(0.1) - 10, 14, r.seed + 1);
        fire(s, W * 0.8, s.groundY(0.1) - 8, 10, r.seed + 2);
        for (int k = 0; k < 3; ++k) {
            double x = W * (0.15 + k * 0.3), y = s.groundY(0.45 + k * 0.1), man = s.manAt(y);
            for (int t = 0; t < 6; ++t) stroke(s.c, {{x - man * 0.8 + t * man * 0.3, y}, {x - man * 0.5 + t * man * 0.3, y - man * 0.3}}, man * 0.1, rampBrush(ramps::Earth, 0.2));
            stroke(s.c, {{x - man * 1.3, y - man * 0.35}, {x + man * 1.3, y - man * 0.3}}, man * 0.06, rampBrush(ramps::Stone, 0.35));
            fire(s, x, y - man * 0.2, man * 0.3, r.seed + 3 + unsigned(k), k == 1);
        }
        // A rail twisted round a tree.
        double tx = W * 0.86, ty = s.groundY(0.7), man = s.manAt(ty);
        stroke(s.c, {{tx, ty}, {tx, ty - man * 2.6}}, man * 0.22, rampBrush(ramps::Earth, 0.25));
        stroke(s.c, smooth({{tx - man, ty - man * 0.7}, {tx - man * 0.1, ty - man * 0.9}, {tx + man * 0.2, ty - man * 1.0}, {tx + man, ty - man * 0.8}}, 4), man * 0.07,
               rampBrush(Ramp{17, 4}, 0.6));
        Person hand = soldierPerson(1, Garb::Shirt);
        crowd(s, W * 0.05, W * 0.8, s.groundY(0.4), s.groundY(0.85), 16, {hand, soldierPerson(1)}, r.seed + 6, Gesture::Work);
    }
    foreground(s, 0.93, r.seed + 9);
}

void siege(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    if (flagged(r, "town")) {
        // The river town on its bluff, the courthouse crowning it.
        hill(s, [&](double x) { return s.groundY(0.06) - H * 0.06 * std::clamp((x - W * 0.4) / (W * 0.3), 0.0, 1.0); }, r.seed + 1);
        for (int k = 0; k < 6; ++k) house(s, k % 2 ? House::Brick : House::White, {W * (0.6 + k * 0.06), s.groundY(0.06) - H * 0.06}, s.manAt(s.groundY(0.06)) * 2.2);
        house(s, House::Courthouse, {W * 0.78, s.groundY(0.06) - H * 0.065}, s.manAt(s.groundY(0.06)) * 3.2);
    }
    // Forts on the hills and the zigzag saps toward them.
    works(s, {W * 0.05, s.groundY(0.2)}, {W * 0.6, s.groundY(0.18)}, s.manAt(s.groundY(0.2)) * 0.8, true, r.seed + 2);
    for (int k = 0; k < 3; ++k) {
        double x = W * (0.15 + k * 0.25);
        Ring zig;
        for (int j = 0; j < 6; ++j) zig.push_back({x + (j % 2 ? 30 : -10) + j * 6, s.groundY(0.3 + j * 0.1)});
        stroke(s.c, zig, s.manAt(s.groundY(0.5)) * 0.3, rampBrush(ramps::Earth, 0.25));
    }
    if (flagged(r, "crater")) {
        // A great hole in the earth, men crowded in it and on its rim, smoke and falling soil.
        double cx = W * 0.5, cy = s.groundY(0.45);
        ellipse(s.c, cx, cy, W * 0.3, H * 0.09, rampBrush(ramps::Earth, [&](double, double y) { return 0.15 + (y - cy + H * 0.09) / (H * 0.18) * 0.4; }));
        ellipse(s.c, cx, cy + H * 0.02, W * 0.22, H * 0.055, rampBrush(ramps::Earth, 0.12));
        Person trapped = soldierPerson(1);
        crowd(s, cx - W * 0.2, cx + W * 0.2, cy - H * 0.02, cy + H * 0.05, 30, {trapped, soldierPerson(1, Garb::Shirt)}, r.seed + 3, Gesture::Stand);
        smoke(s, {{cx - W * 0.1, cy - H * 0.1, cx, cy - H * 0.4, H * 0.08, 0.9, r.seed + 4}, {cx + W * 0.1, cy - H * 0.1, cx + W * 0.15, cy - H * 0.35, H * 0.07, 0.8, r.seed + 5}}, 0.2, 0.5);
        for (int k = 0; k < 30; ++k) softDisc(s.c, cx + (rand01(k, 0.5, r.seed) - 0.5) * W * 0.4, cy - H * (0.1 + 0.3 * rand01(k, 1.5, r.seed)), 1.5, 0.6, rampBrush(ramps::Earth, 0.3));
        LineOfBattle rim{{W * 0.15, s.groundY(0.3)}, {W * 0.85, s.groundY(0.3)}, confederateDress(), Order::Firing, false, 20, 1, 0.25, FlagDesign::Confederate, 0.4, r.seed + 6};
        volley(s, lineOfBattle(s, rim), false, 0.5, r.seed + 7);
    }
    // The besiegers' trench in the foreground: men at the parapet with rifles.
    double ty = s.groundY(0.72);
    works(s, {-10, ty}, {W + 10, ty - 4}, s.manAt(ty) * 0.55, true, r.seed + 8);
    LineOfBattle line{{W * 0.02, ty + s.manAt(ty) * 0.3}, {W * 0.98, ty + s.manAt(ty) * 0.28}, unionDress(), Order::Firing, true, 11, 1, 0.0, FlagDesign::Union, 0.3, r.seed + 9};
    volley(s, lineOfBattle(s, line), true, 0.4, r.seed + 10);
    if (flagged(r, "mortars"))
        for (int k = 0; k < 2; ++k) {
            double x = W * (0.25 + k * 0.45), y = s.groundY(0.5);
            place(s, mortar({ramps::Stone, 0.2, 0.4}), {x, y}, 0.9);
            smoke(s, {{x, y - s.manAt(y), x + 20, y - s.manAt(y) * 3, s.manAt(y) * 0.4, 0.8, r.seed + 11 + unsigned(k)}}, 0.2);
            Ring arc;
            for (int j = 0; j <= 20; ++j) {
                double t = j / 20.0;
                arc.push_back({x + t * W * 0.2, y - s.manAt(y) - H * 0.4 * 4 * t * (1 - t) * (1 - t * 0.5)});
            }
            stroke(s.c, arc, 1, rampBrush(ramps::Dusk, 0.8));
        }
    if (flagged(r, "dictator")) {
        // The great mortar on its railway flatcar, the bomb-proofs behind.
        double x = W * 0.3, y = s.groundY(0.58), man = s.manAt(y);
        train(s, x - man * 2, y, man * 1.2, {}, true, false);
        place(s, railCar(Car::Flat, {ramps::Earth, 0.3, 0.3}), {x - man * 1.2, y}, 1.3);
        place(s, mortar({ramps::Stone, 0.18, 0.45}), {x, y - man * 0.32}, 1.4);
        for (int k = 0; k < 4; ++k) {
            double bx = W * (0.55 + k * 0.1), by = s.groundY(0.4);
            fill(s.c, Ring{{bx - 20, by}, {bx + 20, by}, {bx + 14, by - 12}, {bx - 14, by - 12}}, rampBrush(ramps::Earth, 0.35));
            fill(s.c, Ring{{bx - 4, by}, {bx + 4, by}, {bx + 4, by - 7}, {bx - 4, by - 7}}, solid(ramps::Earth.at(0)));
        }
    }
    foreground(s, 0.95, r.seed + 12);
}

namespace {
void interiorRoom(Stage& s, const SceneRecipe& r);
}

void interior(Stage& s, const SceneRecipe& r) {
    interiorRoom(s, r);
    // The air of the room: a shaft of daylight through the dust from the upper left, and under
    // the foundry's roof its smoke. Without it a room is a few flat browns.
    const double W = s.W, H = s.H;
    const bool foundry = r.get("kind") == "foundry";
    glaze(s.c, Box(0, 0, s.W, s.H), pictureRamps(),
          [&](double x, double y) {
              double shaft = 0.3 * std::exp(-std::pow((x - W * 0.12 - y * 0.55) / (W * 0.1), 2)) * (0.6 + 0.4 * fractalNoise(x / 40, y / 40, r.seed + 7, 3));
              double smoke = foundry ? 0.45 * std::clamp(1 - y / (H * 0.45), 0.0, 1.0) * fractalNoise(x / 90, y / 45, r.seed + 8, 3) : 0;
              return std::max(shaft, smoke);
          },
          [&](double x, double y) {
              double shaft = std::exp(-std::pow((x - W * 0.12 - y * 0.55) / (W * 0.1), 2));
              return foundry && y < H * 0.45 && shaft < 0.5 ? Rgb{96, 100, 116} : Rgb{250, 232, 186};
          });
    if (!foundry) return;
    // The yard beyond the open door at the back: daylight, sky and trodden ground.
    const double dx0 = W * 0.86, dx1 = W * 0.97, dy0 = H * 0.3, dy1 = H * 0.7;
    diffuseField(s.c, Box(int(dx0), int(dy0), int(dx1 - dx0), int(dy1 - dy0)), pictureRamps(), [&](double x, double y) {
        double t = (y - dy0) / (dy1 - dy0);
        if (t < 0.62) return mix(Rgb{120, 160, 214}, Rgb{226, 230, 228}, t / 0.62 + (fractalNoise(x / 9, y / 7, r.seed + 9, 2) - 0.5) * 0.3);
        return mix(Rgb{150, 136, 100}, Rgb{96, 120, 60}, (t - 0.62) / 0.38 + (fractalNoise(x / 5, y / 3, r.seed + 10, 2) - 0.5) * 0.4);
    });
    // The pour lights the floor round the mould, and sparks fly from it.
    const double mx = W * 0.46, my = H * 0.74;
    glaze(s.c, Box(0, 0, s.W, s.H), pictureRamps(),
          [&](double x, double y) { return 0.55 * std::exp(-std::pow(std::hypot(x - mx, (y - my) * 1.6) / (W * 0.16), 2)); },
          [&](double x, double y) { return mix(Rgb{255, 200, 110}, Rgb{200, 70, 30}, std::clamp(std::hypot(x - mx, y - my) / (W * 0.2), 0.0, 1.0)); });
    for (int k = 0; k < 40; ++k) {
        double a = rand01(k, 0.3, r.seed) * M_PI, d = W * (0.02 + 0.12 * rand01(k, 1.3, r.seed));
        softDisc(s.c, mx + std::cos(a) * d * 1.3, my - std::sin(a) * d, 0.8 + rand01(k, 2.1, r.seed), 0.6,
                 rampBrush(k % 2 ? ramps::Wheat : ramps::Dusk, 0.75 + 0.25 * rand01(k, 3.7, r.seed)));
    }
}

namespace {
void interiorRoom(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    const std::string kind = r.get("kind");
    if (kind == "foundry") {
        // The casting floor: furnace glow, a crane, men pouring a gun, finished guns at the door.
        diffuseField(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double x, double y) {
            double glow = std::exp(-std::pow(std::hypot(x - W * 0.3, y - H * 0.55) / (W * 0.35), 2));
            Rgb dark{24, 16, 14}, warm{240, 150, 70};
            Rgb c = mix(dark, warm, 0.8 * glow);
            if (y > H * 0.7) c = mix(c, Rgb{60, 44, 34}, 0.5);
            for (double bx : {0.15, 0.5, 0.85}) if (std::abs(x - W * bx) < 8 && y < H * 0.7) c = mix(c, Rgb{16, 12, 10}, 0.7);   // pillars
            return c;
        });
        // The furnace mouth and the stream of iron into the mould.
        fill(s.c, Ring{{W * 0.2, H * 0.7}, {W * 0.4, H * 0.7}, {W * 0.38, H * 0.35}, {W * 0.22, H * 0.35}}, rampBrush(ramps::Stone, 0.15));
        fill(s.c, Ring{{W * 0.26, H * 0.6}, {W * 0.34, H * 0.6}, {W * 0.34, H * 0.48}, {W * 0.26, H * 0.48}}, rampBrush(ramps::Wheat, 1.0));
        stroke(s.c, smooth({{W * 0.34, H * 0.56}, {W * 0.42, H * 0.6}, {W * 0.46, H * 0.72}}, 4), 4, rampBrush(ramps::Dusk, 0.95));
        softDisc(s.c, W * 0.46, H * 0.74, 12, 8, rampBrush(ramps::Dusk, 0.9));
        stroke(s.c, {{W * 0.55, H * 0.1}, {W * 0.55, H * 0.75}}, 6, rampBrush(ramps::Earth, 0.2));   // the crane
        stroke(s.c, {{W * 0.55, H * 0.12}, {W * 0.8, H * 0.2}}, 5, rampBrush(ramps::Earth, 0.2));
        stroke(s.c, {{W * 0.75, H * 0.19}, {W * 0.75, H * 0.5}}, 1.5, rampBrush(ramps::Stone, 0.3));
        Landscape none;
        Stage inside(s.c, Time::Noon, Season::Summer, Weather::Fair, none, r.seed, 0.3);
        inside.land.horizon = 0.3;
        Person worker{Garb::Worker, HatKind::Cap, {ramps::Stone, 0.4, 0.3}, {ramps::Earth, 0.25, 0.3}};
        for (int k = 0; k < 5; ++k) place(inside, person(worker, k % 2 ? Gesture::Work : Gesture::Carry, k * 0.2), {W * (0.4 + k * 0.1), H * (0.8 + (k % 2) * 0.06)}, 1, k % 2);
        for (int k = 0; k < 2; ++k) place(inside, heavyGun({ramps::Stone, 0.2, 0.4}, {ramps::Earth, 0.3, 0.3}), {W * (0.75 + k * 0.12), H * (0.9 + k * 0.04)}, 0.5);
        return;
    }
    if (kind == "office") {
        room(s, {150, 140, 110}, {140, 100, 70}, W * 0.8, r.seed);
        Landscape none;
        Stage inside(s.c, Time::Noon, Season::Summer, Weather::Fair, none, r.seed, 0.4);
        inside.land.horizon = 0.4;
        // The wheel: a wooden drum on a stand; the blindfolded clerk drawing; the crowd.
        table(inside, W * 0.3, W * 0.7, H * 0.72, H * 0.16, {ramps::Earth, 0.35, 0.3});
        double cx = W * 0.5, cy = H * 0.44;
        ellipse(s.c, cx, cy, W * 0.09, H * 0.09, rampBrush(ramps::Earth, [&](double x, double y) { return 0.55 - (x - cx) / 200 - (y - cy) / 150; }));
        for (int k = 0; k < 8; ++k) {
            double a = k * M_PI / 4;
            stroke(s.c, {{cx, cy}, {cx + W * 0.09 * std::cos(a), cy + H * 0.09 * std::sin(a)}}, 1.5, rampBrush(ramps::Earth, 0.2));
        }
        stroke(s.c, {{cx, cy + H * 0.09}, {cx, H * 0.56}}, 4, rampBrush(ramps::Earth, 0.25));
        Person clerk{Garb::Black, HatKind::None, {Ramp{1, 5}, 0.2, 0.2}, {Ramp{1, 5}, 0.25, 0.2}};
        place(inside, person(clerk, Gesture::Point), {W * 0.62, H * 0.72}, 1, true);
        stroke(s.c, {{W * 0.6, H * 0.44}, {W * 0.64, H * 0.44}}, 3, rampBrush(ramps::Stone, 0.9));   // the blindfold
        Person officer{Garb::Coat, HatKind::Kepi, {ramps::Sky, 0.12, 0.35}, {ramps::Sky, 0.45, 0.3}};
        place(inside, person(officer, Gesture::Stand), {W * 0.38, H * 0.7}, 1, false);
        crowd(inside, 0, W, H * 0.8, H * 0.98, 14, townsfolk(), r.seed + 1, Gesture::Stand);
        return;
    }
    // The parlour: two generals at two small tables signing, officers along the walls.
    room(s, {170, 150, 120}, {110, 76, 50}, W * 0.25, r.seed);
    Landscape none;
    Stage inside(s.c, Time::Noon, Season::Spring, Weather::Fair, none, r.seed, 0.42);
    inside.land.horizon = 0.4;
    fill(s.c, Ring{{W * 0.62, H * 0.2}, {W * 0.82, H * 0.2}, {W * 0.82, H * 0.34}, {W * 0.62, H * 0.34}}, rampBrush(ramps::Wheat, 0.5));   // a picture on the wall
    stroke(s.c, Ring{{W * 0.62, H * 0.2}, {W * 0.82, H * 0.2}, {W * 0.82, H * 0.34}, {W * 0.62, H * 0.34}}, 3, rampBrush(ramps::Wheat, 0.8), true);
    table(inside, W * 0.22, W * 0.4, H * 0.78, H * 0.16, {ramps::Earth, 0.4, 0.3});
    table(inside, W * 0.56, W * 0.74, H * 0.78, H * 0.16, {ramps::Stone, 0.6, 0.3});
    place(inside, person({Garb::Coat, HatKind::None, {ramps::Stone, 0.55, 0.3}, {ramps::Stone, 0.45, 0.3}}, Gesture::Sit), {W * 0.28, H * 0.78}, 1, false);
    place(inside, person({Garb::Coat, HatKind::None, {ramps::Sky, 0.12, 0.3}, {ramps::Sky, 0.3, 0.3}}, Gesture::Sit), {W * 0.68, H * 0.78}, 1, true);
    for (int k = 0; k < 6; ++k)
        place(inside, person({Garb::Coat, HatKind::None, {ramps::Sky, 0.1 + 0.04 * (k % 3), 0.3}, {ramps::Sky, 0.35, 0.3}}, Gesture::Stand),
              {W * (0.05 + k * 0.17 + (k > 2 ? 0.1 : 0)), H * (0.68 + (k % 2) * 0.03)}, 1, k > 2);
}
} // namespace

void city(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    if (r.get("kind") == "burning") {
        // The capital's warehouses and bridges on fire along the river; carts in the streets.
        double bank = s.land.waterTop * H;
        for (int k = 0; k < 9; ++k) house(s, k % 2 ? House::Warehouse : House::Brick, {W * (k * 0.115), bank - 1}, s.manAt(s.groundY(0.15)) * 2.4, k % 2);
        house(s, House::Capitol, {W * 0.7, s.horizonY() - 2}, s.manAt(s.groundY(0.05)) * 2.5);
        for (int k = 0; k < 6; ++k) fire(s, W * (0.08 + k * 0.17), bank - H * 0.04, 12 + 6 * rand01(k, 0.5, r.seed), r.seed + unsigned(k) * 3);
        // A bridge burning across the river.
        stroke(s.c, {{W * 0.6, bank + 4}, {W * 1.0, s.land.shore * H}}, 6, rampBrush(ramps::Earth, 0.2));
        fire(s, W * 0.8, (bank + s.land.shore * H) / 2, 10, r.seed + 40);
        glaze(s.c, Box(0, 0, s.W, s.H), pictureRamps(), [&](double, double y) { return 0.25 * std::exp(-std::pow((y - bank) / (H * 0.3), 2)); },
              [](double, double) { return Rgb{240, 120, 50}; });
        crowd(s, 0, W, s.land.shore * H + 6, H * 0.98, 26, townsfolk(), r.seed + 5, Gesture::Walk);
        for (int k = 0; k < 2; ++k) place(s, wagon({ramps::Parchment, 0.5, 0.3}, true, k * 0.5), {W * (0.2 + k * 0.45), H * 0.9}, 1, k % 2);
        return;
    }
    // The Grand Review: the avenue to the Capitol, the columns, the stands and crowds.
    road(s, {W * 0.52, s.horizonY() + 4}, {W * 0.5, H * 1.05}, W * 0.9, false);
    house(s, House::Capitol, {W * 0.52, s.horizonY() + 2}, s.manAt(s.groundY(0.06)) * 3.5);
    for (int k = 0; k < 8; ++k) {
        double t = k / 7.0;
        house(s, House::Brick, {W * (0.1 - t * 0.15), s.groundY(0.05 + t * 0.3)}, s.manAt(s.groundY(0.05 + t * 0.3)) * 2.6, false);
        house(s, House::White, {W * (0.82 + t * 0.15), s.groundY(0.05 + t * 0.3)}, s.manAt(s.groundY(0.05 + t * 0.3)) * 2.6, true);
    }
    column(s, {W * 0.51, s.groundY(0.03)}, {W * 0.46, s.groundY(0.95)}, 20, unionDress(), true, r.seed + 1);
    column(s, {W * 0.535, s.groundY(0.03)}, {W * 0.6, s.groundY(0.95)}, 20, unionDress(), true, r.seed + 2);
    // The reviewing stand hung with flags, the crowds along the way.
    double sy = s.groundY(0.45);
    fill(s.c, Ring{{W * 0.72, sy}, {W * 1.0, sy + 10}, {W * 1.0, sy - H * 0.1}, {W * 0.74, sy - H * 0.08}}, rampBrush(ramps::Stone, 0.8));
    for (int k = 0; k < 4; ++k) flag(s.c, {W * (0.75 + k * 0.07), sy - H * 0.08}, H * 0.08, 22, 14, FlagDesign::Union, 0.7, k);
    crowd(s, W * 0.74, W * 1.0, sy - H * 0.09, sy - H * 0.07, 10, townsfolk(), r.seed + 3, Gesture::Wave);
    crowd(s, 0, W * 0.3, s.groundY(0.2), s.groundY(0.95), 30, townsfolk(), r.seed + 4, Gesture::Wave);
    crowd(s, W * 0.72, W, s.groundY(0.5), s.groundY(0.98), 16, townsfolk(), r.seed + 5, Gesture::Wave);
}

void hospital(Stage& s, const SceneRecipe& r) {
    const double W = s.W;
    paintBackdrop(s);
    house(s, House::White, {W * 0.05, s.groundY(0.2)}, s.manAt(s.groundY(0.2)) * 3);
    house(s, House::Barn, {W * 0.7, s.groundY(0.12)}, s.manAt(s.groundY(0.12)) * 3);
    // The surgeons' table under a tent fly; ambulances coming in; stretchers and nurses.
    double y = s.groundY(0.55);
    place(s, tent(Tent::Fly, {ramps::Parchment, 0.85, 0.3}), {W * 0.45, y}, 1.8);
    Person surgeon{Garb::Surgeon, HatKind::None, {ramps::Sky, 0.12, 0.3}, {ramps::Sky, 0.3, 0.3}};
    fill(s.c, Ring{{W * 0.38, y - s.manAt(y) * 0.45}, {W * 0.52, y - s.manAt(y) * 0.45}, {W * 0.52, y - s.manAt(y) * 0.4}, {W * 0.38, y - s.manAt(y) * 0.4}}, rampBrush(ramps::Earth, 0.4));
    place(s, turned(soldier(unionDress(), Pose::Standing), -M_PI / 2), {W * 0.4, y - s.manAt(y) * 0.46}, 0.9);
    place(s, person(surgeon, Gesture::Work), {W * 0.36, y}, 1, false);
    place(s, person(surgeon, Gesture::Work), {W * 0.55, y + 2}, 1, true);
    for (int k = 0; k < 2; ++k) place(s, wagon({ramps::Parchment, 0.85, 0.3}, true, k * 0.4), {W * (0.65 + k * 0.15), s.groundY(0.35 + k * 0.1)}, 1, true);
    crowd(s, W * 0.05, W * 0.35, s.groundY(0.6), s.groundY(0.9), 6, {woman(1), woman(3), soldierPerson(1)}, r.seed + 1, Gesture::Carry);
    casualties(s, W * 0.5, W * 0.95, s.groundY(0.7), s.groundY(0.92), 8, unionDress(), r.seed + 2);
    foreground(s, 0.95, r.seed + 3);
}

void prison(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    treeLine(s, 0, W, s.groundY(0.02), H * 0.14, 1.3, r.seed + 1);
    // The stockade wall of logs, its sentry boxes, the crowded pen and the stream.
    double wallY = s.groundY(0.18);
    for (double x = 0; x < W; x += 4) stroke(s.c, {{x, wallY}, {x, wallY - s.manAt(wallY) * 3.2}}, 4, rampBrush(ramps::Earth, 0.3 + 0.15 * std::sin(x * 1.3)));
    for (int k = 0; k < 4; ++k) {
        double x = W * (0.1 + k * 0.27), top = wallY - s.manAt(wallY) * 3.4;
        fill(s.c, Ring{{x - 8, top}, {x + 8, top}, {x + 8, top - 12}, {x - 8, top - 12}}, rampBrush(ramps::Earth, 0.45));
        fill(s.c, Ring{{x - 10, top - 12}, {x + 10, top - 12}, {x, top - 18}}, rampBrush(ramps::Earth, 0.25));
        place(s, soldier(confederateDress(), Pose::Standing), {x, top}, 0.6 * s.manAt(wallY) / std::max(1.0, s.manAt(top + 1)));
    }
    glaze(s.c, Box(0, int(s.groundY(0.45)), s.W, int(H * 0.08)), pictureRamps(), [&](double x, double y) { return std::abs(y - s.groundY(0.48) - std::sin(x / 40) * 6) < 6 ? 0.7 : 0.0; },
          [](double, double) { return Rgb{110, 96, 70}; });
    // Blanket shelters and ragged men.
    for (int k = 0; k < 14; ++k) {
        double x = rand01(k, 0.5, r.seed) * W, y = s.groundY(0.25 + 0.6 * rand01(k, 1.5, r.seed)), man = s.manAt(y);
        fill(s.c, Ring{{x - man * 0.6, y}, {x + man * 0.6, y}, {x, y - man * 0.55}}, rampBrush(ramps::Wheat, 0.3 + 0.3 * rand01(k, 2.5, r.seed)));
    }
    Person prisoner = soldierPerson(1);
    prisoner.garb = Garb::Ragged;
    crowd(s, 0, W, s.groundY(0.22), s.groundY(0.95), 60, {prisoner, soldierPerson(1, Garb::Ragged)}, r.seed + 2, Gesture::Stand);
    foreground(s, 0.95, r.seed + 3);
}

void telegraph(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    road(s, {W * 0.7, s.horizonY() + 2}, {W * 0.3, H * 1.05}, W * 0.45, false);
    // Poles marching off along the road, the wire strung between them.
    std::vector<Pt> tops;
    for (int k = 0; k < 7; ++k) {
        double t = std::pow(k / 6.0, 1.5), y = s.groundY(0.05 + t * 0.8), x = W * (0.82 - t * 0.12), man = s.manAt(y);
        stroke(s.c, {{x, y}, {x, y - man * 3}}, std::max(1.0, man * 0.08), rampBrush(ramps::Earth, 0.3));
        stroke(s.c, {{x - man * 0.3, y - man * 2.8}, {x + man * 0.3, y - man * 2.8}}, std::max(0.8, man * 0.05), rampBrush(ramps::Earth, 0.3));
        tops.push_back({x, y - man * 2.8});
    }
    for (size_t k = 0; k + 1 < tops.size(); ++k) stroke(s.c, {tops[k], {(tops[k].x + tops[k + 1].x) / 2, (tops[k].y + tops[k + 1].y) / 2 + 3}, tops[k + 1]}, 0.7, solid(Ink));
    // The wagon with the operator at his key, the headquarters tent, the linemen.
    place(s, telegraphWagon({ramps::Parchment, 0.8, 0.3}), {W * 0.2, s.groundY(0.62)}, 1.1, false);
    place(s, tent(Tent::Wall, {ramps::Parchment, 0.85, 0.3}), {W * 0.45, s.groundY(0.3)}, 1.2);
    flag(s.c, {W * 0.5, s.groundY(0.3) - s.manAt(s.groundY(0.3)) * 1.3}, s.manAt(s.groundY(0.3)) * 1.2, 20, 13, FlagDesign::Union, 0.7, 1);
    place(s, person(soldierPerson(1, Garb::Shirt), Gesture::Work), {tops[5].x - 4, tops[5].y + s.manAt(s.groundY(0.6)) * 1.6}, 1, true);
    crowd(s, W * 0.3, W * 0.6, s.groundY(0.4), s.groundY(0.6), 5, {soldierPerson(1)}, r.seed + 1, Gesture::Walk);
    foreground(s, 0.95, r.seed + 2);
}

} // namespace kit::encyclopedia_art::scene
