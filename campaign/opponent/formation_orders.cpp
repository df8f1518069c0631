// The orders the opponent gives its formations: how a force is sent (by water on long
// marches), how yesterday's tasks are reviewed, how each phase's force moves, how garrisons
// are left and how a threatened garrison reacts. They are the player's own orders, given with
// Formation::giveOrder; the hourly movement carries them out.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

#include "campaign/army/strength_summary.h"
#include "campaign/movement/transport_choice.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/opponent/opponent_reaches.h"
#include "campaign/opponent/personalities.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/rules/combat_strength.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"

namespace {

constexpr uint16_t WaterLegReach = 90;   // a march this long looks for ships
constexpr uint16_t PortReach = 20;       // and takes them when ports lie this close to both ends
constexpr uint16_t OffensiveReach = 90;
constexpr uint16_t PortMask = PlaceShipyard | PlacePort;
constexpr int NoReturnDays = 10;         // a formation is not sent back where it came from sooner

// Order types by a commander's result h: 5 or more, 3 or 4, below 3.
constexpr OrderType LadderA[3] = {OrderMarch, OrderAdvance, OrderHold};
constexpr OrderType LadderB[3] = {OrderAttack, OrderMarch, OrderAdvance};
constexpr OrderType LadderC[3] = {OrderAdvance, OrderDefend, OrderHold};
OrderType onLadder(const OrderType (&ladder)[3], uint8_t h) { return ladder[h >= 5 ? 0 : h >= 3 ? 1 : 2]; }

// The order types from the boldest to the most careful, then 9 and two 0s: a supply shortage
// steps a march down the ladder, never past its last rung.
constexpr int8_t FallBack[] = {2, 0, 1, 4, 5, 3, 6, 7, 8, 9, 0, 0};
constexpr std::ptrdiff_t FallBackLastRung = std::size(FallBack) - 1;
constexpr std::ptrdiff_t RungOfOtherTypes = 9;

// The rung of an order type: its place on the ladder, or 9.
std::ptrdiff_t rungOf(int8_t type) {
    const int8_t* at = std::find(std::begin(FallBack), std::end(FallBack), type);
    return at == std::end(FallBack) ? RungOfOtherTypes : at - FallBack;
}

// -1, 0 or 1 as a roll of 0 to 99 falls below, on or above the commander's third rating; a
// formation without a commander counts as a roll above it.
int ratingRoll(const General* c) {
    if (!c) return 1;
    const int r = int(sharedDraw() % 100);
    return r < c->ratings[2] ? -1 : r == c->ratings[2] ? 0 : 1;
}
OrderType attackType(const Formation* f) {
    const int r = ratingRoll(f->commander.get());
    return r < 0 ? OrderAttack : r == 0 ? OrderMarch : OrderAdvance;
}
OrderType holdType(const General* rater) { return ratingRoll(rater) < 0 ? OrderDefend : OrderHold; }
OrderType retreatType(const Formation* f) {
    const int r = ratingRoll(f->commander.get());
    return r < 0 ? OrderWithdrawShort : r == 0 ? OrderWithdrawMedium : OrderWithdrawLong;
}

// An order on foot, without the ordered mark.
void orderDirectly(Formation* f, OrderType type, MapPoint point) {
    OrderRecord order;
    order.set(type, TransportRoad, point);
    f->giveOrder(order);
}

void setTask(Formation* f, uint8_t task) {
    if (AiUnitState* s = aiOf(f)) s->task = task;
}
void setFlags(Formation* f, uint8_t flags, bool on) {
    if (AiUnitState* s = aiOf(f)) s->flags = on ? uint8_t(s->flags | flags) : uint8_t(s->flags & ~flags);
}

StrengthSummary summaryOf(const Formation* f) {
    StrengthSummary s;
    s.setFilter(1, 0);
    f->strengthSummary(s);
    return s;
}

// The supply the opponent reads: a formation without men of its own (every subordinate
// detached) counts as supplied, or it would be held on the defend task for good.
uint8_t supplyOf(const StrengthSummary& s) { return s.men == 0 ? 255 : s.supply; }
// What the review sends for supply or holds to gather its men.
bool shortOrStraggling(const StrengthSummary& s) { return supplyOf(s) < 80 || s.absent > s.men / 10; }

// A place the formation is still on its way to, or stands at (besieging it or halted at it): at
// rest anywhere else (short of it, or beside it with another place there taking it in) or unable
// to march at all (a command whose troops have all gone their own ways), the formation will not
// take it, and the task about it is given up.
bool withinReach(const Formation* f, const Facility& target) {
    if (f->isCommandWithoutTroops()) return false;
    return f->movementState != MovementAtRest || f->place == &target;
}

// Marching to the place it was sent to defend, not there yet.
bool onItsWay(const Formation* f, const Facility& place) {
    return f->movementState != MovementAtRest && f->destinationOrder.point == place.position;
}

Formation* firstBrigadeBelow(Formation* f) {
    while (f && f->level < LevelBrigade && f->firstChild) f = f->firstChild;
    return f && f->level == LevelBrigade ? f : nullptr;
}
Formation* firstDivisionBelow(Formation* f) {
    while (f && f->level < LevelDivision && f->firstChild) f = f->firstChild;
    return f && f->level == LevelDivision ? f : nullptr;
}
// From f up, the first formation with a next sibling, or the army.
Formation* upToSiblingOrArmy(Formation* f) {
    while (f && !f->nextSibling && f->level > LevelArmy && f->parent) f = f->parent;
    return f;
}

// A hold where the formation stands, its type rolled against the rater.
void holdAsGarrison(Formation* f, bool posted, const General* rater) {
    orderDirectly(f, holdType(rater), f->position);
    setTask(f, AiTaskGarrison);
    if (posted) setFlags(f, AiPosted, true);
}

// Works worth four times the group or more: the assault's odds class is then 0, whose every
// column holds the place, whoever has heavy guns. The group is weighed as the go-in sends it, at
// a march: weighed under its last order, a worn army fallen back from the works was out of reach
// to the seize at night and within reach to the go-in the next morning, and was sent away and
// back in by turns.
bool worksOutOfReach(const Formation& group, const Facility& place) {
    const int64_t works = fortificationValue(&place);
    const int64_t value = valueUnderOrder(&group, OrderMarch);
    return works > 0 && works >= 4 * std::max<int64_t>(value, 0);
}

// The named place of the side that a point lies at, as contact finds it.
Facility* placeOfSideAt(const CampaignWorld& world, uint8_t side, MapPoint point) {
    for (const auto& p : world.places)
        if (p && p->hasName() && p->owner() == side && campaignDistance(p->position, point) < cityEntryDistance)
            return p.get();
    return nullptr;
}

} // namespace

