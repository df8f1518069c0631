// The war on the water: squadrons at sea, forts on the shore under bombardment and assault,
// ironclads in duel, gunboats and transports on the rivers by day and by night.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/kit/art/encyclopedia/scene_kit.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art::scene {

using namespace painter;

namespace {

// Turns a comma-separated list of ship words into Ship values, keeping their order and duplicates;
// each word must match exactly, so any unknown word, or one carrying spaces around it, is skipped,
// and an empty string gives an empty list.
std::vector<Ship> shipList(const std::string& words) {
    std::vector<Ship> out;
    std::stringstream in(words);
    for (std::string w; std::getline(in, w, ',');) {
        if (w == "frigate") out.push_back(Ship::Frigate);
        else if (w == "sloop") out.push_back(Ship::Sloop);
        else if (w == "gunboat") out.push_back(Ship::Gunboat);
        else if (w == "monitor") out.push_back(Ship::Monitor);
        else if (w == "casemate") out.push_back(Ship::Casemate);
        else if (w == "river") out.push_back(Ship::RiverIronclad);
        else if (w == "runner") out.push_back(Ship::Runner);
        else if (w == "transport") out.push_back(Ship::Transport);
        else if (w == "schooner") out.push_back(Ship::Schooner);
    }
    return out;
}

// A fort on the shore: a masonry pentagon's face with two tiers of embrasures, or a sand fort's
// long slopes with guns on top; at x, its base at y, width w.
void shoreFort(Stage& s, double x, double y, double w, bool masonry, bool blazing, unsigned seed) {
    // The masonry face stands taller than the sand fort: for w = 100 the height is 24 against 14.
    const double h = masonry ? w * 0.24 : w * 0.14;
    if (masonry) {
        // A stone footing a little wider than the walls, spanning 0.55 w each side at the base and
        // 0.5 w at its top.
        fill(s.c, Ring{{x - w * 0.55, y + 3}, {x + w * 0.55, y + 3}, {x + w * 0.5, y - 2}, {x - w * 0.5, y - 2}}, rampBrush(ramps::Stone, 0.25));
        // Two faces meet at x, and the shared edge rises 2 above h so the salient angle reads as a
        // ridge.
        Ring left{{x - w / 2, y}, {x, y}, {x, y - h - 2}, {x - w / 2 + 4, y - h}}, right{{x, y}, {x + w / 2, y}, {x + w / 2 - 3, y - h + 1}, {x, y - h - 2}};
        // The ramp value climbs across each face, from 0.2 to 0.5 on the left and from 0.42 to
        // 0.82 on the right, so the right face looks lit.
        fill(s.c, left, rampBrush(ramps::Dusk, [&](double px, double) { return 0.2 + (px - x + w / 2) / w * 0.3; }));
        fill(s.c, right, rampBrush(ramps::Dusk, [&](double px, double) { return 0.42 + (px - x) / w * 0.4; }));
        // The hatch spacing grows with the wall height but never drops below 2, so small forts
        // don't fill solid.
        hatch(s.c, {left, right}, 0, std::max(2.0, h / 10), 0.6, rampBrush(ramps::Dusk, 0.12));
        // Two tiers of embrasures at 40% and 75% of the height, stepped every 0.065 w across the
        // face, about 14 per tier.
        for (double row : {0.4, 0.75})
            for (double px = x - w / 2 + w * 0.06; px < x + w / 2 - w * 0.04; px += w * 0.065) {
                double py = y - h * row;
                fill(s.c, Ring{{px, py + h * 0.1}, {px + w * 0.018, py + h * 0.1}, {px + w * 0.018, py}, {px, py}}, solid(ramps::Dusk.at(0)));
            }
        // The roof line follows the tops of both faces through the raised salient.
        stroke(s.c, {{x - w / 2 + 4, y - h}, {x, y - h - 2}, {x + w / 2 - 3, y - h + 1}}, std::max(1.0, w / 80), rampBrush(ramps::Stone, 0.5));
    } else {
        // The sand mound is wider at its base than its top, and its right end sits slightly lower
        // than its left.
        Ring mound{{x - w * 0.6, y + 2}, {x + w * 0.6, y + 2}, {x + w * 0.42, y - h}, {x - w * 0.45, y - h * 1.05}};
        // Noise gives the sand its grain, and the value falls toward the right so the slope shades
        // away from the light.
        fill(s.c, mound, rampBrush(ramps::Wheat, [&](double px, double py) { return 0.55 + 0.25 * fractalNoise(px / 8, py / 4, seed, 2) - (px - x) / w * 0.3; }));
        // Six gun positions spaced 0.15 w apart, from x - 0.38 w to x + 0.37 w, each a small mound
        // with a barrel pointing left.
        for (int k = 0; k < 6; ++k) {
            double px = x - w * 0.38 + k * w * 0.15;
            fill(s.c, Ring{{px - w * 0.03, y - h * 1.02}, {px + w * 0.03, y - h * 1.02}, {px + w * 0.02, y - h * 0.8}, {px - w * 0.02, y - h * 0.8}}, rampBrush(ramps::Wheat, 0.25));
            stroke(s.c, {{px, y - h * 0.95}, {px - w * 0.05, y - h * 1.0}}, std::max(1.0, w / 90), rampBrush(ramps::Stone, 0.15));
        }
    }
    // The flag size scales with the fort's height, so sand and masonry forts of equal width fly
    // flags of different sizes.
    flag(s.c, {x - w * 0.1, y - h - 1}, h * 1.3, h * 0.7, h * 0.45, FlagDesign::Confederate, 0.9, seed * 0.3);
    if (blazing) {
        // Two fires on the parapet, with their own seeds so they don't flicker in step.
        fire(s, x - w * 0.15, y - h, std::max(3.0, w * 0.06), seed + 1);
        fire(s, x + w * 0.2, y - h * 0.9, std::max(3.0, w * 0.05), seed + 2);
    }
}

// The foam a steamer throws up at full speed: the bow wave along her side, then the churn of her
// paddle wheels spreading astern in a widening wake that fades, pale in the light on the water.
void wake(Stage& s, Pt at, double length, bool facingRight, unsigned seed) {
    // For length 100 facing right, the bow sits 50 right of the centre and the wake reaches 160
    // astern, to 110 left of the centre.
    const double dir = facingRight ? 1 : -1, bow = at.x + dir * length * 0.5, reach = length * 1.6;
    auto astern = [&](double x) { return (bow - x) * dir / reach; };   // 0 at the bow, 1 where it dies away
    auto density = [&](double x, double y) {
        const double t = astern(x);
        // Nothing is drawn ahead of the bow or beyond the reach.
        if (t < 0 || t > 1) return 0.0;
        // The band widens with distance astern, from 1% of the length at the bow to 5.5% where it
        // ends, and its centre drifts below the waterline by 0.6 of its width.
        const double spread = length * (0.01 + 0.045 * t), middle = at.y + spread * 0.6;
        // A Gaussian across the band keeps the foam thickest along its middle line.
        const double band = std::exp(-std::pow((y - middle) / spread, 2));
        const double churn = fractalNoise(x / (length * 0.025), y / (length * 0.006), seed, 3);
        // The square root makes the foam fade toward the end of the wake; the noise is stretched
        // and shifted so that low churn values go negative and clamp to bare water, leaving
        // patches.
        return std::clamp(band * std::sqrt(1 - t) * (churn * 2.2 - 0.3), 0.0, 0.95);
    };
    // At night both water and foam are darker and bluer, so the wake doesn't glow against the dark
    // sea.
    const Rgb water = s.time == Time::Night ? Rgb{64, 96, 128} : Rgb{120, 160, 196};
    const Rgb foam = s.time == Time::Night ? Rgb{170, 196, 224} : Rgb{240, 242, 244};
    auto colour = [&](double x, double y) {
        // A finer noise chooses between water and foam colour, independent of the density pattern
        // through its own seed.
        return mix(water, foam, std::clamp((fractalNoise(x / (length * 0.015), y / (length * 0.005), seed + 1, 2) - 0.3) * 2.5, 0.0, 1.0));
    };
    // The box runs from bow to the end of the reach in either direction, starting just above the
    // waterline and 15% of the length tall.
    const double x0 = std::min(bow, bow - dir * reach), x1 = std::max(bow, bow - dir * reach);
    glaze(s.c, Box(int(x0), int(at.y - length * 0.02), int(x1 - x0) + 1, int(length * 0.15)), pictureRamps(), density, colour);
}

} // namespace

