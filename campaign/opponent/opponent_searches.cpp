// What the opponent looks for: the nearest formations and places by the octagonal estimate,
// the first in visiting order among equals, passing over what it has marked this turn.
#include "campaign/opponent/computer_opponent.h"

#include <algorithm>
#include <utility>
#include <vector>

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

namespace {

// Where a search finds a corps or division: at its order's point, where it is heading. A
// command whose troops have all gone their own ways heads nowhere (it stands with its first
// child): its order's point, kept from before they went, was read as a place it made for.
MapPoint headingOf(const Formation* f) { return f->isCommandWithoutTroops() ? f->position : f->currentOrder.point; }

// The formations a search offers, in its order: every army at its position; below an army with
// detached descendants its corps, below such a corps its divisions, where each is heading; and
// below such a division its detached brigades.
template <class Offer>
void forEachOffered(const SideRoot* root, Offer&& offer) {
    for (Formation* a = root->firstChild; a; a = a->nextSibling) {
        offer(a, a->position);
        if (!a->hasDescendantWithOwnOrders()) continue;
        for (Formation* c = a->firstChild; c; c = c->nextSibling) {
            offer(c, headingOf(c));
            if (!c->hasDescendantWithOwnOrders()) continue;
            for (Formation* d = c->firstChild; d; d = d->nextSibling) {
                offer(d, headingOf(d));
                if (!d->hasDescendantWithOwnOrders()) continue;
                for (Formation* b = d->firstChild; b; b = b->nextSibling)
                    if (b->hasOwnOrders()) offer(b, b->currentOrder.point);
            }
        }
    }
}

// Squares a side across of the enemy's filing.
constexpr int SearchSquares = 64;

} // namespace

Formation* ComputerOpponent::nearestFormation(uint8_t side, MapPoint point, uint16_t radius,
                                              const std::function<bool(const Formation*)>& skip) const {
    const SideRoot* root = world ? world->sides.find(side) : nullptr;
    if (!root) return nullptr;
    if (inTurn_ && side == uint8_t(ownSide ^ 3)) {
        if (enemyFiling_.filed() != root) enemyFiling_.file(root);
        return enemyFiling_.nearest(point, radius, skip);
    }
    Nearest<Formation> n;
    forEachOffered(root, [&](Formation* f, const MapPoint& at) {
        if (passedOver(f)) return;
        const int32_t d = campaignDistance(at, point);
        if (!withinSteps(d, radius) || (n.best && d >= n.distance) || (skip && skip(f))) return;
        n.offer(f, d, radius);
    });
    return n.best;
}

bool ComputerOpponent::anyFormationNear(uint8_t side, MapPoint point, uint16_t radius) const {
    const SideRoot* root = world ? world->sides.find(side) : nullptr;
    bool found = false;
    if (root)
        forEachOffered(root, [&](Formation*, const MapPoint& at) { found = found || withinSteps(campaignDistance(at, point), radius); });
    return found;
}

Formation* ComputerOpponent::huntedFrom(MapPoint from) const {
    // Contact never meets an enemy on a withdrawal: hunted so, an army sailed between two such
    // enemies beside its own towns, meeting neither, for the rest of the war.
    return nearestFormation(uint8_t(ownSide ^ 3), from, UnlimitedSteps, [&](const Formation* e) {
        return engagementPassesOver(e) || !reaches(from, e->position);
    });
}

void OfferedFormations::file(const SideRoot* root) {
    filed_ = root;
    offered_.clear();
    squares_.clear();
    columns_ = rows_ = 0;
    if (!root) return;
    forEachOffered(root, [&](Formation* f, const MapPoint& at) { offered_.push_back({f, at}); });
    if (offered_.empty()) return;
    int64_t right = offered_[0].at.x, bottom = offered_[0].at.y;
    left_ = right;
    top_ = bottom;
    for (const Offered& o : offered_) {
        left_ = std::min<int64_t>(left_, o.at.x), right = std::max<int64_t>(right, o.at.x);
        top_ = std::min<int64_t>(top_, o.at.y), bottom = std::max<int64_t>(bottom, o.at.y);
    }
    square_ = std::max<int64_t>((std::max(right - left_, bottom - top_) + SearchSquares) / SearchSquares, 1);
    columns_ = int((right - left_) / square_ + 1);
    rows_ = int((bottom - top_) / square_ + 1);
    squares_.assign(size_t(columns_) * size_t(rows_), {});
    for (uint32_t i = 0; i < offered_.size(); ++i)
        squares_[size_t((offered_[i].at.y - top_) / square_) * size_t(columns_) +
                 size_t((offered_[i].at.x - left_) / square_)]
            .push_back(i);
}

