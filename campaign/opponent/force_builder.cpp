// The opponent's building: it spends its own places' stores as a player would, raising the
// kinds of troops and ships that lag behind its personality's proportions, improving its
// places, forming new armies aimed at their states and placing the new regiments.
#include <algorithm>
#include <iterator>

#include "campaign/army/side_list.h"
#include "campaign/army/strength_summary.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/files/language.h"

#include <cstdio>

namespace {

constexpr int PersonalityCount = Side1Personalities + Side2Personalities;
constexpr int LandKinds = 12;
constexpr uint8_t FirstShipKind = 12, FirstWorkKind = 16, LastWorkKind = 26;
constexpr uint8_t TrainingKind = 16;
constexpr uint16_t NearbyTroops = 50;
constexpr uint32_t QueuedWeight = 750;
constexpr int FullBrigade = 6;

constexpr uint8_t LandWeights[PersonalityCount][LandKinds] = {
    {153, 25, 51, 51, 127, 25, 204, 127, 102, 0, 102, 25},  {178, 102, 102, 102, 153, 0, 102, 102, 153, 0, 153, 25},
    {204, 51, 153, 76, 153, 51, 153, 0, 153, 0, 153, 51},   {204, 51, 153, 76, 102, 0, 153, 0, 153, 0, 153, 51},
    {153, 204, 26, 51, 0, 153, 25, 51, 153, 102, 102, 25},  {153, 204, 51, 51, 102, 153, 25, 51, 153, 102, 55, 25},
    {127, 127, 127, 127, 102, 76, 76, 76, 127, 102, 127, 51}, {204, 127, 102, 51, 204, 153, 153, 127, 127, 0, 102, 25},
    {204, 0, 127, 51, 153, 102, 102, 102, 153, 0, 0, 25},   {0, 0, 51, 51, 127, 153, 51, 51, 153, 127, 55, 25},
    {127, 127, 102, 51, 127, 127, 102, 102, 127, 102, 102, 25}, {127, 127, 102, 51, 127, 102, 102, 102, 127, 102, 102, 25},
};
constexpr uint8_t ShipWeights[PersonalityCount][ShipClassCount] = {
    {25, 25, 51, 25}, {127, 102, 127, 102}, {25, 25, 51, 25}, {25, 25, 51, 25}, {25, 25, 51, 25}, {25, 25, 51, 25},
    {51, 51, 51, 51}, {25, 25, 51, 25},     {25, 25, 51, 25}, {51, 25, 51, 25}, {25, 25, 51, 51}, {25, 25, 51, 51},
};
// Indexed by work kind minus 16, so kind 16 (training) has chance 255. Kinds 18 and 26 do not use
// their entries.
constexpr uint8_t WorkChances[LastWorkKind - FirstWorkKind + 1] = {255, 25, 0, 38, 38, 127, 0, 51, 51, 51, 0};
// Chances out of 1792 a day of raising the army of slot 3, 4, 5 and 6.
constexpr uint16_t CommandChances[PersonalityCount][4] = {
    {255, 92, 51, 12}, {255, 97, 51, 22}, {255, 98, 57, 36}, {255, 76, 25, 12}, {255, 88, 47, 36}, {255, 76, 25, 12},
    {255, 89, 46, 36}, {107, 51, 0, 0},   {102, 26, 0, 0},   {107, 51, 0, 0},   {110, 77, 0, 0},   {103, 51, 0, 0},
};
struct CommandAim {
    uint8_t state;
    const char* name;
};
// Indexed by slot minus 3: slots 3–6 for side 1 and slots 3–4 for side 2.
constexpr CommandAim Side1Aims[4] = {{8, "Ohio"}, {5, "Mississippi"}, {8, "Kanawah"}, {9, "Delaware"}};
constexpr CommandAim Side2Aims[2] = {{18, "Georgia"}, {16, "Texas"}};

// A personality outside the tables falls back to row 0, so table reads stay in bounds.
uint8_t personalityRow(uint8_t p) { return p < PersonalityCount ? p : 0; }

} // namespace

// Returns true only when the order was actually placed. A place with no supplier passes the
// supplier check.
bool ForceBuilder::queue(Facility* place, uint8_t kind) {
    CampaignWorld& world = *owner->world;
    // Only the own places build, and only with stores of the own side.
    if (!place || place->owner() != owner->ownSide) return false;
    const Facility* supplier = place->supplier(world.places);
    if (supplier && supplier->owner() != owner->ownSide) return false;
    if (!buildKindAvailable(world, place, kind)) return false;
    return world.buildQueue.placeOrder(world, kind, place, 1) != 0;
}

