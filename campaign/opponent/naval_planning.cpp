// The opponent's fleets: attacks on neighbouring enemy fleets, raids and support next to
// ports, and the concentration or sortie of what remains. Ships leave a node only as a Fleet
// sent along the water network, as the player's do.
#include <algorithm>

#include "campaign/opponent/computer_opponent.h"
#include "campaign/transport/water_network.h"
#include "campaign/world/campaign_world.h"

namespace {

// Set by planFleetAttack when a node's whole fleet gives no nonzero odds against a neighbour and
// cannot withdraw. Each first pass clears it for each held node, and the last pass gathers flagged
// fleets together.
constexpr uint8_t NodeOutmatched = 0x01;
// The order in which nextShipToAdd tries ship classes: class 1, then 0, 3 and 2.
constexpr int AddOrder[ShipClassCount] = {1, 0, 3, 2};

bool holds(const WaterNode& n, uint8_t side) { return n.owner == side; }

// The ships of the mix that water of the type lets in.
ShipMix suitedTo(const ShipMix& mix, uint8_t waterType) {
    ShipMix m = mix;
    if (waterType == 1) m.ships[2] = m.ships[3] = 0;
    if (waterType == 2) m.ships[0] = m.ships[1] = 0;
    return m;
}
// True only when the water type removes none of the mix's ships, so a node of type 1 rejects any
// mix holding class 2 or 3 ships.
bool accepts(const WaterNode& n, const ShipMix& mix) { return suitedTo(mix, n.waterType) == mix; }

} // namespace

// Returns 1 when the enemy has no strength, even if own has none. Otherwise it returns 0 when own
// has none, or 2 or 0 from the whole-number strength ratio and the random byte r. For example, own
// 10 against enemy 25 gives q 0 and i 2, so the result is 2 only if r is below 76. Four or more
// times the enemy always gives 2, while an enemy four or more times stronger always gives 0.
uint8_t fleetOdds(const ShipMix& own, const ShipMix& enemy, uint8_t r) {
    const uint32_t o = own.strength(), e = enemy.strength();
    if (e == 0) return 1;
    if (o == 0) return 0;
    const uint32_t q = o / e, i = e / o;
    if (q == 0) return (i == 3 && r < 25) || (i == 2 && r < 76) || (i == 1 && r < 128) ? 2 : 0;
    if (q == 1) return r < 128 ? 2 : 0;
    if (q == 2) return r < 191 ? 2 : 0;
    if (q == 3) return r < 229 ? 2 : 0;
    return 2;
}

// Returns an empty mix once planned uses every available ship, which is how planFleetAttack knows
// to stop.
ShipMix nextShipToAdd(const ShipMix& available, const ShipMix& planned) {
    ShipMix one;
    for (int k : AddOrder)
        if (available.ships[k] > planned.ships[k]) {
            one.ships[k] = 1;
            break;
        }
    return one;
}

void ComputerOpponent::dispatchFleet(uint16_t from, uint16_t to, const ShipMix& ships) {
    if (ships.total() == 0) return;
    WaterNode& node = waterNetwork->nodeAt(from);
    // The ships leave the node exactly as many as sail.
    ShipMix sent = ships;
    for (int k = 0; k < ShipClassCount; ++k) sent.ships[k] = std::min(sent.ships[k], node.ships.ships[k]);
    if (sent.total() == 0) return;
    node.ships.subtract(sent);
    // Fleets are timed by the turn clock when one is set, and otherwise by the network's last
    // step.
    const GameTime now = turnClock ? *turnClock : waterNetwork->lastStep;
    Fleet::planMove(*waterNetwork, std::make_unique<Fleet>(sent, ownSide), from, to, now);
}

