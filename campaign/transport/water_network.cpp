/*
 * Moves ships and carried formations over the water network and settles what happens where they
 * meet. ShipMix turns class counts into strength, speed and losses for fleet combat and
 * bombardment. searchWater gives searchRoute the legs a fleet or boat may take, and waterRoute,
 * waterRouteFor and transportHop choose the next node from it. advance runs quarter-hour steps
 * from lastStep: fleetStep for each node's fleets first, then each transport's leg, while
 * dailyUpdate only calls bombardPorts. Nodes own the fleets that left them; transports merely
 * point at their formations.
 */
#include "campaign/transport/water_network.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "campaign/army/formation.h"
#include "campaign/army/strength_summary.h"
#include "campaign/places/facility.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/campaign_war.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/graphics/viewport.h"
#include "shell/options/game_options.h"

namespace {

// Indexed by ship class: weights give fighting strength, values give bombardment worth, and speeds
// divide route costs, with the slowest class present setting the speed.
constexpr uint8_t ShipWeights[ShipClassCount] = {3, 5, 1, 2};
constexpr uint8_t ShipValues[ShipClassCount] = {3, 3, 1, 2};
constexpr uint8_t ShipSpeeds[ShipClassCount] = {15, 5, 10, 5};
constexpr uint32_t WaterStep = 90000;  // a quarter of an hour
constexpr uint32_t CarrySpeed = 20;    // of a search without ships, and of carried formations

// One row of naval combat: the lowest draw of 0-9 that lets the arriving fleet take the node,
// whether the weaker side loses at least one ship, and each side's losses as a percent of its ship
// count.
struct CombatRow {
    uint8_t threshold;
    bool atLeastOne;
    uint8_t strongerLoss;
    uint8_t weakerLoss;
};
// Indexed by the strength ratio, larger over smaller, rounded down and capped at 6. A fleet of
// strength 30 against node ships of 10 uses row 3: the node's ships lose 10 percent, and draws 3
// to 9 take the node.
constexpr CombatRow NavalCombat[7] = {{8, false, 0, 0}, {8, false, 0, 0}, {4, false, 0, 5}, {3, false, 0, 10},
                                      {3, false, 5, 15}, {2, true, 5, 20},  {1, true, 5, 25}};

// 0 the port falls, 1 it is shelled and holds, 2 nothing; by power, then a draw of 0-8.
constexpr uint8_t Bombardment[6][9] = {{2, 2, 2, 2, 1, 1, 1, 1, 1}, {2, 2, 2, 1, 1, 1, 0, 0, 0},
                                       {2, 2, 1, 1, 0, 0, 0, 0, 0}, {2, 1, 1, 0, 0, 0, 0, 0, 0},
                                       {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}};

// Without game options every draw is 0.
uint32_t draw() { return gameOptions ? gameOptions->random1.next() : 0; }

// The same test as for places: owners 1 and 2 are enemies, and 0 is nobody's enemy.
bool enemies(uint8_t a, uint8_t b) { return ((a ^ b) & 3) == 3; }

// Ship classes 0 and 1 never enter water of type 2, classes 2 and 3 never type 1.
bool barred(const ShipMix& ships, uint8_t waterType) {
    if (waterType == 2) return ships.ships[0] || ships.ships[1];
    if (waterType == 1) return ships.ships[2] || ships.ships[3];
    return false;
}

// Hundredths to sail the steps at the speed.
int64_t carryTime(const MapPoint& a, const MapPoint& b) {
    return int64_t(travelSteps(a, b)) * CentisecondsPerHour / CarrySpeed;
}

Facility& waterPlaceOf(const CampaignWorld& world, int32_t id) {
    Facility* place = world.places.at(id);
    if (!place) throw Error::format("Array out of range (id=%d)", int(id));
    return *place;
}

} // namespace

uint32_t ShipMix::strength() const {
    uint32_t sum = 0;
    for (int c = 0; c < ShipClassCount; ++c) sum += uint32_t(ships[c]) * ShipWeights[c];
    return sum;
}

uint8_t ShipMix::slowestSpeed() const {
    // any marks the first class present, whose speed is taken whatever it is; with no ships the
    // starting 15 is returned.
    uint8_t speed = 15;
    bool any = false;
    for (int c = 0; c < ShipClassCount; ++c)
        if (ships[c] && (!any || ShipSpeeds[c] < speed)) {
            speed = ShipSpeeds[c];
            any = true;
        }
    return speed;
}

