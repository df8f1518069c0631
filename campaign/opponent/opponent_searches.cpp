// What the opponent looks for: the nearest formations and places by the octagonal estimate,
// the first in visiting order among equals, passing over what it has marked this turn.
#include "campaign/opponent/computer_opponent.h"

#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"

namespace {

constexpr uint16_t ForeignReach = 200;
constexpr uint16_t OwnReach = 100;
constexpr uint16_t FarReach = 5000;

bool passedOver(const Formation* f) {
    const AiUnitState* s = aiOf(f);
    return s && (s->flags & (AiOrdered | AiEngaged));
}

// Keeps the nearest candidate; the first among equals.
template <class T>
struct Nearest {
    T* best = nullptr;
    int32_t distance = 0;
    void offer(T* candidate, int32_t d, uint16_t radius) {
        if (!withinSteps(d, radius)) return;
        if (!best || d < distance) {
            best = candidate;
            distance = d;
        }
    }
};

} // namespace

Formation* ComputerOpponent::nearestFormation(uint8_t side, MapPoint point, uint16_t radius) const {
    const SideRoot* root = world ? world->sides.find(side) : nullptr;
    if (!root) return nullptr;
    Nearest<Formation> n;
    auto offer = [&](Formation* f, const MapPoint& at) {
        if (!passedOver(f)) n.offer(f, campaignDistance(at, point), radius);
    };
    for (Formation* a = root->firstChild; a; a = a->nextSibling) {
        offer(a, a->position);
        if (!a->hasDescendantWithOwnOrders()) continue;
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            offer(c, c->currentOrder.point);
            if (!c->hasDescendantWithOwnOrders()) continue;
            for (Formation* d = c->firstChild; d; d = d->nextSibling) {
                offer(d, d->currentOrder.point);
                if (!d->hasDescendantWithOwnOrders()) continue;
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (b->hasOwnOrders()) offer(b, b->currentOrder.point);
            }
        }
    }
    return n.best;
}

Facility* ComputerOpponent::nearestCityOf(uint8_t side, Formation* f, uint16_t radius) {
    if (!world || !f) return nullptr;
    if (phase > 3 && side != ownSide) radius = FarReach;
    const uint8_t marked = side == ownSide ? uint8_t(PlaceConsidered | PlaceDefended) : uint8_t(PlaceConsidered | PlaceTargeted);
    const bool enemyLooks = f->side() != ownSide;
    Nearest<Facility> n;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        Facility* p = world->places.at(id);
        if (!p || p->owner() != side || !p->objectiveValue || (p->ownerByte & marked)) continue;
        const int32_t d = campaignDistance(f->currentOrder.point, p->position);
        if (!withinSteps(d, radius) || (n.best && d >= n.distance)) continue;
        if (enemyLooks && garrisonStand(p, f)) continue;
        n.offer(p, d, radius);
    }
    return n.best;
}

Facility* ComputerOpponent::nearestForeignPlace(const Formation* f) const {
    if (!world || !f) return nullptr;
    const uint8_t side = f->side();
    const uint16_t radius = phase > 3 ? FarReach : ForeignReach;
    Nearest<Facility> n;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        Facility* p = world->places.at(id);
        if (!p || p->owner() == side || (p->ownerByte & (PlaceTargeted | PlaceConsidered))) continue;
        n.offer(p, campaignDistance(f->position, p->position), radius);
    }
    return n.best;
}

Facility* ComputerOpponent::nearestOwnPlace(const Formation* f) const {
    if (!world || !f) return nullptr;
    const uint8_t side = f->side();
    Nearest<Facility> n;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        Facility* p = world->places.at(id);
        if (!p || p->owner() != side || (p->ownerByte & (PlaceTargeted | PlaceConsidered))) continue;
        n.offer(p, campaignDistance(f->position, p->position), OwnReach);
    }
    return n.best;
}

Facility* ComputerOpponent::nearestPlaceWithFlags(uint8_t side, MapPoint point, uint16_t mask) const {
    if (!world) return nullptr;
    Nearest<Facility> n;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        Facility* p = world->places.at(id);
        if (!p || !(p->typeFlags & mask) || (side && p->owner() != side)) continue;
        n.offer(p, campaignDistance(point, p->position), UnlimitedSteps);
    }
    return n.best;
}

Facility* ComputerOpponent::nearestRefuge(MapPoint point) const { return nearestPlaceWithFlags(0, point, PlaceDepot); }
