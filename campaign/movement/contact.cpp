#include "campaign/movement/contact.h"

#include <algorithm>
#include <cstdint>

#include "campaign/army/formation_classes.h"
#include "campaign/world/campaign_war.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/campaign_world.h"
#include "framework/core/fixed_trig.h"
#include "shell/options/game_options.h"

namespace {

bool onTheRoad(const Formation* f) { return f->movementState <= MovementAtRest; }

bool movedThisHour(const Formation* brigade) {
    return brigade->level == LevelBrigade && (static_cast<const Brigade*>(brigade)->state & BrigadeMovedThisHour);
}

int32_t bearing(const MapPoint& from, const MapPoint& to) { return fixedAtan2(to.x - from.x, to.y - from.y); }

// Within the near distance, or within range and moving straight enough at it.
bool touches(const Formation* mover, bool moved, const MapPoint& target, int32_t d, int32_t range, int32_t near) {
    if (d >= range) return false;
    if (d < near) return true;
    return moved && headingGap(bearing(mover->position, target), uint16_t(mover->heading)) < fixedAtan2(near, d);
}

void markSpotted(Formation* f) { f->independentAncestor()->flags2 |= FormationSpotted; }

void reportStuck(CampaignWar* war, Formation* f) {
    if (war) war->reportStuckUnit(f);
}

bool attacking(OrderType type) { return type == OrderMarch || type == OrderAttack; }

template <class Visit>
void forEachBrigadeBelow(Formation* f, Visit& visit) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level == LevelBrigade)
            visit(c);
        else if (c->level < LevelBrigade)
            forEachBrigadeBelow(c, visit);
    }
}

// Squares of the spotting radius: floor division, so the squares round 0 are as wide as any.
int64_t squareOf(int32_t v, int32_t offset) {
    const int64_t x = int64_t(v);
    const int64_t s = x >= 0 ? x / spottingRadius : -((-x + spottingRadius - 1) / spottingRadius);
    return s + offset;
}
int64_t cellKey(int64_t column, int64_t row) { return column * (int64_t(1) << 32) + row; }
int64_t cellOf(const MapPoint& p) { return cellKey(squareOf(p.x, 0), squareOf(p.y, 0)); }

WarObserver* observerOf(const CampaignWar* war) { return war ? war->observer : nullptr; }

// The group moves in as the place's garrison; a watcher of the war hears how the place changed
// hands, when it did.
void takePlace(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* group, HandsChange how,
               const Formation* lost) {
    const uint8_t from = place->owner();
    occupyPlace(world, war, place, group);
    if (WarObserver* observer = observerOf(war); observer && place->owner() != from)
        observer->changedHands(*place, from, how, lost);
}

// The group takes the place by storm: an encounter resolved on the spot. When the place falls
// its garrison is let go (sent away when it was holding) and the group moves in; when it holds
// the group lays siege to it.
void assault(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* group, const GameTime& now) {
    const Formation* const defender = place->garrison;
    Encounter* encounter = encounterAtCity(world, place, group, EncounterNothingToFight, now);
    const bool held = resolveCityAssault(encounter, place, war);
    raiseBattleCommanderRatings(world, *encounter);
    if (WarObserver* observer = observerOf(war)) observer->assaulted(*group, *place, held);
    if (held) {
        // Beaten off, it falls back as the assault told it. Laying the siege turns every order
        // of the group to the place, and its fall-back ended on the place it had stormed: a
        // group that met the place from the water walked back onto the water toward it, was
        // given a boat, marched at the place again and was beaten off again, day after day.
        const OrderRecord away = group->destinationOrder;
        const bool fallsBack = (group->flags & FormationPendingDispatch) && away.category() == 2;
        attachToPlace(place, group, AttachedBesieging);
        if (fallsBack) group->destinationOrder.point = away.point;
        return;
    }
    if (Formation* garrison = place->garrison) {
        setAttachment(garrison, nullptr, AttachedNone, true);
        if (garrison->currentOrder.category() == 1) sendAway(garrison, *place, displacementDistance);
        reportStuck(war, garrison);
    }
    takePlace(world, war, place, group, HandsChange::Stormed, defender);
}

void touchOwnPlace(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* group, bool near) {
    if (place->besieger && attacking(group->currentOrder.type)) return;
    // On its way back to its command, or to board a train or a boat (or about to, its journey
    // chosen this hour and taken up the next), it passes by: let in, it would stand there for
    // good (a garrison's order is the place, and entering stops it for the day), its slowest
    // brigades never getting out of reach nor aboard.
    const bool journey = group->currentOrder.transport != TransportRoad ||
                         ((group->flags & FormationPendingDispatch) && group->destinationOrder.transport != TransportRoad);
    if (group->isSeparated() || journey) return;
    if (near) takePlace(world, war, place, group, HandsChange::Entered, place->garrison);
}

