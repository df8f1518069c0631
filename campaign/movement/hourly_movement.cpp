#include "campaign/movement/hourly_movement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/army/strength_summary.h"
#include "campaign/world/campaign_war.h"
#include "campaign/movement/contact.h"
#include "campaign/movement/hour_steps.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/stepping.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/core/fixed_trig.h"
#include "framework/files/language.h"

const uint8_t orderSpeedPercent[OrderTypeCount] = {50, 45, 70, 50, 50, 50, 50, 50, 70};

namespace {

// A brigade halts below 5 percent of its men present or above this fatigue, and marches again
// above 50 percent present and below the other.
constexpr uint32_t HaltBelowPercent = 5;
constexpr uint8_t HaltAboveFatigue = 204;
constexpr uint32_t ResumeAbovePercent = 50;
constexpr uint8_t ResumeBelowFatigue = 127;

Facility* placeOf(const CampaignWorld& world, int16_t id) {
    Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return place;
}

bool carried(const Formation* f) { return f->movementState > MovementAtRest; }

// --- orders ------------------------------------------------------------------------------------

// The night's order joins the timed orders due now; every due one becomes the current order.
void takeOrders(const Hour& hour, Formation* f) {
    if (f->flags & FormationPendingDispatch) {
        f->timedOrders.push_back({f->destinationOrder, hour.now});
        f->flags &= uint8_t(~FormationPendingDispatch);
    }
    while (!f->timedOrders.empty() && f->timedOrders.front().due.notAfter(hour.now)) {
        f->currentOrder = f->timedOrders.front().order;
        f->setOwnOrders(true);
        f->setIndependent(true);
        f->flags &= uint8_t(~FormationSeparated);
        OrderRecord& order = f->currentOrder;
        // A journey is made on the march; an order to stay is carried out where it stands.
        if (order.transport != TransportRoad && order.category() != 0) order.type = OrderMarch;
        if (order.transport == TransportRoad && order.category() == 1) order.point = f->standingPoint();
        f->flags |= FormationNewOrder;
        f->timedOrders.erase(f->timedOrders.begin());
    }
}

// --- placement and march -----------------------------------------------------------------------

// The journey of the current order (and of the night's order that made it) becomes a march
// to the same point, and the computer opponent plans afresh for the formation.
void dropJourney(const Hour& hour, Formation* f) {
    const int16_t from = f->currentOrder.originPlace;
    for (OrderRecord* order : {&f->currentOrder, &f->destinationOrder})
        if (order->transport != TransportRoad && order->originPlace == from) {
            order->transport = TransportRoad;
            order->originPlace = order->destinationPlace = -1;
        }
    f->setMovementStateDown(MovementUnderWay);
    hour.reportStuck(f);
}

// An independent formation heads for its boarding place, its parent when it is away, else its
// order's point; a goal away from the place it holds takes it out of the place.
void setOwnGoal(const Hour& hour, Formation* f) {
    // A journey that could never start is not waited for.
    if (f->currentOrder.transport != TransportRoad && f->isCommandWithoutTroops()) dropJourney(hour, f);
    f->waypoint = f->currentOrder.transport != TransportRoad
                      ? placeOf(hour.world, f->currentOrder.originPlace)->position
                      : goalOnFoot(*f);
    if (f->place && campaignDistance(f->place->position, f->waypoint) >= cityEntryDistance)
        attachToPlace(f->place, f, AttachedNone);
}

void followParent(const Hour& hour, Formation* f, SiblingGroup& group) {
    if (f->place) setAttachment(f, nullptr, AttachedNone, true);
    if (f->parent) f->currentOrder = f->parent->currentOrder;
    placeFollower(hour.world, f, group);
}

void applyHaltRule(Brigade& b, const MarchingStrength& s) {
    const uint64_t percentPresent = uint64_t(s.men) * 100 / (uint64_t(s.men) + s.absent);
    if (!(b.state & BrigadeHaltedFromExhaustion)) {
        if (percentPresent < HaltBelowPercent || s.fatigue > HaltAboveFatigue) b.state |= BrigadeHaltedFromExhaustion;
    } else if (percentPresent > ResumeAbovePercent && s.fatigue < ResumeBelowFatigue) {
        b.state &= uint8_t(~BrigadeHaltedFromExhaustion);
    }
}

int32_t marchSpeed(const Hour& hour, const Brigade& b, int32_t speed) {
    const OrderType type = b.currentOrder.type;
    const int32_t percent = type >= 0 && type < OrderTypeCount ? orderSpeedPercent[type] : orderSpeedPercent[0];
    return std::max(hour.world.terrainSpeed(speed * percent / 100, b.position), minimumBrigadeSpeed);
}

// An order to stay placed on the water (where the night caught it crossing) wants no boat: given
// one from the landing it had come from, it walked back to board past the enemy's place it had
// crossed beside, stormed it and stood there, day after day. It comes to rest and goes ashore
// (goAshore), and only then chooses a way off toward the ground.
bool strandedOnFoot(const Hour& hour, const Formation* f) {
    const OrderRecord& order = f->currentOrder;
    return f->isIndependent() && order.transport == TransportRoad && hour.world.isImpassable(f->position) &&
           !(order.category() == 1 && hour.world.isImpassable(order.point));
}

// Where a following brigade under an advance goes this hour: one step ahead of its parent
// toward its own place, and never back (at the least speed a step is shorter than half the
// column's spacing, the headquarters at the brigades' mean stays that far behind, and the column
// walked away from its place for good). A column deeper behind its lead than a step cannot go
// on so: the lead's step ahead of the headquarters lies behind it. Then the lead goes straight
// for its place and the column with it; the lead alone outran the others, still a step ahead of
// a headquarters left behind, went its own way and came back, hour after hour.
MapPoint advanceGoal(const Brigade& b, int32_t speed, uint32_t dt, SiblingGroup& group) {
    if (group.flags & PlacementColumnMarches) return b.waypoint;
    MapPoint goal = b.parent->position;
    stepTowards(goal, b.waypoint, uint32_t(speed), dt);
    if (campaignDistance(goal, b.waypoint) < campaignDistance(b.position, b.waypoint)) return goal;
    if (group.leftEnd == &b && group.rightEnd == &b) group.flags |= PlacementColumnMarches;
    return b.waypoint;
}

// False for a brigade without men, which does nothing more this hour.
bool marchBrigade(const Hour& hour, Brigade& b, SiblingGroup& group) {
    const MarchingStrength s = marchingStrength(b);
    if (uint64_t(s.men) + s.absent == 0) return false;
    applyHaltRule(b, s);
    // Halted on ground nobody can cross, it would stand in the water until its men came back,
    // and a battle there set them back again: it crawls on to the nearest ground.
    const bool halted = b.state & BrigadeHaltedFromExhaustion;
    const bool adrift = halted && hour.world.isImpassable(b.position);
    if (adrift) b.waypoint = hour.world.nearestGround(b.position);
    if ((halted && !adrift) || b.position == b.waypoint) {
        b.state &= uint8_t(~BrigadeMovedThisHour);
    } else {
        b.heading = int16_t(uint16_t(fixedAtan2(b.waypoint.x - b.position.x, b.waypoint.y - b.position.y)));
        const int32_t speed = marchSpeed(hour, b, s.speed);
        if (!adrift && strandedOnFoot(hour, &b)) chooseTransport(hour, &b);
        const bool skirmishing = !adrift && !b.isIndependent() && b.currentOrder.type == OrderAdvance && b.parent;
        const MapPoint goal = skirmishing ? advanceGoal(b, speed, hour.dt, group) : b.waypoint;
        stepTowards(b.position, goal, uint32_t(speed), hour.dt);
        // The regiments march with it: their supply and ground are reckoned where they stand.
        for (Formation* r = b.firstChild; r; r = r->nextSibling) r->position = b.position;
        b.state |= BrigadeMovedThisHour | BrigadeMarchedToday;
        hour.world.encounters.joinNearby(&b, hour.now);
    }
    b.movementState = b.position == b.waypoint ? MovementAtRest : MovementUnderWay;
    return true;
}

// An army, corps or division passes a new order to its following children, and has arrived
// when they all have.
void commandArrival(Formation* f) {
    if (f->flags & FormationNewOrder) {
        f->movementState = MovementUnderWay;
        f->flags &= uint8_t(~FormationNewOrder);
        for (Formation* c = f->firstChild; c; c = c->nextSibling)
            if (!c->isIndependent()) c->flags |= FormationNewOrder;
        return;
    }
    f->movementState = MovementAtRest;
    for (Formation* c = f->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent() && c->movementState == MovementUnderWay) f->movementState = MovementUnderWay;
}

// False when the formation does nothing more this hour.
bool placeAndMarch(const Hour& hour, Formation* f, SiblingGroup& group) {
    if (f->isIndependent())
        setOwnGoal(hour, f);
    else
        followParent(hour, f, group);
    if (f->level == LevelBrigade) return marchBrigade(hour, static_cast<Brigade&>(*f), group);
    commandArrival(f);
    return true;
}

// --- cohesion and arrival ------------------------------------------------------------------------

// A journey by water that starts from a place on no water node cannot begin: the formation
// marches to its order's point instead, its player is told and the computer opponent drops
// its plan for it. The same on both machines: nothing is drawn.
void dropWaterLeg(const Hour& hour, Formation* f) {
    const int16_t from = f->currentOrder.originPlace;
    dropJourney(hour, f);
    if (!hour.war || f->side() != playerSide()) return;
    const Facility* place = hour.world.places.at(from);
    char text[200];
    std::snprintf(text, sizeof text, checkedFormat(texts::NoLandingHere, "%s%s", "%s cannot embark at %s."),
                  f->name(true) ? f->name(true) : "", place ? place->name() : "");
    hour.war->showReport(text, getString(texts::Ok));
}

// Anything of the enemy's near enough to fight: a brigade within sight, or a place of his
// within reach of contact.
bool somethingToFight(const CampaignWorld& world, const Formation* f) {
    const uint8_t enemy = uint8_t(f->side() ^ 3);
    for (const auto& place : world.places)
        if (place && place->owner() == enemy && campaignDistance(place->position, f->position) < cityContactRange)
            return true;
    const SideRoot* root = world.sides.find(enemy);
    if (!root) return false;
    std::vector<const Formation*> stack{root};
    while (!stack.empty()) {
        const Formation* e = stack.back();
        stack.pop_back();
        if (e->level == LevelBrigade) {
            if (withinSpotting(campaignDistance(e->position, f->position))) return true;
            continue;
        }
        for (const Formation* c = e->firstChild; c; c = c->nextSibling) stack.push_back(c);
    }
    return false;
}

// A computer formation whose march, advance or attack has reached its point with nothing there
// to fight holds where it stands: left as it was, it would attack its own ground, its men's
// spirit draining day after day. It stands where its planner sent it, so the planner's task,
// target and memory of it stay true (its turn looks again at where it stands); forgotten, the
// task would send it back to its parent and out again. A player's order stays as given, and a
// retreat stays a retreat.
void completeArrivedMove(const Hour& hour, Formation* f) {
    const OrderRecord& order = f->currentOrder;
    if (!isComputerSide(f->side()) || order.transport != TransportRoad || order.category() != 0 || f->isSeparated())
        return;
    if (somethingToFight(hour.world, f)) return;
    f->setOwnCurrentOrder(OrderHold, f->position);
}

// A formation that has reached a point on ground nobody can cross (a retreat's, or a hold where
// it stood on the water; a command's first brigade stands on its point) would stand there for
// good: its transport choice is made only on the march, toward a point it has reached. It goes
// on to the nearest ground.
void goAshore(const Hour& hour, Formation* f) {
    const OrderRecord& order = f->currentOrder;
    if (order.transport == TransportRoad && hour.world.isImpassable(order.point))
        f->currentOrder.point = hour.world.nearestGround(order.point);
}

// A place's garrison at rest stays in it unless it boards or its goal lies away from the place
// (as when its goal is set). Walked out at every arrival and let in again by its own brigades'
// contact, it stood outside while the side whose tree comes first met its place: that side read
// the town as empty, the other side found it held. A besieger, a formation halted at a place
// and one in a place whose garrison is another go out as before.
bool holdsPlaceAtRest(const Formation* f) {
    return f->attachment == AttachedGarrison && f->place->garrison == f && f->currentOrder.transport == TransportRoad &&
           campaignDistance(f->place->position, f->waypoint) < cityEntryDistance;
}

// A follower strays when it is out of its command's reach and of its own place's: one at or near
// the place the line gives it is with its command. Four or more abreast, a line's wings lie out
// of a division's reach of the headquarters at their mean: marked away, a wing walked back to the
// headquarters, was taken in again, went out to its place and was marked away again, every few
// hours for the rest of the war.
bool strayed(const Formation* f, int32_t fromParent) {
    return strayedFromParent(fromParent, f->parent->level) &&
           strayedFromParent(campaignDistance(f->position, f->waypoint), f->parent->level);
}

void keepCohesion(const Hour& hour, Formation* f) {
    if (Formation* parent = f->parent) {
        const int32_t d = campaignDistance(f->position, parent->position);
        if (f->isIndependent() && f->isSeparated()) {
            if (rejoinsParent(d, parent->level)) {
                f->setOwnOrders(false);
                f->setIndependent(false);
                f->flags &= uint8_t(~FormationSeparated);
            }
        } else if (!f->isIndependent() && !f->isSeparated() && strayed(f, d)) {
            f->setIndependent(true);
            f->flags |= FormationSeparated;
        }
    }
    if (!f->isIndependent() || f->movementState != MovementAtRest) return;
    if (f->place && !holdsPlaceAtRest(f)) attachToPlace(f->place, f, AttachedNone);
    completeArrivedMove(hour, f);
    goAshore(hour, f);
    const OrderRecord& order = f->currentOrder;
    if (order.transport == TransportRail) {
        if (!hour.world.railNetwork.planMove(hour.world, f, uint16_t(order.originPlace), uint16_t(order.destinationPlace)))
            hour.reportStuck(f);
    } else if (order.transport == TransportWater &&
             !hour.world.waterNetwork.planMove(hour.world, f, uint16_t(order.originPlace),
                                               uint16_t(order.destinationPlace), hour.now))
        dropWaterLeg(hour, f);
}

// An independent formation marked as waiting for or aboard a transport that no train, rail
// request or boat holds: it took an order of its own while its command was carried, and the
// command has landed without it. It would wait for ever; it goes on on foot instead.
bool strandedAboard(const CampaignWorld& world, const Formation* f) {
    if (!carried(f) || !f->isIndependent()) return false;
    const RailNetwork& rail = world.railNetwork;
    auto holds = [f](const std::vector<Formation*>& units) {
        return std::find(units.begin(), units.end(), f) != units.end();
    };
    for (const auto& t : rail.trains)
        if (holds(t->units)) return false;
    for (const auto& r : rail.requests)
        if (holds(r->units)) return false;
    for (const auto& t : world.waterNetwork.transports)
        if (t->unit == f) return false;
    return true;
}

void moveFormation(const Hour& hour, Formation* f, SiblingGroup& group) {
    takeOrders(hour, f);
    if (!isEngaged(f) && strandedAboard(hour.world, f)) {
        f->setMovementStateDown(MovementUnderWay);
        hour.reportStuck(f);
    }
    if (isEngaged(f) || carried(f)) return;
    if (!placeAndMarch(hour, f, group)) return;
    keepCohesion(hour, f);
}

// --- headquarters --------------------------------------------------------------------------------

// Whether a following child stands on ground nobody can cross (aboard, or crawling ashore).
bool followersOnImpassable(const CampaignWorld& world, const Formation* hq) {
    for (const Formation* c = hq->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent() && world.isImpassable(c->position)) return true;
    return false;
}

// To the mean position of the following children (summed in 64 bits, so a large command far
// out on the map cannot wrap), else to the first child. A command holding a place as its
// garrison stands on it: its brigades drawn up about the place do not take it off (it stood
// there while its garrison was walked out and let in again every morning; off it, the computer
// read it as gone from the place it was sent to and called it back to its army).
void moveHeadquarters(const Hour& hour, Formation* hq) {
    if (hq->attachment == AttachedGarrison && hq->place && hq->place->garrison == hq) return;
    int64_t x = 0, y = 0, n = 0;
    for (const Formation* c = hq->firstChild; c; c = c->nextSibling)
        if (!c->isIndependent()) {
            x += c->position.x;
            y += c->position.y;
            ++n;
        }
    MapPoint goal = n ? MapPoint{int32_t(x / n), int32_t(y / n)} : hq->firstChild->position;
    // Its brigades ashore on both banks of a river or a sound, their mean lies on the water: the
    // command stood there for good, on the water for a player's eyes and, as a formation of its
    // own, beyond the transport choice that takes formations off it. It stands on the nearest
    // ground instead.
    if (n && hour.world.isImpassable(goal) && !followersOnImpassable(hour.world, hq))
        goal = hour.world.nearestGround(goal);
    // On ground nobody can cross it still crawls as a brigade does: stopped there, its brigades
    // (those advancing beside it first) would stay with it for good.
    const int32_t speed = std::max(hour.world.terrainSpeed(baseMarchSpeed, hq->position), minimumBrigadeSpeed);
    // Without troops of its own there is nobody to carry: it waits for its first child.
    if (strandedOnFoot(hour, hq) && !hq->isCommandWithoutTroops()) chooseTransport(hour, hq);
    stepTowards(hq->position, goal, uint32_t(speed), hour.dt);
}

// --- the walk ------------------------------------------------------------------------------------

struct WalkEntry {
    Formation* formation = nullptr;
    SiblingGroup group;
};

// Depth first over every side tree, parents before children, siblings in order; a parent
// moves as a headquarters when the walk climbs back out of its children.
void walkOrderOfBattle(const Hour& hour) {
    std::array<WalkEntry, MovementStackDepth> stack;
    int depth = 0;
    SiblingGroup group;
    Formation* f = hour.world.sides.first;
    while (f) {
        if (f->level != LevelSide) moveFormation(hour, f, group);
        if (f->level < LevelBrigade && f->firstChild) {
            if (depth == MovementStackDepth) throw Error::format("Stack Full");
            stack[size_t(depth++)] = {f, group};
            group = SiblingGroup();
            if (!f->firstChild->isIndependent()) group.flags = PlacementColumn;
            f = f->firstChild;
            continue;
        }
        while (!f->nextSibling && depth > 0) {
            const WalkEntry& entry = stack[size_t(--depth)];
            f = entry.formation;
            group = entry.group;
            if (f->level != LevelSide && f->firstChild && !isEngaged(f)) moveHeadquarters(hour, f);
        }
        f = f->nextSibling;
    }
}

// --- contact -------------------------------------------------------------------------------------

template <class Visit>
void forEachBrigadeBelow(Formation* f, Visit& visit) {
    for (Formation* c = f->firstChild; c; c = c->nextSibling) {
        if (c->level == LevelBrigade)
            visit(static_cast<Brigade*>(c));
        else if (c->level < LevelBrigade)
            forEachBrigadeBelow(c, visit);
    }
}

// Brigades neither engaged nor halted, in tree order, judged as each one's turn comes.
template <class Contact>
void forEachFreeBrigade(const Hour& hour, Contact contact) {
    auto visit = [&](Brigade* b) {
        if (!isEngaged(b) && !(b->state & BrigadeHaltedFromExhaustion)) contact(b);
    };
    for (Formation* root = hour.world.sides.first; root; root = root->nextSibling) forEachBrigadeBelow(root, visit);
}

void contactPasses(const Hour& hour) {
    std::unique_ptr<ContactScope>& kept = hour.world.contactScope;
    if (!kept) kept = std::make_unique<ContactScope>();
    ContactScope& scope = *kept;
    scope.refile(hour.world);
    // Meeting the enemy changes no tree, so the scope's lists stand for the walk here; the
    // places can (a garrison beaten, regiments lost), so that pass walks the tree itself.
    for (Formation* root = hour.world.sides.first; root; root = root->nextSibling)
        for (Formation* f : scope.brigadesOf(static_cast<const SideRoot*>(root))) {
            Brigade* b = static_cast<Brigade*>(f);
            if (!isEngaged(b) && !(b->state & BrigadeHaltedFromExhaustion))
                unitContact(hour.world, hour.war, b, hour.now, scope);
        }
    forEachFreeBrigade(hour, [&](Brigade* b) { cityContact(hour.world, hour.war, b, hour.now, scope); });
}

} // namespace

MapPoint goalOnFoot(const Formation& f) {
    return f.isSeparated() && f.parent ? f.parent->position : f.currentOrder.point;
}

void Hour::reportStuck(Formation* formation) const {
    if (war) war->reportStuckUnit(formation);
}

void moveOneHour(CampaignWorld& world, CampaignWar* war, const GameTime& now, uint32_t dt) {
    const Hour hour{world, war, now, dt};
    world.railNetwork.advance(world, now);
    world.waterNetwork.advance(world, now);
    walkOrderOfBattle(hour);
    contactPasses(hour);
    world.sides.pruneEmptyFormations();
}