void giveComputerOrder(Formation* f, const OrderRecord& order) {
    if (f->hasOwnOrders())
        f->giveOwnOrder(order);
    else
        f->giveOrder(order);
}

bool ComputerOpponent::sendFormation(Formation* f, OrderType type, MapPoint point) {
    // What the review ordered as it ended a task stands for the night.
    if (!f || heldToday(f)) return false;
    AiUnitState* memory = aiOf(f);
    if (f->place) setAttachment(f, nullptr, 0, true);
    OrderRecord order;
    order.set(type, TransportRoad, point);
    // On its way there by train or boat already (a journey it chose where its road gave out):
    // sent on foot again, it would turn back to the road and choose the journey anew, night
    // after night, never aboard.
    const OrderRecord* journey = (f->flags & FormationPendingDispatch) ? &f->destinationOrder : &f->currentOrder;
    if (journey->transport == TransportRoad) journey = &f->currentOrder;
    if (journey->transport != TransportRoad && journey->point == point) {
        order.transport = journey->transport;
        order.originPlace = journey->originPlace;
        order.destinationPlace = journey->destinationPlace;
    } else if (const WaterLeg leg = waterLeg(f->position, point); leg.to) {
        order.transport = TransportWater;
        order.originPlace = int16_t(world->places.indexOf(leg.from));
        order.destinationPlace = int16_t(world->places.indexOf(leg.to));
    }
    giveComputerOrder(f, order);
    setFlags(f, AiOrdered, true);
    if (memory && turnClock && !(memory->sent && point == memory->sentTo)) {
        memory->sentBefore = memory->sentTo;
        memory->sentBeforeDay = memory->sentToDay;
        memory->sentTo = point;
        memory->sentToDay = turnClock->day;
        memory->sent = uint8_t(memory->sent < 2 ? memory->sent + 1 : 2);
    }
    return true;
}