void touchEnemyPlace(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* group, bool near, const GameTime& now) {
    const uint8_t ours = group->currentOrder.category();
    if (Formation* garrison = place->garrison) {
        switch (garrison->currentOrder.category()) {
        case 0:
            if (ours <= 1) encounterAtCity(world, place, group, EncounterBattle, now);
            break;
        case 1:
            if (ours != 0) break;
            if (group->currentOrder.type == OrderAdvance)
                attachToPlace(place, group, AttachedBesieging);
            else
                assault(world, war, place, group, now);
            break;
        default:
            // The garrison is marching out.
            if (ours == 0) takePlace(world, war, place, group, HandsChange::GarrisonLeaving, garrison);
            break;
        }
        return;
    }
    // Stormed in passing and left behind empty, a port the other side's ships lie beside fell
    // to them again at dawn: a town on the way between two of the side's own changed hands every
    // few days for years. Passing by, the group leaves it be; sent to it, it storms it.
    if (attacking(group->currentOrder.type) && !near && world.waterNetwork.shipsCouldTake(*place, group->side())) return;
    if (attacking(group->currentOrder.type)) {
        assault(world, war, place, group, now);
    } else if (near) {
        // An advance does not storm a place: it halts there, advancing where it stands, until
        // it is told to take it.
        group->setOwnCurrentOrder(OrderAdvance, group->position);
        reportStuck(war, group);
        attachToPlace(place, group, AttachedHalted);
    }
}

} // namespace

uint16_t headingGap(int32_t a, int32_t b) {
    const uint16_t d = uint16_t(a - b);
    return d > 0x8000 ? uint16_t(0x10000 - d) : d;
}

namespace {

template <class Item>
using Filed = ContactScope::Filed<Item>;

int64_t columnOfCell(int64_t cell) { return (cell + (int64_t(1) << 31)) >> 32; }
int64_t rowOfCell(int64_t cell) { return cell - columnOfCell(cell) * (int64_t(1) << 32); }

// In square order, and in the given order within a square. Items come in that order, and the
// squares they stand in are few beside them: counted into place, in time that grows only with
// the items (a sort where the squares are spread too thin).
template <class Item>
void fileInSquares(std::vector<Filed<Item>>& items, std::vector<Filed<Item>>& spare, std::vector<uint32_t>& start) {
    auto bySquare = [](const Filed<Item>& a, const Filed<Item>& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.order < b.order;
    };
    if (items.size() < 64) {
        std::sort(items.begin(), items.end(), bySquare);
        return;
    }
    int64_t firstColumn = INT64_MAX, lastColumn = INT64_MIN, firstRow = INT64_MAX, lastRow = INT64_MIN;
    bool inOrder = true;
    for (size_t i = 0; i < items.size(); ++i) {
        const int64_t c = columnOfCell(items[i].cell), r = rowOfCell(items[i].cell);
        firstColumn = std::min(firstColumn, c), lastColumn = std::max(lastColumn, c);
        firstRow = std::min(firstRow, r), lastRow = std::max(lastRow, r);
        if (i > 0 && items[i].order < items[i - 1].order) inOrder = false;
    }
    const uint64_t columns = uint64_t(lastColumn - firstColumn) + 1, rows = uint64_t(lastRow - firstRow) + 1;
    if (!inOrder || columns > items.size() * 4 || rows > items.size() * 4 || columns * rows > items.size() * 4 + 4096) {
        std::sort(items.begin(), items.end(), bySquare);
        return;
    }
    // Squares in key order are columns, then rows within a column; each square's items keep
    // the order they came in.
    auto slot = [&](int64_t cell) {
        return size_t(uint64_t(columnOfCell(cell) - firstColumn) * rows + uint64_t(rowOfCell(cell) - firstRow));
    };
    start.assign(size_t(columns * rows) + 1, 0);
    for (const Filed<Item>& f : items) ++start[slot(f.cell) + 1];
    for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
    // Into the storage of the last filing: large blocks given back and taken again every hour
    // cost the kernel's page faults.
    spare.resize(items.size());
    for (const Filed<Item>& f : items) spare[start[slot(f.cell)]++] = f;
    items.swap(spare);
}

// What lies in the nine squares round the point, in the given order. A column's three squares
// are neighbours in square order, so each column is one run.
template <class Item>
void collectNear(const std::vector<Filed<Item>>& items, const MapPoint& point, std::vector<uint32_t>& found,
                 std::vector<Item*>& out, std::vector<MapPoint>* at = nullptr) {
    found.clear();
    for (int dx = -1; dx <= 1; ++dx) {
        const int64_t column = squareOf(point.x, dx);
        const int64_t first = cellKey(column, squareOf(point.y, -1)), last = cellKey(column, squareOf(point.y, 1));
        auto e = std::lower_bound(items.begin(), items.end(), first,
                                  [](const Filed<Item>& f, int64_t c) { return f.cell < c; });
        for (; e != items.end() && e->cell <= last; ++e) found.push_back(uint32_t(e - items.begin()));
    }
    std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) { return items[a].order < items[b].order; });
    out.clear();
    for (uint32_t i : found) out.push_back(items[i].item);
    if (!at) return;
    at->clear();
    for (uint32_t i : found) at->push_back(items[i].at);
}

} // namespace