ShipMix ComputerOpponent::planFleetAttack(uint16_t n, const ShipMix& enemy) {
    WaterNode& node = waterNetwork->nodeAt(n);
    const uint8_t r = randomByte();
    ShipMix planned;
    // Each pass adds one ship and tests the odds before checking for an empty step, so the full
    // fleet is tried once. Against an empty enemy the first test already returns 1, so a single
    // ship is planned.
    for (;;) {
        const ShipMix d = nextShipToAdd(node.ships, planned);
        planned.add(d);
        if (fleetOdds(planned, enemy, r) != 0) return planned;
        if (d.total() == 0) break;
    }
    // Against 9 enemy ships, a fleet of 2 gives 9/2 = 4 and withdraws, while a fleet of 3 gives 3
    // and is flagged. An empty fleet is always flagged. In every failing case the caller gets an
    // empty mix, which dispatchFleet ignores.
    if (planned.total() == 0 || enemy.total() / planned.total() < 4) node.flags |= NodeOutmatched;
    else shiftFleet(n);
    return ShipMix();
}

void ComputerOpponent::shiftFleet(uint16_t n) {
    WaterNode& node = waterNetwork->nodeAt(n);
    uint16_t fallback = NoRoute;
    uint32_t count = 65535;
    for (uint32_t i = 0; i < node.linkCount; ++i) {
        const uint16_t m = waterNetwork->linkTarget(uint32_t(node.firstLink) + i);
        const WaterNode& other = waterNetwork->nodeAt(m);
        // A threatened neighbour that is held and can take every ship gets the whole fleet at
        // once, ending the search.
        if (holds(other, ownSide) && waterNetwork->nodeThreatened(other) && accepts(other, node.ships)) {
            dispatchFleet(n, m, node.ships);
            return;
        }
        // A fleeing fleet never runs into enemy waters.
        if (other.owner & (ownSide ^ 3)) continue;
        // Setting count to 65535 marks a pick made because a neighbour was held or empty. Further
        // held or empty neighbours then leave that pick alone, and other neighbours are compared
        // by ship count.
        if (holds(other, ownSide) && (fallback == NoRoute || count != 65535)) {
            fallback = m;
            count = 65535;
        } else if (other.ships.total() == 0 && (fallback == NoRoute || count != 65535)) {
            fallback = m;
            count = 65535;
        } else if (other.ships.total() < count) {
            fallback = m;
            count = other.ships.total();
        }
    }
    if (fallback != NoRoute) dispatchFleet(n, fallback, node.ships);
}

uint16_t ComputerOpponent::moveFleetToward(uint16_t n, uint16_t destination, ShipMix& fleet) {
    if (n == destination || fleet.total() == 0) return NoRoute;
    const uint16_t next = waterRoute(*waterNetwork, n, destination, true, &fleet, nullptr);
    if (next == NoRoute || next == n) return NoRoute;
    dispatchFleet(n, next, fleet);
    // The caller's mix is emptied once it has sailed. NoRoute means nothing was sent.
    fleet.clear();
    return next;
}