ComputerOpponent::WaterLeg ComputerOpponent::waterLeg(MapPoint from, MapPoint point) const {
    if (withinSteps(campaignDistance(from, point), WaterLegReach)) return {};
    Facility* s1 = nearestPlaceWithFlags(0, from, PortMask);
    Facility* s2 = nearestPlaceWithFlags(ownSide, point, PortMask);
    // The ships must carry the march: boarding in water the enemy holds, it would be landed
    // again at once where it boarded, and sent so again night after night.
    if (s1 && s2 && s1 != s2 && withinSteps(campaignDistance(s1->position, from), PortReach) &&
        withinSteps(campaignDistance(s2->position, point), PortReach) &&
        waterCarries(*world, ownSide, uint16_t(world->places.indexOf(s1)), uint16_t(world->places.indexOf(s2))))
        return {s1, s2};
    return {};
}

bool ComputerOpponent::reaches(MapPoint from, const Facility& place) const { return reaches(from, place.position); }

bool ComputerOpponent::reachesOnFoot(MapPoint from, const Facility& place) const {
    return reachesOnFoot(from, place.position);
}

bool ComputerOpponent::reaches(MapPoint from, MapPoint to) const {
    const std::array<int32_t, 4> key{from.x, from.y, to.x, to.y};
    if (inTurn_)
        if (const auto known = reachedInTurn_.find(key); known != reachedInTurn_.end()) return known->second;
    if (const WaterLeg leg = waterLeg(from, to); leg.to) from = leg.to->position;
    const bool reached = reachesOnFoot(from, to);
    if (inTurn_) reachedInTurn_.emplace(key, reached);
    return reached;
}

bool ComputerOpponent::reachesOnFoot(MapPoint from, MapPoint to) const {
    const std::array<int32_t, 4> key{from.x, from.y, to.x, to.y};
    if (inTurn_)
        if (const auto known = walkedInTurn_.find(key); known != walkedInTurn_.end()) return known->second;
    const bool reached = walkReaches(from, to);
    if (inTurn_) walkedInTurn_.emplace(key, reached);
    return reached;
}

bool ComputerOpponent::walkReaches(MapPoint from, MapPoint to) const {
    // Along the march's straight line, a quarter of a cell at a time, to where it first meets
    // ground nobody can cross: there its brigades ask for a boat or a train.
    const int64_t length = campaignDistance(from, to);
    constexpr int64_t Stride = TerrainCellSize / 4;
    for (int64_t walked = 0;; walked += Stride) {
        const bool last = walked >= length;
        const MapPoint at = last ? to
                                 : MapPoint{int32_t(from.x + (int64_t(to.x) - from.x) * walked / length),
                                            int32_t(from.y + (int64_t(to.y) - from.y) * walked / length)};
        if (world->isImpassable(at)) return !strandedJourney(*world, ownSide, LevelBrigade, at, to).stops;
        if (last) return true;
    }
}

bool ComputerOpponent::sendBack(Formation* f) {
    const MapPoint command = f->parent->position;
    // A formation following its command is with it already.
    if (!f->isIndependent() || reachesOnFoot(f->position, command)) {
        f->rejoinParent();
        return true;
    }
    // Sent back across water its walk cannot cross, it walked into the sea toward its command and
    // back ashore for the rest of the war, with no orders of its own for any search to find. The
    // ships take it where they carry it toward its command; where they do not, it stays a
    // detachment with its own orders.
    const WaterLeg leg = waterLeg(f->position, command);
    if (!leg.to || !reachesOnFoot(leg.to->position, command)) return false;
    f->rejoinParent();
    f->currentOrder.set(OrderMarch, TransportWater, command);
    f->currentOrder.originPlace = int16_t(world->places.indexOf(leg.from));
    f->currentOrder.destinationPlace = int16_t(world->places.indexOf(leg.to));
    return true;
}

Facility* ComputerOpponent::nearestCityReached(Formation* f, uint16_t typeFlags) {
    Facility* found = nullptr;
    bool marked = false;
    while (Facility* c = nearestCityOf(ownSide, f, UnlimitedSteps)) {
        if ((c->typeFlags & typeFlags) == typeFlags && reachesOnFoot(f->position, *c)) {
            found = c;
            break;
        }
        c->ownerByte |= PlaceConsidered;
        marked = true;
    }
    if (marked) clearPlaceMarks(true);
    return found;
}