void ShipMix::randomLosses(uint8_t percent, bool atLeastOne) {
    // Integer percent rounds down: 7 ships at 10 percent give 0, which becomes 1 only with
    // atLeastOne. The loop also stops once the mix is empty.
    uint32_t k = total() * percent / 100;
    if (atLeastOne && k == 0) k = 1;
    for (; k > 0 && total() > 0; --k) {
        int c;
        // Draws again until a class with ships comes up. Without game options the draw stays 0, so
        // the first class that has ships is taken instead.
        do c = int(draw() % ShipClassCount);
        while (!ships[c] && gameOptions);
        if (!ships[c]) c = int(std::find_if(ships, ships + ShipClassCount, [](uint8_t n) { return n; }) - ships);
        --ships[c];
    }
}

uint32_t ShipMix::total() const { return uint32_t(ships[0]) + ships[1] + ships[2] + ships[3]; }

void ShipMix::add(const ShipMix& other) {
    for (int c = 0; c < ShipClassCount; ++c) ships[c] = uint8_t(ships[c] + other.ships[c]);
}

void ShipMix::subtract(const ShipMix& other) {
    for (int c = 0; c < ShipClassCount; ++c) ships[c] = ships[c] > other.ships[c] ? uint8_t(ships[c] - other.ships[c]) : 0;
}

static void checkClass(int shipClass) {
    if (shipClass < 0 || shipClass >= ShipClassCount) throw Error::format("Array out of range (id=%d)", shipClass);
}
// Each accessor checks the class first and throws outside 0 to 3.
uint8_t shipClassWeight(int shipClass) { return checkClass(shipClass), ShipWeights[shipClass]; }
uint8_t shipClassValue(int shipClass) { return checkClass(shipClass), ShipValues[shipClass]; }
uint8_t shipClassSpeed(int shipClass) { return checkClass(shipClass), ShipSpeeds[shipClass]; }

void Fleet::planMove(WaterNetwork& network, std::unique_ptr<Fleet> fleet, uint16_t from, uint16_t to,
                     const GameTime& time) {
    WaterNode& start = network.nodeAt(from);
    // Called only so that it throws when to lies outside the network.
    network.nodeAt(to);
    fleet->from = from;
    fleet->to = to;
    RouteLabels labels;
    // The first search keeps out of water held by the enemy of from's holder. Only when that finds
    // no route is enemy water allowed. With from equal to to no search runs: the fleet's hop is
    // its own node, due at once.
    uint16_t hop = from == to ? NoRoute : waterRoute(network, from, to, false, &fleet->ships, &labels);
    if (hop == NoRoute && from != to) hop = waterRoute(network, from, to, true, &fleet->ships, &labels);
    // labels hold each node's cost from from, so the fleet becomes due once the cost of reaching
    // its first node has passed.
    uint32_t cost = hop != NoRoute ? labels[hop].cost : 0;
    if (hop == NoRoute) hop = to;
    fleet->hop = hop;
    fleet->due = timeAfter(time, cost);
    // Inserting at the front keeps a node's fleets newest first.
    start.fleets.insert(start.fleets.begin(), std::move(fleet));
}

WaterNode& WaterNetwork::nodeAt(int32_t index) const {
    if (index < 0 || size_t(index) >= nodes.size() || !nodes[size_t(index)])
        throw Error::format("Array out of range (id=%d)", int(index));
    return *nodes[size_t(index)];
}

int WaterNetwork::indexOf(const WaterNode* node) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (node && nodes[i].get() == node) return int(i);
    return -1;
}

void WaterNetwork::clear() {
    transports.clear();
    nodes.clear();
    links.clear();
    ports.clear();
}

uint16_t WaterNetwork::linkTarget(uint32_t link) const {
    if (link >= links.size()) throw Error::format("Array out of range (id=%d)", int(link));
    return links[link];
}