void ComputerOpponent::navalPasses() {
    if (!waterNetwork) return;
    const int count = waterNetwork->nodeCount();
    // The visit loop stops as soon as the node has no ships left, because earlier visits may send
    // them all away.
    auto links = [&](const WaterNode& node, auto visit) {
        for (uint32_t i = 0; i < node.linkCount && node.ships.total(); ++i)
            visit(waterNetwork->linkTarget(uint32_t(node.firstLink) + i));
    };
    // The first pass meets each enemy-occupied neighbour with a random choice. Below 38 the fleet
    // withdraws, from 89 up it attacks with a planned mix, and in between nothing happens.
    for (int n = count - 1; n >= 0; --n) {
        WaterNode& node = waterNetwork->nodeAt(n);
        if (!holds(node, ownSide)) continue;
        node.flags &= uint8_t(~NodeOutmatched);
        links(node, [&](uint16_t m) {
            const WaterNode& other = waterNetwork->nodeAt(m);
            if (holds(other, ownSide) || !other.ships.total()) return;
            const uint8_t r = randomByte();
            if (r < 38) {
                shiftFleet(uint16_t(n));
            } else if (r >= 89) {
                const ShipMix p = planFleetAttack(uint16_t(n), other.ships);
                dispatchFleet(uint16_t(n), m, p);
            }
        });
    }
    for (int n = count - 1; n >= 0; --n) {
        WaterNode& node = waterNetwork->nodeAt(n);
        if (!holds(node, ownSide)) continue;
        links(node, [&](uint16_t m) {
            const WaterNode& other = waterNetwork->nodeAt(m);
            for (uint32_t i = 0; i < other.portCount && node.ships.total(); ++i) {
                const uint16_t placeId = waterNetwork->ports.at(uint32_t(other.firstPort) + i);
                const Facility* port = world->places.find(placeId);
                if (!port) continue;
                // Unheld, empty water next to a port that is not ours is raided, skipped 30 times
                // in 256. The plan against an empty mix is one ship, or the whole fleet when the
                // node is flagged and r is above 200.
                if (!holds(other, ownSide) && !other.ships.total()) {
                    if (port->owner() == ownSide) continue;
                    const uint8_t r = randomByte();
                    if (r < 30) continue;
                    ShipMix p = planFleetAttack(uint16_t(n), ShipMix());
                    if ((node.flags & NodeOutmatched) && p.total() && r > 200) p = node.ships;
                    dispatchFleet(uint16_t(n), m, p);
                } else if (port->owner() != other.owner) {
                    dispatchFleet(uint16_t(n), m, node.ships);
                }
            }
        });
    }
    // Reused by every node's search in the last pass.
    RouteLabels costs;
    for (int n = count - 1; n >= 0; --n) {
        WaterNode& node = waterNetwork->nodeAt(n);
        if (!holds(node, ownSide) || !node.ships.total()) continue;
        // A flagged fleet draws the nearest other flagged, held fleet one step toward it. A cost
        // of 0 is treated as no route.
        if (node.flags & NodeOutmatched) {
            int best = -1;
            uint32_t bestCost = 0;
            for (int o = 0; o < count; ++o) {
                const WaterNode& other = waterNetwork->nodeAt(o);
                if (o == n || !holds(other, ownSide) || !other.ships.total() || !(other.flags & NodeOutmatched)) continue;
                const uint32_t cost = waterRouteCost(*waterNetwork, uint16_t(o), uint16_t(n), nullptr);
                if (cost && (best < 0 || cost < bestCost)) {
                    best = o;
                    bestCost = cost;
                }
            }
            if (best < 0) continue;
            WaterNode& other = waterNetwork->nodeAt(best);
            uint16_t next = waterRoute(*waterNetwork, uint16_t(best), uint16_t(n), false, &other.ships, nullptr);
            if (next == NoRoute) continue;
            // A route that stays at the helper's node is sent straight to the flagged node
            // instead.
            if (next == best) next = uint16_t(n);
            dispatchFleet(uint16_t(best), next, other.ships);
            // Cleared so the helper is not drawn again later in this pass.
            other.flags &= uint8_t(~NodeOutmatched);
        } else {
            int best = -1;
            uint32_t bestCost = 0;
            // One search for every node's cost: searched for each, the pass cost a third of a
            // war's turns.
            waterRouteCosts(*waterNetwork, uint16_t(n), costs);
            for (int x = count - 1; x >= 0; --x) {
                const WaterNode& other = waterNetwork->nodeAt(x);
                if (holds(other, ownSide)) continue;
                // Unreached nodes count as cost 0 and are skipped. The searching node is held, so
                // it is never picked.
                const uint32_t cost = costs[size_t(x)].cost == Unreached ? 0 : costs[size_t(x)].cost;
                if (cost && (best < 0 || cost < bestCost)) {
                    best = x;
                    bestCost = cost;
                }
            }
            if (best < 0) continue;
            // Only ships that are there and may enter the target's water sail.
            ShipMix f = suitedTo(node.ships, waterNetwork->nodeAt(best).waterType);
            const uint8_t r = randomByte();
            // Odds compare the node's whole fleet with the target's ships, so an empty target
            // always moves the fleet, while only the suited ships in f sail.
            if (fleetOdds(node.ships, waterNetwork->nodeAt(best).ships, r) != 0)
                moveFleetToward(uint16_t(n), uint16_t(best), f);
        }
    }
}