bool ComputerOpponent::sendsBack(const Formation* f, MapPoint point) const {
    const AiUnitState* memory = aiOf(f);
    return memory && turnClock && memory->sent == 2 && point == memory->sentBefore && !(point == memory->sentTo) &&
           turnClock->day - memory->sentBeforeDay <= NoReturnDays;
}

void ComputerOpponent::heldOffAtPlace(Formation* group, const Encounter& battle) {
    AiUnitState* memory = aiOf(group);
    if (!memory || !world || !group->isIndependent() || group->side() != ownSide) return;
    const uint8_t enemySide = uint8_t(ownSide ^ 3);
    Facility* place = nullptr;
    for (const EncounterParticipant* p = battle.firstParticipant.get(); p && !place; p = p->next.get()) {
        const Formation* g = p->formation ? p->formation->independentAncestor() : nullptr;
        if (g && g->side() == enemySide && g->attachment == AttachedGarrison && g->place && g->place->owner() == enemySide)
            place = g->place;
    }
    if (!place) place = placeOfSideAt(*world, enemySide, battle.point);
    if (!place) return;
    memory->beatenAt = world->places.indexOf(place);
    memory->beatenDay = uint16_t(battle.when.day);
}

bool ComputerOpponent::repulsedFrom(const Formation* f, const Facility* place) const {
    // An empty place is free to take, and a siege goes on by its own rules.
    if (!place || !world || !turnClock || place->owner() == ownSide) return false;
    const Formation* g = f ? f->independentAncestor() : nullptr;
    if (!place->garrison) {
        // But not works that held the group off and that no assault of its own can carry: sent
        // back at them every second night, an army stormed an empty fort a hundred times.
        if (!g || !worksOutOfReach(*g, *place)) return false;
    } else if (g && g->attachment == AttachedBesieging && g->place == place) {
        return false;
    }
    const uint16_t id = world->places.indexOf(place);
    for (; f && f->level >= LevelArmy; f = f->parent)
        if (const AiUnitState* s = aiOf(f); s && s->beatenAt == id) {
            const int age = int(turnClock->day) - int(s->beatenDay);
            if (age >= 0 && age < RepulseDays) return true;
        }
    return false;
}

Facility* ComputerOpponent::placeHeldBy(const Formation* enemy) const {
    if (!enemy || !world) return nullptr;
    const Formation* g = enemy->independentAncestor();
    if (g && g->attachment == AttachedGarrison && g->place && g->place->owner() == enemy->side()) return g->place;
    return placeOfSideAt(*world, enemy->side(), enemy->position);
}

bool ComputerOpponent::goInWhereStopped(Formation* f) {
    AiUnitState* memory = aiOf(f);
    if (!memory || !f->hasOwnOrders() || !f->isIndependent()) return false;
    const uint8_t enemySide = uint8_t(ownSide ^ 3);
    // Halted at an enemy place it goes in whether or not the computer remembers sending it: a
    // battle's release forgets that, and the order it had taken up again kept it halted there.
    const bool haltedAtEnemyPlace = f->attachment == AttachedHalted && f->place && f->place->owner() == enemySide;
    if (!memory->sent && !haltedAtEnemyPlace) return false;
    Facility* place = memory->sent ? placeOfSideAt(*world, enemySide, memory->sentTo) : nullptr;
    const bool haltedThere = place && f->attachment == AttachedHalted && f->place == place;
    // Let in on its way as the garrison of a place of its own, it would stand there for good: its
    // seize goes on while the place it was sent to is foreign, and nothing sends it on. Short of
    // supply or with a tenth of its men away it stands there as the review has it: sent on, it
    // was sent back for supply the next night and on again the night after, arriving nowhere.
    const bool letInOnItsWay = place && memory->target == place && f->attachment == AttachedGarrison && f->place &&
                               f->place->owner() == ownSide && !shortOrStraggling(summaryOf(f));
    if (!haltedThere && !letInOnItsWay && (!place || campaignDistance(f->position, place->position) >= cityEntryDistance)) {
        // Stopped on its way at another enemy place: halted at it, or held beside its garrison.
        if (haltedAtEnemyPlace) {
            place = f->place;
        } else {
            place = placeOfSideAt(*world, enemySide, f->position);
            if (!place || !place->garrison) return false;
        }
    }
    // Held off there lately, it is not sent in again: it fought the same battle every week.
    if (repulsedFrom(f, place)) {
        // Halted at works nobody holds and it cannot carry, it draws off as a force that cannot
        // win: left halted there, it was held to gather its men beside them night after night.
        if (haltedAtEnemyPlace && f->place == place && !place->garrison) withdrawToRefuge(f, AiTaskNone);
        return false;
    }
    // Stopped there, it cannot hold to gather its stragglers: contact stops it again every hour.
    // Sent in, it stands so for the night: sent the same night to defend a town of its own
    // beside the place, it was stopped at the place again every morning.
    holdToday(f, false);
    if (!sendFormation(f, OrderMarch, place->position)) return false;
    holdToday(f, true);
    memory->task = AiTaskSeize;
    memory->target = place;
    return true;
}