namespace {

// The search of waterRoute from from; pushes (q) tells whether a relaxed node is searched on.
template <class Pushes>
uint16_t searchWater(const WaterNetwork& network, uint16_t from, uint16_t to, bool anyOwner, const ShipMix* ships,
                     RouteLabels& labels, Pushes pushes, uint8_t side, uint16_t freeEnd = NoRoute) {
    const ShipMix none;
    const ShipMix& mix = ships ? *ships : none;
    // Without ships nothing is barred, and legs are costed at CarrySpeed.
    const uint32_t speed = ships ? mix.slowestSpeed() : CarrySpeed;
    return searchRoute(
        network.nodeCount(), from, to, labels, "water queue full",
        [&](uint16_t p, auto visit) {
            const WaterNode& node = network.nodeAt(p);
            for (uint32_t i = 0; i < node.linkCount; ++i) {
                const uint16_t q = network.linkTarget(uint32_t(node.firstLink) + i);
                const WaterNode& next = network.nodeAt(q);
                if (barred(mix, next.waterType)) continue;
                // Enemy-held water is skipped unless anyOwner is set or the node is freeEnd, the
                // one end a boat may land in.
                if (!anyOwner && enemies(side, next.owner) && q != freeEnd) continue;
                // A leg costs its steps in hundredths of an hour divided by the speed, then scaled
                // by the water type. For 4 steps at speed 5, type 0 costs 4 × CentisecondsPerHour
                // / 5, type 1 three quarters of that, and type 2 half as much again; other types
                // cost 0.
                const uint64_t plain = uint64_t(travelSteps(node.position, next.position)) * CentisecondsPerHour;
                uint64_t step = 0;
                if (next.waterType == 0) step = plain / speed;
                else if (next.waterType == 1) step = plain / speed * 75 / 100;
                else if (next.waterType == 2) step = plain / speed * 150 / 100;
                visit(q, step);
            }
        },
        pushes);
}

} // namespace

uint16_t waterRoute(const WaterNetwork& network, uint16_t from, uint16_t to, bool anyOwner, const ShipMix* ships,
                    RouteLabels* labels) {
    if (from == NoRoute || to == NoRoute) return NoRoute;
    network.nodeAt(from);
    network.nodeAt(to);
    RouteLabels own;
    RouteLabels& l = labels ? *labels : own;
    // With both ends equal, every node gets a fresh label and no route is reported.
    if (from == to) {
        l.assign(network.nodeCount(), RouteLabel());
        return NoRoute;
    }
    // The target is relaxed but never searched on. Ownership is judged for the holder of from's
    // node.
    return searchWater(network, from, to, anyOwner, ships, l, [&](uint16_t q) { return q != to; },
                       network.nodeAt(from).owner);
}

uint16_t waterRouteFor(const WaterNetwork& network, uint16_t from, uint16_t to, uint8_t side) {
    if (from == NoRoute || to == NoRoute || from == to) return NoRoute;
    network.nodeAt(from);
    network.nodeAt(to);
    RouteLabels labels;
    // The boat lands at its destination whoever holds the water there.
    return searchWater(network, from, to, false, nullptr, labels, [&](uint16_t q) { return q != to; }, side, to);
}

namespace {

// The next node of a transport of the side: around the other side's water where it can, else
// through it.
uint16_t transportHop(const WaterNetwork& network, uint16_t from, uint16_t to, uint8_t side) {
    // The route that avoids the other side's water is tried first; failing that, any water, costed
    // without ships.
    const uint16_t hop = waterRouteFor(network, from, to, side);
    return hop != NoRoute ? hop : waterRoute(network, from, to, true, nullptr, nullptr);
}

} // namespace

uint32_t waterRouteCost(const WaterNetwork& network, uint16_t from, uint16_t to, const ShipMix* ships) {
    RouteLabels labels;
    // No route, and also from equal to to, give a cost of 0.
    if (waterRoute(network, from, to, true, ships, &labels) == NoRoute) return 0;
    return labels[to].cost;
}

void waterRouteCosts(const WaterNetwork& network, uint16_t from, RouteLabels& labels) {
    // Here to is from itself and every relaxed node is searched on, so the search covers
    // everything reachable.
    searchWater(network, from, from, true, nullptr, labels, [](uint16_t) { return true; }, network.nodeAt(from).owner);
    // The route to a node never runs through the node itself: searched on from every node, each
    // one's cost is what a search for it alone gives.
    labels[from].cost = Unreached;
}

