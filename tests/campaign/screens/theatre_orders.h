// The real April 1861 theatre of the built data tree for campaign play tests, and the orders a
// scripted campaign gives in it: brigades picked by where they stand and sent toward named
// places, so that both sides march into each other in northern Virginia.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/world/map_orders.h"
#include "campaign/army/orders.h"
#include "campaign/world/campaign_world.h"

#include "tests/campaign/theatre/theatre_data.h"

namespace theatre_orders {

using theatre_data::copyTheatre;

inline const Facility* placeNamed(const CampaignWorld& world, const char* name) {
    for (const auto& place : world.places)
        if (place && place->name() && std::strcmp(place->name(), name) == 0) return place.get();
    return nullptr;
}

inline int64_t distanceSquared(const MapPoint& a, const MapPoint& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The side's field brigade (not a place's independent garrison) nearest to the point, that no
// earlier pick took; with toMeet, one an attacker can meet on the road instead: one out in the
// field (not in a place's garrison, not marching off on an order that keeps its point).
inline Formation* nearestBrigade(const CampaignWorld& world, uint8_t side, const MapPoint& near,
                                 const std::vector<Formation*>& taken, bool toMeet = false) {
    Formation* best = nullptr;
    auto visit = [&](auto&& self, Formation* f) -> void {
        for (; f; f = f->nextSibling) {
            if (f->level == LevelBrigade &&
                (toMeet ? f->currentOrder.category() != 2 && f->independentAncestor()->attachment == AttachedNone
                        : !f->isIndependent()) &&
                std::find(taken.begin(), taken.end(), f) == taken.end() &&
                (!best || distanceSquared(f->position, near) < distanceSquared(best->position, near)))
                best = f;
            if (f->level < LevelBrigade) self(self, f->firstChild);
        }
    };
    if (Formation* root = world.sides.find(side)) visit(visit, root->firstChild);
    return best;
}

// One order of the script: on `day` (0 the first night), the side's brigade nearest to `from`
// marches on the road to `to`, or with no `to` on the enemy's brigade nearest to it (one out
// in the field when there is one, else one in a place, which it then storms).
struct ScriptedOrder {
    int day;
    uint8_t side;
    const char* from;
    const char* to;
};

// The Union out of Washington toward Alexandria and Manassas, the Confederacy out of Manassas
// toward Alexandria and Leesburg; later both attack the nearest enemy brigades.
inline const std::vector<ScriptedOrder>& northernVirginia() {
    static const std::vector<ScriptedOrder> orders = {
        {0, 1, "Washington", "Alexandria"},
        {0, 2, "Manassas Junction", "Alexandria"},
        {1, 1, "Washington", "Manassas Junction"},
        {1, 2, "Manassas Junction", "Leesburg"},
        {3, 1, "Manassas Junction", nullptr},
        {4, 1, "Alexandria", nullptr},
        {4, 2, "Manassas Junction", nullptr},
        {6, 1, "Washington", nullptr},
        {8, 2, "Leesburg", nullptr},
    };
    return orders;
}

// How many orders the script gives the side in all.
inline size_t scriptedOrders(uint8_t side) {
    return size_t(std::count_if(northernVirginia().begin(), northernVirginia().end(),
                                [side](const ScriptedOrder& s) { return s.side == side; }));
}

// The formations and orders of `day` for `side` (0: both sides), picked on this world; each
// brigade is ordered once in a run (taken keeps those picked).
struct PickedOrder {
    Formation* formation;
    OrderRecord order;
};
inline std::vector<PickedOrder> ordersOfDay(const CampaignWorld& world, int day, uint8_t side,
                                            std::vector<Formation*>& taken) {
    std::vector<PickedOrder> picked;
    for (const ScriptedOrder& s : northernVirginia()) {
        if (s.day != day || (side && s.side != side)) continue;
        const Facility* from = placeNamed(world, s.from);
        if (!from) continue;
        Formation* f = nearestBrigade(world, s.side, from->position, taken);
        if (!f) continue;
        MapPoint target;
        if (s.to) {
            const Facility* to = placeNamed(world, s.to);
            if (!to) continue;
            target = to->position;
        } else {
            const Formation* enemy = nearestBrigade(world, uint8_t(3 - s.side), f->position, {}, true);
            if (!enemy) enemy = nearestBrigade(world, uint8_t(3 - s.side), f->position, {});
            if (!enemy) continue;
            target = enemy->position;
        }
        taken.push_back(f);
        OrderRecord order;
        order.set(OrderMarch, TransportRoad, target);
        picked.push_back({f, order});
    }
    return picked;
}

} // namespace theatre_orders