void naval(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    // The backdrop goes first; every later element paints over it in order, so nearer things must
    // come later.
    paintBackdrop(s);
    const double hy = s.horizonY();
    const bool river = s.land.water == Water::River, night = s.time == Time::Night;
    // The shores: a low sandy coast with a lighthouse, bluffs along a river, forts.
    if (flagged(r, "coast")) {
        double cy = hy + 1;
        // The coast strip sits just below the horizon on the right half and dims from 0.6 to 0.3
        // at night.
        fill(s.c, Ring{{W * 0.55, cy + 2}, {W * 1.0, cy + 2}, {W * 1.0, cy - H * 0.015}, {W * 0.6, cy - H * 0.008}}, rampBrush(ramps::Wheat, 0.6 - 0.3 * night));
        if (flagged(r, "lighthouse")) {
            double lx = W * 0.8;
            // The tower tapers from 8 wide at its base to 5 at its top, 9% of the height tall,
            // with a pointed lantern cap above.
            fill(s.c, Ring{{lx - 4, cy}, {lx + 4, cy}, {lx + 2.5, cy - H * 0.09}, {lx - 2.5, cy - H * 0.09}}, rampBrush(ramps::Stone, 0.85));
            fill(s.c, Ring{{lx - 3, cy - H * 0.09}, {lx + 3, cy - H * 0.09}, {lx, cy - H * 0.11}}, rampBrush(Ramp{17, 4}, 0.5));
            // Three bands across the tower, each narrowing by 1 as they go up.
            for (int k = 0; k < 3; ++k) stroke(s.c, {{lx - 4 + k * 0.5, cy - H * (0.02 + k * 0.025)}, {lx + 4 - k * 0.5, cy - H * (0.02 + k * 0.025)}}, 1.2, rampBrush(Ramp{17, 4}, 0.5));
        }
    }
    if (flagged(r, "bluffs")) {
        // The bluff rises up to 0.18 H above the water's top; the clamp keeps it at a fifth of
        // that height left of 0.29 W and at full height from 0.45 W, so the bluffs grow from left
        // to right.
        hill(s, [&](double x) { return s.land.waterTop * H - H * 0.18 * (0.7 + 0.3 * fractalNoise(x / 80, 0.5, r.seed, 3)) * std::clamp((x - W * 0.25) / (W * 0.2), 0.2, 1.0); }, r.seed + 1);
        // Batteries on the bluffs and the bonfires lighting the river.
        for (int k = 0; k < 5; ++k) {
            // Five batteries at 0.35, 0.49, 0.63, 0.77 and 0.91 W, each with a gun flash a little
            // to its right.
            double x = W * (0.35 + k * 0.14), y = s.land.waterTop * H - H * 0.13;
            // Bonfires sit at the water's edge below each battery and grow larger from left to
            // right.
            if (flagged(r, "bonfires")) fire(s, x, s.land.waterTop * H - 2, 6 + k, r.seed + unsigned(k) * 3, false);
            flash(s, x + 8, y, 4);
        }
    }
    // With no "forts" value none are drawn.
    int forts = int(num(r, "forts", 0));
    for (int k = 0; k < forts; ++k) {
        // A single fort stands at 0.78 W; with two, the first goes to 0.14 W and every later one
        // to 0.86 W.
        double x = forts == 1 ? W * 0.78 : k == 0 ? W * 0.14 : W * 0.86;
        double y = river ? s.land.waterTop * H + 2 : hy + 2;
        // On a sea scene with two forts the first is always a sand fort; otherwise masonry depends
        // only on the recipe's number.
        shoreFort(s, x, y, W * 0.22, k == 0 && forts == 2 && !river ? false : r.number == 53 || r.number == 18, flagged(r, "blazing"), r.seed + unsigned(k) * 7);
        // A blazing fort already has its fires, so only a fort that isn't blazing gets gun smoke
        // and a muzzle flash.
        if (!flagged(r, "blazing")) {
            smoke(s, {{x - W * 0.08, y - H * 0.05, x + W * 0.05, y - H * 0.12, H * 0.035, 0.7, r.seed + 40 + unsigned(k)}}, 0.3);
            flash(s, x - W * 0.05, y - H * 0.04, 3);
        }
    }
    if (flagged(r, "dam")) {
        // A dam of timber and stone across the river with a gap the boats shoot through.
        double y = s.groundY(0.35);
        // Two dam wings, from the left edge to 0.4 W and from 0.58 W to the right edge, leaving
        // the gap between them.
        for (double x0 : {0.0, W * 0.58}) {
            double x1 = x0 == 0 ? W * 0.4 : W;
            fill(s.c, Ring{{x0, y + 6}, {x1, y + 6}, {x1, y - 6}, {x0, y - 4}}, rampBrush(ramps::Earth, [&](double px, double py) { return 0.3 + 0.3 * fractalNoise(px / 5, py / 3, r.seed, 2); }));
            // Slanted timbers every 9 along each wing.
            for (double x = x0 + 4; x < x1; x += 9) stroke(s.c, {{x, y + 6}, {x + 3, y - 10}}, 2.2, rampBrush(ramps::Earth, 0.2));
        }
        // White water through the gap, its density rising from nothing at the dam line to 0.6 at
        // 0.08 H below it.
        glaze(s.c, Box(int(W * 0.38), int(y - 4), int(W * 0.24), int(H * 0.1)), pictureRamps(),
              [&](double, double py) { return 0.6 * std::clamp((py - y) / (H * 0.08), 0.0, 1.0); }, [](double, double) { return Rgb{236, 240, 244}; });
        // Soldiers cheering on both banks.
        Person soldierP{Garb::Coat, HatKind::Kepi, {ramps::Sky, 0.12, 0.3}, {ramps::Sky, 0.45, 0.3}};
        // The two crowds stand between the shore line and near the bottom, on the left and right
        // thirds, clear of the gap.
        crowd(s, 0, W * 0.3, s.land.shore * H + 2, H * 0.95, 18, {soldierP}, r.seed + 5, Gesture::Cheer);
        crowd(s, W * 0.72, W, s.land.shore * H + 2, H * 0.95, 14, {soldierP}, r.seed + 6, Gesture::Cheer);
    }
    // The ships.
    std::vector<Ship> ships = shipList(r.get("ships"));
    // Ships named under "beyond" are drawn small on the horizon before the main ships, so the main
    // ships cover them.
    std::vector<Ship> beyond = shipList(r.get("beyond"));
    for (size_t k = 0; k < beyond.size(); ++k)
        ship(s, beyond[k], {W * (0.7 + k * 0.15), hy + H * 0.02}, W * 0.12, false, 0.2, false, true, r.seed + 50 + unsigned(k));
    const bool duel = flagged(r, "duel");
    // A runner in a chase races for the coast, the blockader's rockets behind her.
    const bool chase = flagged(r, "chase");
    for (size_t k = 0; k < ships.size(); ++k) {
        // The ships spread evenly: with three ships t is 0, 0.5 and 1, giving x at 0.15, 0.46 and
        // 0.77 W; a single ship sits at the middle.
        double t = ships.size() == 1 ? 0.5 : double(k) / (ships.size() - 1);
        // Later ships stand nearer the viewer, across a shallower depth range on a river than at
        // sea.
        double depth = river ? 0.12 + t * 0.18 : 0.08 + t * 0.4;
        double x = W * (0.15 + t * 0.62);
        // In a duel the first ship stands at 0.32 W and every later one at 0.66 W, each nearer
        // than the last.
        if (duel) depth = 0.3 + k * 0.25, x = W * (k == 0 ? 0.32 : 0.66);
        // A chase puts every ship at the same spot, halfway down at 0.45 W.
        if (chase) depth = 0.5, x = W * 0.45;
        double y = river ? std::max(s.land.waterTop * H + 4, s.groundY(depth)) : s.groundY(depth);
        // On a river this replaces the y above and puts each ship between 20% and 80% of the way
        // from the water's top to the shore.
        if (river) y = s.land.waterTop * H + (s.land.shore * H - s.land.waterTop * H) * (0.2 + t * 0.6);
        // Ships grow as they come nearer: one on the horizon is 0.18 W long, one at the bottom
        // 0.63 W.
        double length = W * (0.18 + (y - hy) / (H - hy) * 0.45);
        if (ships[k] == Ship::Monitor) length *= 0.75;
        // In a duel only the first ship faces right and the rest face it; otherwise all face
        // right.
        bool facing = duel ? k == 0 : true;
        bool firing = flagged(r, "fire") || duel;
        // Casemates and runners are always Confederate, and in a duel so is a sloop in second
        // place.
        bool confederate = ships[k] == Ship::Casemate || ships[k] == Ship::Runner || (duel && k == 1 && ships[k] == Ship::Sloop);
        // Only frigates and sloops carry sail, and they furl it when the "fire" flag is set.
        double sails = ships[k] == Ship::Frigate || ships[k] == Ship::Sloop ? (flagged(r, "fire") ? 0 : 0.7) : 0;
        // In a duel the second ship sinks; otherwise only a Monitor in second place does.
        bool sinking = flagged(r, "sinking") && ((duel && k == 1) || (!duel && ships[k] == Ship::Monitor && k == 1));
        if (sinking) {
            // Down by the stern (or the bow), settling into the sea.
            Figure f = turned(encyclopedia_art::ship(ships[k], 0, confederate), facing ? -0.12 : 0.12);
            // She sits 3% of her length lower than a ship afloat, and the placement is mirrored
            // when she faces left.
            draw(s.c, f, s.placement({x, y + length * 0.03}, length, !facing, 0));
            smoke(s, {{x, y - length * 0.1, x - length * 0.3, y - length * 0.35, length * 0.06, 0.8, r.seed + 60}}, 0.1, 0.6);
            // A sinking ship gets no wake, no normal drawing and no shell spouts.
            continue;
        }
        // The wake goes down before the ship so the hull covers its bow end.
        if (chase) wake(s, {x, y}, length, facing, r.seed + 95);
        ship(s, ships[k], {x, y}, length, facing, sails, confederate, firing, r.seed + unsigned(k) * 11);
        if (flagged(r, "spouts"))
            for (int j = 0; j < 2; ++j) {
                // Two spouts per ship, within half a length either side of her centre; rand01 is
                // seeded, so the same recipe puts them in the same places.
                double sx = x + (rand01(int(k), j + 0.5, r.seed) - 0.5) * length, sy = y + 2;
                fill(s.c, Ring{{sx - 3, sy}, {sx + 3, sy}, {sx + 1, sy - length * 0.12}, {sx - 1, sy - length * 0.12}}, rampBrush(ramps::Stone, 0.9));
            }
    }
    // The ram is drawn after the other ships, so it covers any of them it overlaps.
    if (flagged(r, "ram")) ship(s, Ship::Casemate, {W * 0.86, s.groundY(0.3)}, W * 0.3, false, 0, true, true, r.seed + 70);
    if (int rafts = int(num(r, "rafts", 0)))
        for (int k = 0; k < rafts; ++k) fire(s, W * (0.3 + k * 0.35), s.groundY(0.45 + k * 0.2), 10 + k * 4, r.seed + 80 + unsigned(k));
    if (flagged(r, "rockets")) {
        // The rocket gunboat sits near the left, close to the horizon, and the arcs start just
        // ahead of it.
        ship(s, Ship::Gunboat, {W * 0.15, s.groundY(0.15)}, W * 0.16, true, 0, false, true, r.seed + 90);
        for (int k = 0; k < 3; ++k) {
            Ring arc;
            for (int j = 0; j <= 20; ++j) {
                double t = j / 20.0;
                // 4t(1-t) is 0 at both ends and 1 at t = 0.5, so arc k peaks H * (0.3 + 0.05 k)
                // above its start; the first spans 0.18 W to 0.43 W, and each later one flies 0.1
                // W farther.
                arc.push_back({W * (0.18 + t * (0.25 + k * 0.1)), s.groundY(0.12) - H * (0.3 + k * 0.05) * 4 * t * (1 - t)});
            }
            stroke(s.c, arc, 1.1, rampBrush(ramps::Dusk, 0.9));
            // A bright disc at the end of each arc marks the burning rocket.
            softDisc(s.c, arc.back().x, arc.back().y, 3, 1.5, rampBrush(ramps::Wheat, 1.0));
        }
    }
    if (flagged(r, "submarine")) {
        // A wharf in the night harbour, the little iron boat alongside, her crew climbing in.
        double y = s.groundY(0.45);
        // The wharf deck runs from the right edge to just past 0.55 W, and its front edge slopes
        // slightly inward toward the bottom.
        fill(s.c, Ring{{W * 0.55, y - H * 0.02}, {W * 1.0, y - H * 0.02}, {W * 1.0, y + H * 0.2}, {W * 0.58, y + H * 0.2}}, rampBrush(ramps::Earth, 0.2));
        for (int k = 0; k < 6; ++k) stroke(s.c, {{W * (0.6 + k * 0.07), y - H * 0.02}, {W * (0.6 + k * 0.07), y + H * 0.12}}, 4, rampBrush(ramps::Earth, 0.12));
        fill(s.c, Ring{{W * 0.55, y - H * 0.03}, {W * 1.0, y - H * 0.03}, {W * 1.0, y - H * 0.015}, {W * 0.55, y - H * 0.015}}, rampBrush(ramps::Earth, 0.35));
        double sy = s.groundY(0.55);
        // The submarine is drawn after the wharf, so she lies in front of the piles.
        ship(s, Ship::Submarine, {W * 0.3, sy}, W * 0.34, true, 0, true, false, r.seed);
        Dress crew = confederateDress();
        // The crew stand a tenth of the boat's length above her waterline, one standing and
        // mirrored, one kneeling.
        place(s, soldier(crew, Pose::Standing), {W * 0.36, sy - W * 0.34 * 0.1}, 0.8, true);
        place(s, soldier(crew, Pose::Kneeling), {W * 0.25, sy - W * 0.34 * 0.1}, 0.8, false);
        Person sailor{Garb::Sailor, HatKind::Cap, {ramps::Stone, 0.35, 0.3}, {ramps::Stone, 0.3, 0.3}};
        crowd(s, W * 0.62, W * 0.95, y - H * 0.02, y, 5, {sailor}, r.seed + 3, Gesture::Stand);
        // A lantern on the wharf.
        glaze(s.c, Box(int(W * 0.55), int(y - H * 0.2), int(W * 0.3), int(H * 0.3)), pictureRamps(),
              [&](double x, double py) { return 0.45 * std::exp(-std::pow(std::hypot(x - W * 0.66, py - y + H * 0.08) / (H * 0.1), 2)); },
              [](double, double) { return Rgb{250, 200, 110}; });
        softDisc(s.c, W * 0.66, y - H * 0.08, 3, 1, rampBrush(ramps::Wheat, 1.0));
    }
}