void ComputerOpponent::reviewFormation(Formation* f) {
    AiUnitState* s = aiOf(f);
    if (!s) return;
    bool arrived = false;
    if (s->target && f->position == s->target->position) {
        s->flags |= AiAtTarget;
        arrived = true;
    } else {
        s->flags &= uint8_t(~AiAtTarget);
    }
    if (!arrived && f->hasOwnOrders() && f->destinationOrder.transport == TransportRoad) {
        const uint8_t supply = supplyOf(summaryOf(f));
        if (supply <= 85) {
            const std::ptrdiff_t i = rungOf(f->destinationOrder.type);
            const uint8_t h = topCommanderDecision(f);
            int steps = 0;
            if (supply > 50) steps = h >= 5 ? 0 : h >= 3 ? 1 : 2;
            else steps = h >= 5 ? 1 : h >= 3 ? 2 : 3;
            if (steps) {
                const int8_t t = FallBack[std::min(i + steps, FallBackLastRung)];
                Formation* group = f->independentAncestor();
                if (t < OrderWithdrawShort) {
                    orderDirectly(group, OrderType(t), f->destinationOrder.point);
                    s->task = AiTaskDefend;
                } else if (Facility* refuge = nearestCityReached(f, PlaceDepot)) {
                    orderDirectly(group, OrderWithdrawShort, refuge->position);
                    setTask(group, AiTaskDefend);
                    if (AiUnitState* g = aiOf(group)) g->target = refuge;
                }
            }
        }
    }
    if (f->hasOwnOrders()) {
        const StrengthSummary sum = summaryOf(f);
        const uint8_t supply = supplyOf(sum);
        const uint8_t enemySide = uint8_t(ownSide ^ 3);
        bool goesOn = false;
        bool reviewOrdered = false;
        // What the review orders here stands for the day, but not where contact halted the group
        // on an enemy place (the place would wait untaken) nor on a journey by boat or train (the
        // journey would be given up).
        const OrderRecord& way = (f->flags & FormationPendingDispatch) ? f->destinationOrder : f->currentOrder;
        const bool stands = f->attachment != AttachedHalted && way.transport == TransportRoad;
        // A battle's fall-back not yet taken up, at an enemy place its garrison holds.
        const Facility* beatenAt = way.category() == 2 && way.transport == TransportRoad
                                       ? placeOfSideAt(*world, enemySide, f->position)
                                       : nullptr;
        const bool beatenByGarrison = beatenAt && beatenAt->garrison;
        // Crossing ground nobody can cross on foot, it cannot gather its men where it stands: a
        // hold there goes on to the nearest ground, which may be the shore it set out from, the
        // day's march undone; sent again from there, it came back to that shore night after night.
        const bool crossing = f->movementState == MovementUnderWay && way.category() == 0 &&
                              way.transport == TransportRoad && !(world->nearestGround(f->position) == f->position);
        if (supply < 80 && s->task != AiTaskDefend) {
            if (Facility* c = nearestCityReached(f, 0)) {
                // On its way there by train or boat already, the journey goes on and stands for the
                // day: ordered there on foot, it was sent off again the same night, and so every other.
                const bool journeyThere = way.transport != TransportRoad && way.point == c->position;
                if (!journeyThere) orderDirectly(f, OrderAdvance, c->position);
                reviewOrdered = true;
                // Standing there already, it gains no supply by staying: held, it stood for good.
                if ((stands || journeyThere) && campaignDistance(c->position, f->position) >= cityEntryDistance)
                    holdToday(f, true);
            }
        } else if (sum.absent > sum.men / 10 && beatenByGarrison) {
            // Beaten by an enemy place's garrison, it falls back before it gathers its men: held
            // where it was beaten, beside the garrison, its next march out was stopped by the
            // garrison's brigades within the hour and sent in again, the same battle every week.
            holdToday(f, true);
            goesOn = true;
        } else if (sum.absent > sum.men / 10 && !crossing &&
                   !(s->task == AiTaskDefend && s->target && !arrived && onItsWay(f, *s->target) && sum.absent <= sum.men / 5)) {
            // A defence on its way goes on with up to a fifth of its men away, as the defence has
            // it: held at a tenth, a day's march never brought it to a place two days off; it went
            // back to its command and was sent again the next night.
            orderDirectly(f, OrderHold, f->position);
            reviewOrdered = true;
            if (stands) holdToday(f, true);
            // A defence come to its place gathers its men there and goes on: ended, it was sent
            // back to its command that night with its men still away, leaving the place bare,
            // and sent to it again the next.
            if (s->task == AiTaskDefend && arrived) {
                s->target->ownerByte |= PlaceDefended;
                goesOn = true;
            }
        } else {
            switch (s->task) {
            case AiTaskDefend: {
                // A standoff: come to its place a season ago, every enemy near it at rest at its
                // order's point as long. Kept on the defence, short of supply or beside that
                // enemy, the group stood there for the rest of the war; let go, the first phase
                // reads no threat from the enemy and the group is free for the other tasks.
                const bool standoff =
                    arrived && turnClock && int(turnClock->day) - int(s->sentToDay) >= int(StandoffDays) &&
                    nearestFormation(enemySide, s->target->position, BusyReach) &&
                    !nearestFormation(enemySide, s->target->position, BusyReach,
                                      [this](const Formation* e) { return stillFor(e, StandoffDays); });
                if (standoff) break;
                if (supply < 100) {
                    goesOn = true;
                } else if (sum.absent > sum.men / 5) {
                    orderDirectly(f, OrderHold, f->position);
                    goesOn = true;
                } else if (s->target && onItsWay(f, *s->target)) {
                    // The gathering that sent it marked the enemy it answers, and the search
                    // below passes a marked enemy over: asked on the way, it turned back.
                    s->target->ownerByte |= PlaceDefended;
                    goesOn = true;
                } else if (s->target &&
                           // Come to its place as its garrison, it still answers the enemy its own
                           // sending marked engaged, for a month: the search passes that enemy over,
                           // so the defence ended the night its men were back, the group went off on
                           // a seize, the mark lapsed with the place bare, and it was sent back.
                           (nearestFormation(enemySide, s->target->position, BusyReach) ||
                            (arrived && f->attachment == AttachedGarrison && turnClock &&
                             int(turnClock->day) - int(s->sentToDay) < RepulseDays &&
                             anyFormationNear(enemySide, s->target->position, BusyReach)))) {
                    Formation* e = nearestFormation(enemySide, f->position, BusyReach);
                    if (!e || oddsDecision(f->commander.get(), int32_t(combatValue(f)), int32_t(combatValue(e)),
                                           randomByte(), 0) != DecideWithdraw) {
                        s->target->ownerByte |= PlaceDefended;
                        goesOn = true;
                    }
                }
                break;
            }
            case AiTaskSeize:
                goesOn = s->target && s->target->owner() != ownSide && !nearestFormation(enemySide, f->position, BusyReach) &&
                         withinReach(f, *s->target);
                if (goesOn) s->target->ownerByte |= PlaceTargeted;
                break;
            case AiTaskEngage:
                goesOn = nearestFormation(enemySide, f->destinationOrder.point, BusyReach) &&
                         !nearestFormation(enemySide, f->position, BusyReach);
                break;
            case AiTaskGarrison:
                goesOn = s->target && !(s->flags & AiPosted);
                break;
            case AiTaskOffensive:
                goesOn = s->target && withinReach(f, *s->target) &&
                         (s->target->owner() != ownSide ||
                          nearestFormation(enemySide, f->destinationOrder.point, OffensiveReach));
                break;
            default:
                break;
            }
        }
        if (!goesOn) {
            // Told as its task ends to gather its men or to go to its supply, a detachment keeps
            // that order: sent back to its command at once, it left it undone and walked away
            // from where it had been sent, to be sent there again. Told so again with no task
            // left, it goes back as before (its men may never come).
            const bool keepsReviewOrder = reviewOrdered && s->task != AiTaskNone;
            s->flags &= uint8_t(~AiOrdered);
            s->task = AiTaskNone;
            // Stopped by contact at an enemy place, it goes in rather than back to its command:
            // sent back, it takes up its command's order, which may lead it there to stop again.
            if (!(s->flags & AiAtTarget) && f->level > LevelArmy && !goInWhereStopped(f) && !keepsReviewOrder)
                sendBack(f);
        }
    }
    if (f->level < LevelBrigade)
        for (Formation* c = f->firstChild; c; c = c->nextSibling) reviewFormation(c);
}