void ContactScope::refile(const CampaignWorld& world, const SideRoot* only) {
    size_t sides = 0;
    for (Formation* root = world.sides.first; root; root = root->nextSibling) {
        if (only && root != only) continue;
        if (brigades_.size() == sides) brigades_.emplace_back();
        SideFiling& side = brigades_[sides];
        side.root = static_cast<const SideRoot*>(root);
        side.inTreeOrder.clear();
        side.filed.clear();
        auto file = [&](Formation* b) {
            side.filed.push_back({cellOf(b->position), uint32_t(side.inTreeOrder.size()), b, b->position});
            side.inTreeOrder.push_back(b);
        };
        forEachBrigadeBelow(root, file);
        fileInSquares(side.filed, side.spare, counts_);
        ++sides;
    }
    brigades_.resize(sides);
    places_.clear();
    uint32_t id = 0;
    if (!only)
        for (const auto& place : world.places) {
            if (place && place->hasName()) places_.push_back({cellOf(place->position), id, place.get(), place->position});
            ++id;
        }
    fileInSquares(places_, sparePlaces_, counts_);
    brigadesKnown_ = placesKnown_ = false;
}

const std::vector<Formation*>& ContactScope::brigadesOf(const SideRoot* root) const {
    static const std::vector<Formation*> none;
    for (const SideFiling& side : brigades_)
        if (side.root == root) return side.inTreeOrder;
    return none;
}

// What is near depends only on the square the point is in, and a pass asks for the brigades of
// one formation after another, which mostly stand in the same square: the last answer is kept.
const std::vector<Formation*>& ContactScope::brigadesNear(const SideRoot* root, const MapPoint& point) const {
    const int64_t cell = cellOf(point);
    if (brigadesKnown_ && root == brigadesRoot_ && cell == brigadesCell_) return nearBrigades_;
    nearBrigades_.clear();
    nearBrigadesAt_.clear();
    for (const SideFiling& side : brigades_)
        if (side.root == root) collectNear(side.filed, point, found_, nearBrigades_, &nearBrigadesAt_);
    brigadesKnown_ = true;
    brigadesRoot_ = root;
    brigadesCell_ = cell;
    return nearBrigades_;
}

const std::vector<Facility*>& ContactScope::placesNear(const MapPoint& point) const {
    const int64_t cell = cellOf(point);
    if (placesKnown_ && cell == placesCell_) return nearPlaces_;
    collectNear(places_, point, found_, nearPlaces_);
    placesKnown_ = true;
    placesCell_ = cell;
    return nearPlaces_;
}

void unitContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now) {
    unitContact(world, war, brigade, now, ContactScope(world));
}

void cityContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now) {
    cityContact(world, war, brigade, now, ContactScope(world));
}

void unitContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now, const ContactScope& scope) {
    if (brigade->currentOrder.category() != 0 || !onTheRoad(brigade)) return;
    SideRoot* enemy = world.sides.find(uint8_t(brigade->side() ^ 3));
    if (!enemy) return;
    auto meet = [&](Formation* other) {
        if (!onTheRoad(other)) return false;
        const int32_t d = campaignDistance(other->position, brigade->position);
        if (withinSpotting(d)) markSpotted(other);
        // The enemy's movement this hour, but this brigade's heading.
        if (!touches(brigade, movedThisHour(other), other->position, d, unitContactRange, unitContactDistance))
            return false;
        const uint8_t theirs = other->currentOrder.category();
        if (theirs == 2) return false;
        if (attacking(other->currentOrder.type) || attacking(brigade->currentOrder.type)) {
            encounterBetween(world, other, brigade, now);
            return true;
        }
        // Neither attacks: both stop where they are and the group holds.
        Formation* group = brigade->independentAncestor();
        if (group->currentOrder.type != OrderHold) {
            group->setOwnCurrentOrder(OrderHold, group->position);
            reportStuck(war, group);
        }
        // Stopped on ground nobody can cross, beside an enemy that stood still, it stood there
        // for good: every morning's march met him again within the hour, engaged it never came
        // to rest nor to the transport choice. It holds on the nearest ground and walks there.
        if (world.isImpassable(brigade->position)) {
            if (world.isImpassable(group->currentOrder.point))
                group->currentOrder.point = world.nearestGround(group->currentOrder.point);
        } else {
            markEngaged(brigade);
        }
        markEngaged(other);
        return true;
    };
    // Meeting one beyond sight and contact changes nothing: such a brigade is passed over by
    // where it was filed (nothing moves while brigades meet) without reading its own record.
    static_assert(unitContactRange <= spottingRadius);
    const std::vector<Formation*>& near = scope.brigadesNear(enemy, brigade->position);
    const std::vector<MapPoint>& at = scope.brigadesNearAt();
    for (size_t i = 0; i < near.size(); ++i)
        if (withinSpotting(campaignDistance(at[i], brigade->position)) && meet(near[i])) return;
}

void cityContact(CampaignWorld& world, CampaignWar* war, Formation* brigade, const GameTime& now, const ContactScope& scope) {
    if (!onTheRoad(brigade)) return;
    const uint8_t side = brigade->side();
    Facility* best = nullptr;
    int32_t bestDistance = 0;
    const std::vector<Facility*>& places = scope.placesNear(brigade->position);
    for (Facility* place : places) {
        const int32_t d = campaignDistance(brigade->position, place->position);
        if (withinSpotting(d) && side == (place->owner() ^ 3)) markSpotted(brigade);
        if (best && d >= bestDistance) continue;
        if (touches(brigade, movedThisHour(brigade), place->position, d, cityContactRange, cityEntryDistance)) {
            best = place;
            bestDistance = d;
        }
    }
    if (!best) return;
    // A group stopped today (engaged, and not merely as the garrison of its place) does nothing
    // more at an enemy place until the daily upkeep. A siege, a halt or an entry marks the group
    // alone, not the brigades that follow it: they would storm the place hour after hour, in
    // assaults the engaged group may not join.
    Formation* group = brigade->independentAncestor();
    const uint8_t groupSide = group->side();
    // Its order's point lies at the nearer of two places closer than the entry distance (any
    // place that near the point is in sight). Let into its own town on its way to the other,
    // its order became its own town's and it never left.
    const MapPoint goal = group->currentOrder.point;
    const int32_t toGoal = campaignDistance(goal, best->position);
    const bool near = toGoal < cityEntryDistance && std::none_of(places.begin(), places.end(), [&](const Facility* p) {
                          return campaignDistance(goal, p->position) < toGoal;
                      });
    if (best->owner() == groupSide || best->owner() == 0)
        touchOwnPlace(world, war, best, group, near);
    else if (!world.encounters.keptOut(group, nullptr))
        touchEnemyPlace(world, war, best, group, near, now);
}

void occupyPlace(CampaignWorld& world, CampaignWar* war, Facility* place, Formation* unit) {
    if (!unit || !place || unit->level == LevelRegiment) return;
    Formation* group = unit->independentAncestor();
    if (group->attachment == AttachedGarrison && group->place == place) return;
    const uint8_t side = group->side();
    if (place->owner() != side) {
        if (Formation* garrison = place->garrison; garrison && garrison->parent) attachToPlace(place, garrison, AttachedNone);
        VictoryPoints ignored;
        setPlaceOwner(world, place, side, war ? war->points : ignored);
    }
    attachToPlace(place, group, AttachedGarrison);
}

void sendAway(Formation* formation, const MapItem& item, int32_t distance) {
    const MapPoint at = formation->position;
    const uint16_t heading = at == item.position ? uint16_t(gameOptions ? gameOptions->random1.next() : 0)
                                                 : uint16_t(bearing(at, item.position));
    OrderRecord order;
    order.set(OrderWithdrawShort, TransportRoad, {at.x + fixedSin(distance, heading), at.y + fixedCos(distance, heading)});
    formation->setOrdersDown(order);
}