// Each call runs in a fixed order. First, while armyMask lacks a bit of the side's full mask, it
// may raise a new army. Then it rebuilds the side totals that landBuild compares against. Then it
// spends each own place's stores. Last, it places unassigned units.
void ForceBuilder::buildForces() {
    if (!owner || !owner->world || !owner->ownRoot) return;
    CampaignWorld& world = *owner->world;
    const uint8_t full = owner->ownSide == 1 ? 0x7F : 0x3F;
    if (armyMask != full) raiseCommands();
    // The totals are cleared and summed afresh, so landBuild weighs the men present now rather
    // than sums carried over from earlier calls.
    sideTotals.clear();
    for (Formation* a = owner->ownRoot->firstChild; a; a = a->nextSibling) {
        StrengthSummary s;
        s.setFilter(0, 0);
        a->strengthSummary(s);
        sideTotals.add(s);
    }
    for (uint16_t id = 0; id < world.places.count(); ++id) {
        Facility* p = world.places.at(id);
        if (!p || p->owner() != owner->ownSide) continue;
        // A place with reserve under 128 only improves itself. Otherwise a random byte splits the
        // choice: 0–84 raises land troops, 85–169 improves the place, and 170–255 builds ships,
        // but only when the place has a water node. Otherwise that share builds nothing.
        if (p->reserve < 128) {
            cityWorks(p);
            continue;
        }
        const uint8_t b = randomByte();
        if (b < 85) landBuild(p);
        else if (b < 170) cityWorks(p);
        else if (p->waterNode != NoPlaceId) shipBuild(p);
    }
    placeUnassigned();
}

void ForceBuilder::landBuild(Facility* place) {
    const uint8_t* w = LandWeights[personalityRow(owner->personality)];
    // Only kinds with a nonzero weight enter the ring, so a weight of 0 means the kind is never
    // raised.
    uint8_t ring[LandKinds];
    int n = 0;
    for (uint8_t c = 0; c < LandKinds; ++c)
        if (w[c]) ring[n++] = c;
    auto value = [&](uint8_t c) {
        return sideTotals.menByClass[c / ClassesPerArm][c % ClassesPerArm] +
               QueuedWeight * uint32_t(owner->world->buildQueue.countBySide(owner->ownSide, c));
    };
    for (int i = 0; i < n; ++i) {
        const uint8_t c = ring[i], next = ring[(i + 1) % n];
        // Each kind is compared with the next in the ring, which wraps around. Example: w[c]=204
        // with value 1000 gives 796, against w[next]=51 with value 5000 giving 996. Since 796 <
        // 996, kind c is queued if a random byte falls under 204.
        if ((value(c) * w[c]) / 256 < (w[next] * value(next)) / 256 && randomByte() < w[c]) queue(place, c);
    }
}

void ForceBuilder::shipBuild(Facility* place) {
    const uint8_t* w = ShipWeights[personalityRow(owner->personality)];
    ShipMix afloat;
    // Ships afloat are summed over every water node. Queued ships count as one each, with no
    // scaling, and every class enters the ring, even one with weight 0.
    for (const auto& node : owner->world->waterNetwork.nodes)
        if (node) afloat.add(node->ships);
    auto value = [&](int k) {
        return uint32_t(afloat.ships[k]) +
               uint32_t(owner->world->buildQueue.countBySide(owner->ownSide, uint8_t(FirstShipKind + k)));
    };
    for (int k = 0; k < ShipClassCount; ++k) {
        const int next = (k + 1) % ShipClassCount;
        if (value(k) * w[k] < w[next] * value(next) && randomByte() < w[k]) queue(place, uint8_t(FirstShipKind + k));
    }
}

void ForceBuilder::cityWorks(Facility* p) {
    if (!p || p->owner() != owner->ownSide) return;
    CampaignWorld& world = *owner->world;
    for (int i = 10; i >= 0; --i) {
        const int w = WorkChances[10 - i];
        const uint8_t r = randomByte();
        // The passes run kinds 16 through 26. When reserve is under 120, every pass becomes
        // training instead, still using that pass's chance.
        const uint8_t kind = p->reserve < 120 ? TrainingKind : uint8_t(LastWorkKind - i);
        bool build = false;
        switch (kind) {
        case TrainingKind: {
            if (!(p->typeFlags & PlaceDepot)) break;
            // Each training order already queued here lowers the budget by 100, and a negative
            // budget queues nothing.
            int e = w - 100 * world.buildQueue.countAt(p, TrainingKind);
            if (e < 0) break;
            for (;;) {
                // Each round spends the place's reserve byte from the budget and queues again
                // while a fresh roll stays under what is left. Example: e=155 and reserve byte 50
                // gives e=105. A roll of 80 queues one. Then e=55, and a roll of 60 stops.
                e = std::max(0, e - int(p->reserveByte()));
                const uint8_t again = randomByte();
                if (e == 0 || again >= e) break;
                if (!queue(p, TrainingKind)) break;
            }
            break;
        }
        case 17: build = r < std::min(255, w + 10 * p->objectiveValue); break;
        // No roll here: this kind is built whenever an own formation stands within 50 of the
        // place.
        case 18: build = owner->nearestFormation(owner->ownSide, p->position, NearbyTroops) != nullptr; break;
        case 19: build = r < (w >= 240 ? 255 : (p->typeFlags & PlaceFactory) ? w + 60 : w); break;
        case 20: build = r < (w >= 240 ? 255 : (p->typeFlags & PlaceWorkshops) ? w + 30 : w); break;
        case 21: build = r < std::max(w - int(p->railStation), 0); break;
        case 22: case 23: case 24: case 25: build = r < w; break;
        default: break;
        }
        if (build && kind < BuildKindCount) queue(p, kind);
    }
}