void fort(Stage& s, const SceneRecipe& r) {
    const double W = s.W, H = s.H;
    paintBackdrop(s);
    const double hy = s.horizonY();
    // The "fort" value chooses between a masonry fort under bombardment and a sand fort under
    // assault; any other value draws the sand fort.
    const bool masonry = r.get("fort") == "masonry";
    if (masonry) {
        // The harbour's far shore with the town's spires, the fort on its island in the middle
        // distance, shells arcing from the batteries.
        if (flagged(r, "spires"))
            for (int k = 0; k < 3; ++k) {
                double x = W * (0.08 + k * 0.05);
                // Each spire is a narrow five-point shape on the horizon, 0.08 H tall, spaced 0.05
                // W apart.
                fill(s.c, Ring{{x - 2, hy}, {x + 2, hy}, {x + 1.5, hy - H * 0.05}, {x, hy - H * 0.08}, {x - 1.5, hy - H * 0.05}}, rampBrush(ramps::Stone, 0.25));
            }
        double fx = W * 0.5, fy = s.groundY(0.2);
        shoreFort(s, fx, fy, W * 0.36, true, true, r.seed);
        // The number of shells defaults to 4.
        int shells = int(num(r, "shells", 4));
        for (int k = 0; k < shells; ++k) {
            // Even shells come from the left and odd ones from the right: for four shells the guns
            // stand at 0.04, 0.90, 0.10 and 0.86 W.
            Pt from{W * (k % 2 ? 0.92 - k * 0.02 : 0.04 + k * 0.03), hy};
            // The seeded rand01 scatters each burst within 0.125 W either side of the fort and 0.1
            // to 0.15 H above its base.
            Pt to{fx + (rand01(k, 0.5, r.seed) - 0.5) * W * 0.25, fy - H * 0.1 - rand01(k, 1.5, r.seed) * H * 0.05};
            Ring arc;
            for (int j = 0; j <= 24; ++j) {
                double t = j / 24.0;
                // Along the straight line from gun to target the shell rises to H * 0.25 above it
                // at midflight and comes back down at the target.
                arc.push_back({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t - H * 0.25 * 4 * t * (1 - t)});
            }
            stroke(s.c, arc, 1.1, rampBrush(ramps::Dusk, 0.85));
            flash(s, from.x, from.y, 3);
            softDisc(s.c, to.x, to.y, 10, 6, rampBrush(ramps::Dusk, 0.5));
            flash(s, to.x, to.y, 4);
        }
        if (flagged(r, "battery")) {
            // A floating battery moored off the shore.
            double bx = W * 0.18, by = s.groundY(0.3);
            fill(s.c, Ring{{bx - 40, by}, {bx + 40, by}, {bx + 34, by - 14}, {bx - 34, by - 14}}, rampBrush(ramps::Stone, 0.3));
            flash(s, bx + 36, by - 8, 4);
        }
        foreground(s, 0.93, r.seed + 5);
        // The masonry scene ends here, so none of the sand-fort drawing below runs for it.
        return;
    }
    // A sand fort along the beach; ships firing offshore; the assault on its face.
    const double beach = s.groundY(0.35);
    // The beach line waves gently along its length, by 2% of the height.
    hill(s, [&](double x) { return beach - H * 0.02 * std::sin(x / 70); }, r.seed + 1);
    Ring fortShape;
    for (int k = 0; k <= 20; ++k) {
        double x = W * (0.3 + k * 0.035);
        // Twenty-one crest points from 0.3 W to W follow a sine bump; from k = 15 the wall rises
        // by a further 0.01 H each step, up to 0.06 H at the right end.
        fortShape.push_back({x, beach - H * (0.12 + 0.04 * std::sin(k * 1.3)) - (k > 14 ? (k - 14) * H * 0.01 : 0)});
    }
    // The two closing points run below the beach and past the right edge, so the fill reaches out
    // of frame.
    fortShape.push_back({W * 1.05, beach + H * 0.05});
    fortShape.push_back({W * 0.2, beach + H * 0.05});
    // The value falls with depth below the beach, so the lower sand shades differently from the
    // crest.
    fill(s.c, fortShape, rampBrush(ramps::Wheat, [&](double x, double y) { return 0.45 + 0.3 * fractalNoise(x / 9, y / 5, r.seed, 3) - (y - beach) / H; }));
    // Six guns along the crest at 0.38 to 0.88 W, each with a flash and smoke blowing left.
    for (int k = 0; k < 6; ++k) {
        double x = W * (0.38 + k * 0.1);
        flash(s, x, beach - H * 0.13, 3);
        smoke(s, {{x, beach - H * 0.13, x - W * 0.05, beach - H * 0.2, H * 0.02, 0.6, r.seed + unsigned(k)}}, 0.2);
    }
    flag(s.c, {W * 0.7, beach - H * 0.15}, H * 0.1, 22, 16, FlagDesign::Confederate, 0.9, 1.5);
    int ships = int(num(r, "ships", 2));
    for (int k = 0; k < ships; ++k)
        ship(s, k % 2 ? Ship::Monitor : Ship::Frigate, {W * (0.05 + k * 0.1), hy + H * (0.02 + 0.01 * k)}, W * 0.14, true, 0, false, true, r.seed + unsigned(k));
    // Shell bursts over the walls.
    for (int k = 0; k < 4; ++k) {
        // Four bursts above the walls, their heights scattered by the seeded rand01.
        double x = W * (0.45 + k * 0.13), y = beach - H * (0.2 + 0.05 * rand01(k, 0.5, r.seed));
        smoke(s, {{x, y, x + 10, y - 10, 8, 0.6, r.seed + 20 + unsigned(k)}}, 0.3, 0.3);
        flash(s, x, y, 4);
    }
    // The stormers going up the sand with their colours.
    const int attackers = side(r, "assault", 1);
    // Coloured troops take precedence over sailors; otherwise the dress follows the assaulting
    // side.
    Dress d = flagged(r, "coloured") ? coloredTroopsDress() : flagged(r, "sailors") ? sailorDress() : dressOf(attackers);
    for (int w = 0; w < 3; ++w) {
        // Each wave lies deeper in the scene than the one before, so later waves are drawn over
        // earlier ones.
        double y = s.groundY(0.45 + w * 0.18);
        // Each wave starts 0.05 W farther right and ends 0.1 W shorter, and its count argument
        // drops by five: 22, 17, 12.
        LineOfBattle l{{W * (-0.05 + w * 0.05), y}, {W * (0.75 - w * 0.1), y - H * 0.02}, d, Order::Charging, true, 22 - w * 5, 1, 0.3, FlagDesign::Union, 0.6,
                       r.seed + 30 + unsigned(w)};
        l.fallen = 0.12;
        // Only the first wave sets lift0 and lift1, from 0 at its start to 0.1 H at its end.
        if (w == 0) l.lift0 = 0, l.lift1 = H * 0.1;
        lineOfBattle(s, l);
    }
    // The foreground is painted last so it covers the lower edge of the nearest wave.
    foreground(s, 0.9, r.seed + 40);
}

} // namespace kit::encyclopedia_art::scene