void ComputerOpponent::sendByCode(uint8_t code, MapPoint point, Formation* f, Facility* place, Formation* enemy) {
    if (!f) return;
    const PersonalityTraits& traits = personalityTraits(personality);
    switch (code) {
    case AiTaskDefend: {
        if (!f->commander) return;
        const uint8_t d = leaderDecision(f->commander.get());
        const bool bold = d == (traits.reversedDefence ? DecideWithdraw : DecideAttack);
        // The commander's result is drawn only for a ladder that is read.
        if (d != DecideHold && !bold) return;
        const OrderType type = onLadder(bold ? LadderB : LadderA, topCommanderDecision(f));
        // A defence is turned back only on the march to the last one.
        const bool midway = f->movementState == MovementUnderWay && aiOf(f) &&
                            f->destinationOrder.point == aiOf(f)->sentTo;
        if ((midway && sendsBack(f, point)) || !sendFormation(f, type, point)) return;
        setTask(f, AiTaskDefend);
        if (AiUnitState* s = aiOf(f)) s->target = place;
        return;
    }
    case AiTaskSeize: {
        std::optional<OrderType> type;
        if (traits.commanderSeizes) {
            const uint8_t h = topCommanderDecision(f);
            if (h >= 3) type = h > 4 ? OrderMarch : OrderAdvance;
        } else {
            const uint8_t d = leaderDecision(f->commander.get());
            if (d != DecideWithdraw) type = onLadder(d == DecideAttack ? LadderB : LadderA, topCommanderDecision(f));
        }
        if (!type || sendsBack(f, point) || !sendFormation(f, *type, point)) return;
        setTask(f, AiTaskSeize);
        return;
    }
    case AiTaskEngage: {
        const uint8_t d = leaderDecision(f->commander.get());
        const uint8_t h = topCommanderDecision(f);
        if (!sendFormation(f, onLadder(d == DecideAttack ? LadderB : d == DecideHold ? LadderA : LadderC, h), point))
            return;
        setTask(f, AiTaskEngage);
        return;
    }
    case AiTaskGarrison:
        if (place) settleGarrison(place, f);
        return;
    case AiTaskOffensive: {
        if (!place) return;
        if (place->garrison && oddsDecision(f->commander.get(), int32_t(combatValue(f)),
                                            int32_t(combatValue(place->garrison)), randomByte(), 0) == DecideHold)
            return;
        const OrderType attack = attackType(f);
        if (!sendsBack(f, place->position)) sendFormation(f, attack, place->position);
        return;
    }
    default:
        (void)enemy;
        return;
    }
}