bool WaterNetwork::planMove(CampaignWorld& world, Formation* f, uint16_t from, uint16_t to, const GameTime& now) {
    const Facility& start = waterPlaceOf(world, from);
    waterPlaceOf(world, to);
    if (start.waterNode == NoPlaceId) return false;
    const WaterNode& node = nodeAt(start.waterNode);
    auto t = std::make_unique<WaterTransport>();
    t->nextNode = start.waterNode;
    t->destination = to;
    t->side = f->side();
    t->unit = f;
    // The first leg runs from the place to its node at CarrySpeed. atNode stays unset, so advance
    // starts that leg at the place the order embarks from.
    t->due = timeAfter(now, carryTime(start.position, node.position));
    transports.insert(transports.begin(), std::move(t));
    f->setMovementStateDown(MovementInTransit);
    return true;
}

void WaterNetwork::dropUnit(const Formation* f) {
    // Every transport of the formation is removed, not only the first.
    std::erase_if(transports, [f](const auto& t) { return t->unit == f; });
}

void WaterNetwork::advance(CampaignWorld& world, const GameTime& now) {
    // Inside the body, due times are set from lastStep, the step being run, not from now.
    forEachStep(lastStep, now, WaterStep, [&] {
        for (uint16_t id = 0; id < nodeCount(); ++id) fleetStep(id, lastStep);
        for (size_t i = 0; i < transports.size();) {
            WaterTransport& t = *transports[i];
            Formation* u = t.unit;
            const int64_t step = timeValue(lastStep);
            // Not yet due: the unit is only placed along its current leg, by the minutes left
            // against the leg's whole length in minutes. A leg shorter than a minute leaves it
            // where it is.
            if (step < timeValue(t.due)) {
                // Before the first node the leg starts at the place the order embarks from. An
                // order given on the way (a battle's, the player's) may name no place: the
                // unit then stays where it is until it reaches the node.
                const int16_t origin = u->currentOrder.originPlace;
                const bool placed = t.atNode != NoRoute || world.places.find(origin);
                if (placed) {
                    const MapPoint a =
                        t.atNode != NoRoute ? nodeAt(t.atNode).position : waterPlaceOf(world, origin).position;
                    const MapPoint b =
                        t.landing ? waterPlaceOf(world, t.destination).position : nodeAt(t.nextNode).position;
                    const int64_t total = carryTime(a, b) / CentisecondsPerMinute;
                    const int64_t rest = (timeValue(t.due) - step) / CentisecondsPerMinute;
                    if (total > 0) u->setPositionDown(pointOnLeg(a, b, rest, total));
                }
                ++i;
                continue;
            }
            // Due while landing: the unit gets a road march to its order's point from the
            // destination place, and the transport is erased. i is not advanced, because the next
            // transport has moved into this slot.
            if (t.landing) {
                OrderRecord order;
                order.set(OrderMarch, TransportRoad, u->currentOrder.point);
                u->setOrdersDown(order);
                u->setMovementStateDown(MovementUnderWay);
                u->setPositionDown(waterPlaceOf(world, t.destination).position);
                transports.erase(transports.begin() + ptrdiff_t(i));
                continue;
            }
            const uint16_t n = t.nextNode;
            const WaterNode& node = nodeAt(n);
            u->setPositionDown(node.position);
            t.atNode = n;
            Facility* dest = &waterPlaceOf(world, t.destination);
            // At the destination's own node the last leg begins, from the node to the place, due
            // after its carry time.
            if (dest->waterNode == n) {
                t.nextNode = NoRoute;
                t.landing = 1;
                t.due = timeAfter(lastStep, carryTime(dest->position, node.position));
                ++i;
                continue;
            }
            // A destination without a node of its own cannot be reached by water: the unit
            // lands at a port here as when its way is barred.
            uint16_t hop = NoRoute;
            if (dest->waterNode != NoRoute) {
                // Around the water the other side holds, whoever holds the node it stands at: led
                // into it, the boat would land its men at a port there.
                hop = transportHop(*this, n, dest->waterNode, t.side);
            }
            // The unit goes on only while the node it stands at is not the enemy's. A hop through
            // enemy water, taken when no other exists, therefore ends the voyage at that node.
            if (hop != NoRoute && !enemies(node.owner, t.side)) {
                t.nextNode = hop;
                t.due = timeAfter(lastStep, carryTime(node.position, nodeAt(hop).position));
                ++i;
                continue;
            }
            // A random port of this node becomes the new destination, and both orders point at it.
            // With no port here, the destination stays and the unit lands there after the carry
            // time from this node.
            if (node.portCount) {
                const uint32_t port = uint32_t(node.firstPort) + draw() % node.portCount;
                if (port >= ports.size()) throw Error::format("Array out of range (id=%d)", int(port));
                t.destination = ports[port];
                dest = &waterPlaceOf(world, t.destination);
                u->currentOrder.point = u->destinationOrder.point = dest->position;
            }
            t.nextNode = NoRoute;
            t.landing = 1;
            t.due = timeAfter(lastStep, carryTime(dest->position, node.position));
            ++i;
        }
    });
}