// The squares ring by ring outward from the point's, until no square left can hold anything
// nearer than the best found (or as near and earlier in the order).
Formation* OfferedFormations::nearest(MapPoint point, uint16_t radius,
                                      const std::function<bool(const Formation*)>& skip) const {
    if (offered_.empty()) return nullptr;
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int64_t cx = floorDiv(point.x - left_, square_), cy = floorDiv(point.y - top_, square_);
    uint32_t best = UINT32_MAX;
    int32_t bestDistance = 0;
    auto look = [&](int64_t column, int64_t row) {
        if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
        for (uint32_t i : squares_[size_t(row) * size_t(columns_) + size_t(column)]) {
            const Offered& o = offered_[i];
            if (passedOver(o.formation)) continue;
            const int32_t d = campaignDistance(o.at, point);
            if (!withinSteps(d, radius)) continue;
            if (best == UINT32_MAX || d < bestDistance || (d == bestDistance && i < best)) {
                if (skip && skip(o.formation)) continue;
                best = i;
                bestDistance = d;
            }
        }
    };
    // Only the rings that cross the filing: from the one that reaches it first to the one past
    // its farthest square, each only where it crosses.
    const int64_t lastColumn = columns_ - 1, lastRow = rows_ - 1;
    const int64_t firstRing = std::max(cx < 0 ? -cx : cx > lastColumn ? cx - lastColumn : 0,
                                       cy < 0 ? -cy : cy > lastRow ? cy - lastRow : 0);
    const int64_t lastRing = std::max({cx, lastColumn - cx, cy, lastRow - cy});
    for (int64_t r = firstRing; r <= lastRing; ++r) {
        // Every point of ring r lies at least this far along x or y, and the estimate is never
        // shorter than that.
        const int64_t nearest = std::max<int64_t>(r - 1, 0) * square_;
        if (best != UINT32_MAX && bestDistance < nearest) break;
        if (radius != UnlimitedSteps && nearest >= int64_t(radius) * aiDistanceStep) break;
        if (r == 0) {
            look(cx, cy);
            continue;
        }
        const int64_t x0 = std::max<int64_t>(cx - r, 0), x1 = std::min(cx + r, lastColumn);
        const int64_t y0 = std::max<int64_t>(cy - r + 1, 0), y1 = std::min(cy + r - 1, lastRow);
        for (int64_t x = x0; x <= x1; ++x) {
            look(x, cy - r);
            look(x, cy + r);
        }
        for (int64_t y = y0; y <= y1; ++y) {
            look(cx - r, y);
            look(cx + r, y);
        }
    }
    return best == UINT32_MAX ? nullptr : offered_[best].formation;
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

bool placeToTake(const CampaignWorld& world, const Facility& place, uint8_t side) {
    return place.owner() != side && !world.waterNetwork.shipsCouldTake(place, side);
}

Facility* ComputerOpponent::nearestForeignPlace(const Formation* f) const {
    if (!world || !f) return nullptr;
    return nearestPlaceToTake(f->position, phase > 3 ? FarReach : ForeignReach,
                              [&](const Facility& p) {
                                  return (p.ownerByte & (PlaceTargeted | PlaceConsidered)) != 0 || repulsedFrom(f, &p);
                              });
}

Facility* ComputerOpponent::nearestPlaceToTake(MapPoint from, uint16_t radius,
                                               const std::function<bool(const Facility&)>& passedOver) const {
    if (!world) return nullptr;
    std::vector<std::pair<int32_t, uint16_t>> near;
    for (uint16_t id = 0; id < world->places.count(); ++id) {
        const Facility* p = world->places.at(id);
        if (!p || passedOver(*p) || !placeToTake(*world, *p, ownSide)) continue;
        const int32_t d = campaignDistance(from, p->position);
        if (withinSteps(d, radius)) near.emplace_back(d, id);
    }
    std::sort(near.begin(), near.end());
    // A place across water no boat or train takes it over would be chosen again every night:
    // the march is stopped where it meets the water, and the place is still the nearest.
    for (const auto& [d, id] : near)
        if (reaches(from, *world->places.at(id))) return world->places.at(id);
    return nullptr;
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