void ComputerOpponent::settleGarrison(Facility* place, Formation* f) {
    if (!place || !f) return;
    const uint8_t v = place->objectiveValue;
    // Every hold of the rule is rolled against the commander of the formation sent here.
    const General* rater = f->commander.get();
    if (v == 0) {
        if (f->level >= LevelDivision) {
            holdAsGarrison(f, false, rater);
        } else if (Formation* d = firstDivisionBelow(f)) {
            for (Formation* b = d->firstChild; b; b = b->nextSibling) holdAsGarrison(b, false, rater);
        }
        return;
    }
    const uint32_t roll = randomBelow(5);
    uint32_t n = (v + roll + topCommanderDecision(f)) / 3;
    if (n == 0) {
        if (Formation* b = f->level == LevelBrigade ? f : firstBrigadeBelow(f)) holdAsGarrison(b, true, rater);
        return;
    }
    if (f->level >= LevelDivision) {
        if (Formation* g = upToSiblingOrArmy(f)) holdAsGarrison(g, true, rater);
        return;
    }
    if (AiUnitState* s = aiOf(f)) {
        if (s->task > 3) s->task = AiTaskNone;
        s->target = nullptr;
    }
    Formation* d = firstDivisionBelow(f);
    if (!d) return;
    if (!d->nextSibling) {
        d = upToSiblingOrArmy(d);
        n = 1;
    }
    for (; d && n; d = d->nextSibling, --n) holdAsGarrison(d, true, rater);
}