namespace {

// Where beaten ships flee from node d: the first own neighbour that faces enemy ships, else
// the first own one, else the first empty one, else the one with the fewest ships; none when
// every neighbour is barred to them.
uint16_t fleeTarget(const WaterNetwork& network, const WaterNode& d, const ShipMix& ships) {
    // Ties on fewest ships go to the first such neighbour.
    uint16_t own = NoRoute, empty = NoRoute, fewest = NoRoute;
    uint32_t fewestCount = 0;
    for (uint32_t i = 0; i < d.linkCount; ++i) {
        const uint16_t id = network.linkTarget(uint32_t(d.firstLink) + i);
        const WaterNode& t = network.nodeAt(id);
        if (barred(ships, t.waterType)) continue;
        if (t.owner == d.owner) {
            if (network.nodeThreatened(t)) return id;
            if (own == NoRoute) own = id;
        }
        if (empty == NoRoute && t.ships.total() == 0) empty = id;
        if (fewest == NoRoute || t.ships.total() < fewestCount) {
            fewest = id;
            fewestCount = t.ships.total();
        }
    }
    return own != NoRoute ? own : empty != NoRoute ? empty : fewest;
}

} // namespace

uint32_t bombardmentPower(const ShipMix& ships, uint32_t level, uint32_t regiments) {
    uint32_t power = 0;
    for (int c = 0; c < ShipClassCount; ++c) power += uint32_t(ShipValues[c]) * ships.ships[c];
    // Divided by ten per level plus one, then by one per twelve regiments plus one, and capped at
    // 5. Ships {2,0,3,1} are worth 6+0+3+2 = 11: at level 0 with 24 regiments, 11/1/3 = 3; at
    // level 1 with no garrison, 11/11 = 1.
    power /= 10 * level + 1;
    if (regiments) power /= regiments / 12 + 1;
    return std::min<uint32_t>(power, 5);
}

bool WaterNetwork::shipsCouldTake(const Facility& port, uint8_t holder) const {
    // A port with no node, or with a node id past the table, gives false instead of throwing.
    if (port.waterNode == NoPlaceId || port.waterNode >= nodeCount()) return false;
    const WaterNode& n = *nodes[port.waterNode];
    // Judged at the port's present level with no regiments, as if nobody held it.
    return (n.owner == WaterHeldBySide1 || n.owner == WaterHeldBySide2) && n.owner != holder &&
           bombardmentPower(n.ships, port.fortification(), 0) > 0;
}

bool WaterNetwork::landsShort(const CampaignWorld& world, const Facility& from, const Facility& to,
                              uint8_t side) const {
    // Hop by hop as the transport sails: around the other side's water where it can, else
    // through it, stopped at the first node of it that is not its end.
    const int32_t whole = campaignDistance(from.position, to.position);
    // At most nodeCount hops are taken, so a route that cycles still ends. Reaching to's node, or
    // finding no hop, means the boat does not land short.
    uint16_t n = from.waterNode;
    for (uint16_t k = 0; k < nodeCount() && n != to.waterNode; ++k) {
        const uint16_t hop = transportHop(*this, n, to.waterNode, side);
        if (hop == NoRoute || hop == to.waterNode) return false;
        const WaterNode& stop = nodeAt(hop);
        if (enemies(stop.owner, side)) {
            // Landed at a port of its own there no nearer its end than where it boarded, the boat
            // carried it back: it walked from there, was given the same boat, and was landed
            // there again. A port of the enemy's it storms, as before.
            bool back = stop.portCount > 0;
            for (uint32_t i = 0; i < stop.portCount; ++i) {
                const uint32_t entry = uint32_t(stop.firstPort) + i;
                if (entry >= ports.size()) continue;
                const Facility& port = waterPlaceOf(world, ports[entry]);
                if (shipsCouldTake(port, side)) return true;
                if (port.owner() != side || campaignDistance(port.position, to.position) < whole) back = false;
            }
            return back;
        }
        n = hop;
    }
    return false;
}