void ForceBuilder::raiseCommands() {
    CampaignWorld& world = *owner->world;
    SideRoot* root = owner->ownRoot;
    const bool side1 = owner->ownSide == 1;
    const int lastSlot = side1 ? 6 : 4;
    for (int slot = 3; slot <= lastSlot; ++slot) {
        if (armyMask & (1u << slot)) continue;
        // Each missing slot is tried independently, with its chance out of 1792 taken from the
        // personality's row.
        if (randomBelow(1792) >= CommandChances[personalityRow(owner->personality)][slot - 3]) continue;
        const CommandAim& aim = side1 ? Side1Aims[slot - 3] : Side2Aims[slot - 3];
        const UsState* state = world.states.find(aim.state);
        if (!state) continue;
        // The army nearest the state's position that has troops to give.
        Formation* army = root->firstChild;
        // The first army is the starting choice even without troops. Later armies replace it only
        // when they have troops and are nearer, hence the check below.
        int32_t best = army ? campaignDistance(army->position, state->position) : 0;
        for (Formation* a = army ? army->nextSibling : nullptr; a; a = a->nextSibling) {
            const int32_t d = campaignDistance(a->position, state->position);
            if (a->firstChild && d < best) {
                army = a;
                best = d;
            }
        }
        // Without an army, or one without troops, there is nobody to send.
        if (!army || !army->firstChild) continue;
        Formation* f = army;
        while (f->childCount < 2 && f->level < LevelCorps && f->firstChild) f = f->firstChild;
        if (f->level >= LevelDivision || !f->firstChild) continue;
        Formation* core = nullptr;
        uint32_t most = 0;
        for (Formation* c = f->firstChild; c; c = c->nextSibling) {
            StrengthSummary s;
            s.setFilter(0, 0);
            c->strengthSummary(s);
            // The child with the most men becomes the new army. On ties the first one stays.
            if (!core || s.men > most) {
                core = c;
                most = s.men;
            }
        }
        if (!core || !core->firstChild) continue;
        setAttachment(core, nullptr, 0, true);
        core->currentOrder.point = state->position;
        char name[80];
        // The name is cut to 79 characters if longer.
        std::snprintf(name, sizeof name, checkedFormat(texts::StateArmy, "%s", "Army of %s"), aim.name);
        world.sides.transferUnit(core, root, name);
        core->setOwnOrders(false);
        core->setIndependent(false);
        if (AiUnitState* s = aiOf(core)) s->task = AiTaskNone;
        // Setting the bit keeps this slot from being raised again.
        armyMask |= uint8_t(1u << slot);
    }
}

void ForceBuilder::placeUnassigned() {
    SideRoot* root = owner->ownRoot;
    for (Formation* u = root->firstUnassigned; u;) {
        // The next unit is read before the transfer, which may relink the current one.
        Formation* next = u->nextSibling;
        Formation* army = nullptr;
        int32_t best = 0;
        for (Formation* a = root->firstChild; a; a = a->nextSibling) {
            const int32_t d = campaignDistance(a->position, u->position);
            // The nearest army is taken, the first among equals.
            if (!army || d < best) {
                army = a;
                best = d;
            }
        }
        Formation* brigade = nullptr;
        if (army)
            for (Formation* c = army->firstChild; c; c = c->nextSibling)
                for (Formation* d = c->firstChild; d; d = d->nextSibling)
                    for (Formation* b = d->firstChild; b; b = b->nextSibling)
                        if (b->childCount < FullBrigade && (!brigade || b->childCount < brigade->childCount)) brigade = b;
        if (brigade) {
            owner->world->sides.transferUnit(u, brigade);
            if (AiUnitState* s = aiOf(u)) s->task = AiTaskNone;
        }
        u = next;
    }
}