bool ComputerOpponent::attackWith(Facility* place, Formation* f, Formation* enemy) {
    // A command whose troops have all gone their own ways cannot march: the review ends its task
    // the next night, and the offensive took it up again as idle, a new attack every night (the
    // seizure and the engagement likewise pass it over as a responder).
    if (!f || (!place && !enemy) || f->isCommandWithoutTroops()) return false;
    const MapPoint target = enemy ? enemy->position : place->position;
    if (place && place->garrison &&
        oddsDecision(f->commander.get(), int32_t(combatValue(f)), int32_t(combatValue(place->garrison)), randomByte(),
                     0) == DecideHold)
        return false;
    const OrderType attack = attackType(f);
    return !sendsBack(f, target) && sendFormation(f, attack, target);
}

void ComputerOpponent::garrisonStance(Facility* place) {
    Formation* g = place ? place->garrison : nullptr;
    if (!g) return;
    const uint32_t roll = randomBelow(5);
    const uint32_t b = place->objectiveValue + roll + topCommanderDecision(g);
    orderDirectly(g, b > 8 ? OrderEntrench : b > 3 ? OrderDefend : OrderHold, place->position);
    setTask(g, AiTaskGarrison);
}

void ComputerOpponent::holdInPlace(Formation* f) {
    if (f) orderDirectly(f, OrderHold, f->position);
}

namespace {

// The own place within reach of the formation to fall back to: with fortifiedOnly, one no
// stronger than the place it holds. Passed-over candidates are marked considered; their marks
// are cleared again when one is found.
Facility* findRefuge(ComputerOpponent& ai, Formation* f, bool fortifiedOnly, bool holdsTarget) {
    const AiUnitState* s = aiOf(f);
    bool marked = false;
    while (Facility* c = ai.nearestOwnPlace(f)) {
        if (!fortifiedOnly || (holdsTarget && s && s->target && s->target->fortification() >= c->fortification())) {
            if (marked) ai.clearPlaceMarks(true);
            return c;
        }
        c->ownerByte |= PlaceConsidered;
        marked = true;
    }
    return nullptr;
}

} // namespace

void ComputerOpponent::garrisonReaction(Formation* enemy, Formation* g) {
    if (!g || !enemy) return;
    const int r = ratingRoll(g->commander.get());
    if (r < 0) {
        const Facility* held = g->attachment == AttachedGarrison ? g->place : nullptr;
        if (!sendFormation(g, OrderHold, enemy->position)) return;
        if (held) stoodInTurn_[g] = held;
    } else if (r == 0 && nearestRefuge(g->position)) {
        if (!sendFormation(g, OrderMarch, enemy->position)) return;
    } else {
        if (g->hasOwnOrders() && (!g->commander || g->commander->rank() != 1)) {
            if (g->parent && g->level > LevelArmy) sendBack(g);
            return;
        }
        const AiUnitState* s = aiOf(g);
        Facility* refuge = findRefuge(*this, g, s && s->target, s && (s->flags & AiAtTarget));
        if (!refuge || !sendFormation(g, OrderWithdrawShort, refuge->position)) return;
    }
    setTask(g, AiTaskEngage);
}

void ComputerOpponent::withdrawToRefuge(Formation* f, uint8_t task) {
    if (!f) return;
    if (f->level > LevelArmy && f->parent && sendBack(f)) return;
    const AiUnitState* s = aiOf(f);
    const bool fortifiedOnly = s && s->target && (s->flags & (AiAtTarget | AiPosted));
    Facility* refuge = findRefuge(*this, f, fortifiedOnly, true);
    if (!refuge) return;
    if (sendFormation(f, retreatType(f), refuge->position)) setTask(f, task);
}