bool WaterNetwork::nodeThreatened(const WaterNode& node) const {
    for (uint32_t i = 0; i < node.linkCount; ++i) {
        const WaterNode& t = nodeAt(linkTarget(uint32_t(node.firstLink) + i));
        // Any other holder counts, not only the enemy: an unheld neighbour with ships is a threat
        // too.
        if (t.owner != node.owner && t.ships.total() > 0) return true;
    }
    return false;
}

void WaterNetwork::fleetStep(uint16_t id, const GameTime& now) {
    WaterNode& n = nodeAt(id);
    // Due fleets are gathered first and then found again by pointer, because moving one can insert
    // fleets into a node's chain, possibly this one's. Fleets planned during this pass wait for a
    // later call, even those due at once.
    std::vector<Fleet*> due;
    for (const auto& f : n.fleets)
        if (timeValue(now) >= timeValue(f->due)) due.push_back(f.get());
    for (Fleet* ptr : due) {
        auto it = std::find_if(n.fleets.begin(), n.fleets.end(), [&](const auto& f) { return f.get() == ptr; });
        if (it == n.fleets.end()) continue;
        std::unique_ptr<Fleet> f = std::move(*it);
        n.fleets.erase(it);
        const uint16_t dId = f->hop;
        WaterNode& d = nodeAt(dId);
        if (f->ships.total() == 0) continue;  // nothing left to sail
        if (enemies(f->side, d.owner) && d.ships.total() > 0) {
            // Both strengths are above zero: the fleet and the node both have ships, and every
            // class weighs at least 1.
            const uint32_t a = f->ships.strength(), b = d.ships.strength();
            const bool nodeStronger = b >= a;
            const uint32_t m = std::min<uint32_t>(nodeStronger ? b / a : a / b, 6);
            const CombatRow& row = NavalCombat[m];
            ShipMix& stronger = nodeStronger ? d.ships : f->ships;
            ShipMix& weaker = nodeStronger ? f->ships : d.ships;
            if (row.strongerLoss) stronger.randomLosses(row.strongerLoss, false);
            if (row.weakerLoss) weaker.randomLosses(row.weakerLoss, row.atLeastOne);
            const uint32_t r = draw() % 10;
            // The fleet takes the node only when the draw reaches the row's threshold and either
            // the fleet is stronger or m is 0. Otherwise its to is set to its from, so it heads
            // back.
            if (r >= row.threshold && (!nodeStronger || m == 0)) {
                if (d.ships.total() > 0) {
                    // The surviving ships flee as a new fleet of the old holder. This must run
                    // before d.owner is overwritten, because both the new fleet's side and
                    // fleeTarget's own-neighbour test read it.
                    const ShipMix beaten = d.ships;
                    const uint16_t target = fleeTarget(*this, d, beaten);
                    d.ships.clear();
                    if (target != NoRoute)
                        Fleet::planMove(*this, std::make_unique<Fleet>(beaten, d.owner), dId, target, now);
                }
                d.owner = f->side;
            } else {
                f->to = f->from;
            }
        } else {
            // Water that is not the enemy's, or that holds no ships, passes to the fleet's side
            // without a fight.
            d.owner = f->side;
        }
        // A fleet sunk in the fight is freed here, whether it won or lost.
        if (f->ships.total() == 0) continue;
        // At the end of its plan the fleet's ships join the node's, and the fleet itself is freed.
        if (f->to == dId) {
            d.ships.add(f->ships);
            d.owner = f->side;
            continue;
        }
        // ptr still names the same fleet object after ownership passes to planMove, so its to can
        // be read. The fleet sails on from dId, or back toward from after a lost fight.
        Fleet::planMove(*this, std::move(f), dId, ptr->to, now);
    }
}

void WaterNetwork::dailyUpdate(CampaignWorld& world, CampaignWar* war) { bombardPorts(world, war); }

void WaterNetwork::bombardPorts(CampaignWorld& world, CampaignWar* war) {
    VictoryPoints ignored;
    // Without a war, points go to a throwaway record.
    VictoryPoints& points = war ? war->points : ignored;
    for (int id = int(nodeCount()) - 1; id >= 0; --id) {
        WaterNode& n = nodeAt(id);
        // Only a node held by one side has someone to take the port for.
        if (n.ships.total() == 0 || n.portCount == 0 || (n.owner != 1 && n.owner != 2)) continue;
        for (uint32_t i = 0; i < n.portCount; ++i) {
            const uint32_t entry = uint32_t(n.firstPort) + i;
            if (entry >= ports.size()) throw Error::format("Array out of range (id=%d)", int(entry));
            Facility& p = waterPlaceOf(world, ports[entry]);
            // An earlier port of the same node may have sunk all the ships, so the count is
            // checked again for each port.
            if (p.owner() == n.owner || n.ships.total() == 0) continue;
            const uint8_t d = n.owner;
            const uint32_t level = p.fortification();
            // The works fire first. For each class, level draws of 0 to level-1 wear down a
            // counter that starts at the class weight; a draw not below what is left sinks a ship
            // and resets the counter. For weight 1 at level 3, a draw of 0 leaves 1 and a draw of
            // 1 sinks a ship. Level 0 draws nothing.
            for (int c = 0; c < ShipClassCount; ++c) {
                uint32_t h = ShipWeights[c];
                for (uint32_t k = 0; k < level; ++k) {
                    const uint32_t m = draw() % level;
                    if (h > m) {
                        h -= m;
                    } else {
                        if (n.ships.ships[c]) --n.ships.ships[c];
                        h = ShipWeights[c];
                    }
                }
            }
            uint32_t regiments = 0;
            if (p.garrison) {
                StrengthSummary summary;
                summary.setFilter(0, 0);
                summary.clear();
                p.garrison->strengthSummary(summary);
                for (const auto& arm : summary.regimentsByClass)
                    for (uint32_t count : arm) regiments += count;
            }
            // Ten per level plus one per six regiments, rounded up: level 2 with 13 regiments
            // gives 20 + 3 = 23.
            uint32_t defence = 10 * level + (p.garrison ? (regiments + 5) / 6 : 0);
            // Then every ship fires. A draw below the remaining defence wears it down; one at or
            // above it takes a level off the works and resets defence to five per remaining level.
            // At level 0, defence stays 0 and further fire changes nothing.
            for (int c = 0; c < ShipClassCount; ++c)
                for (uint32_t k = 0; k < n.ships.ships[c]; ++k) {
                    const uint32_t r = draw() % ShipValues[c];
                    if (defence > r) {
                        defence -= r;
                    } else {
                        defence = 0;
                        if (p.fortification() > 0) {
                            p.setFortification(uint8_t(p.fortification() - 1));
                            defence = 5 * p.fortification();
                        }
                    }
                }
            // Power uses the ships and the works that are left after both exchanges.
            const uint32_t power = bombardmentPower(n.ships, p.fortification(), regiments);
            const uint8_t outcome = Bombardment[power][draw() % 9];
            // Outcome 2 means nothing happened, so no report is made.
            if (outcome == 2) continue;
            // snprintf cuts the message to fit the 200-character buffer.
            char text[200];
            const char* format = outcome == 0 ? checkedFormat(texts::PortFallen, "%s", "%s has fallen to an enemy fleet!")
                                              : checkedFormat(texts::PortShelled, "%s", "%s has been shelled by an enemy fleet.");
            snprintf(text, sizeof text, format, p.name());
            uint8_t victor = d;
            if (outcome == 0) {
                const Formation* const defender = p.garrison;
                if (Formation* garrison = p.garrison) {
                    // The garrison is ordered away before the owner changes, and the war releases
                    // it.
                    orderWithdrawal(garrison, p.position, 2 * 983040);
                    if (war) war->releaseComputerUnit(garrison);
                }
                const uint8_t from = p.owner();
                setPlaceOwner(world, &p, d, points);
                // The victor is read back from the place after setPlaceOwner, and the observer is
                // told only when the holder really changed.
                victor = p.owner();
                if (war && war->observer && victor != from)
                    war->observer->changedHands(p, from, HandsChange::FromTheWater, defender);
            }
            const size_t used = strlen(text);
            snprintf(text + used, sizeof text - used, "%s",
                     getString(victor == 1 ? texts::UnionNavyVictory : texts::ConfederateNavyVictory));
            const char* caption = getString(texts::Ok);
            if (war) war->showBattleReport(text, caption, 0, &p, &n, nullptr);
            // A shelled port that holds on a computer side sets bit 1 on its water node.
            if (outcome == 1 && isComputerSide(p.owner()) && p.waterNode != NoRoute) nodeAt(p.waterNode).flags |= 1;
        }
    }
}
