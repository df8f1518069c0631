// The labels a route search leaves behind, one per place or water node: the predecessor on
// the best route found and its cost. The map draws a found route from them. Both networks
// search the same way: first in, first out, relaxing a node whenever a route costs no more
// than its label, with a ring of as many entries as there are nodes.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "framework/core/error.h"

constexpr uint16_t NoRoute = 0xFFFF;
constexpr uint32_t Unreached = 0xFFFFFFFF;

struct RouteLabel {
    uint16_t predecessor = NoRoute;
    uint32_t cost = Unreached;
};

using RouteLabels = std::vector<RouteLabel>;

// The first node after from on the route the labels hold to to, or NoRoute. The walk back is
// bounded by the label count, so a cycle of predecessors gives NoRoute.
uint16_t firstHopOf(const RouteLabels& labels, uint16_t from, uint16_t to);

// The predecessors of node lead back through q (at most one walk over the labels).
inline bool reachesThrough(const RouteLabels& labels, uint16_t node, uint16_t q) {
    for (size_t steps = 0; steps <= labels.size() && node < labels.size(); ++steps) {
        if (node == q) return true;
        const uint16_t before = labels[node].predecessor;
        if (before == node) return false;
        node = before;
    }
    return false;
}

// The search over count nodes from from to to (both below count): forEachNeighbour (p, visit)
// calls visit (q, step) for each node q that may follow p, step being the leg's cost; a node
// is queued again only when its cost falls, so links of cost 0 and cycles never keep it
// going. pushes (q) tells whether a relaxed node is queued at all. A queue that would hold
// count entries throws fullMessage. Returns the first hop, or NoRoute.
template <class Neighbours, class Pushes>
uint16_t searchRoute(size_t count, uint16_t from, uint16_t to, RouteLabels& labels, const char* fullMessage,
                     Neighbours forEachNeighbour, Pushes pushes) {
    labels.assign(count, RouteLabel());
    struct Entry {
        uint16_t node;
        uint32_t cost;
    };
    std::vector<Entry> ring(count);
    size_t head = 0, tail = 0, queued = 0;
    auto push = [&](uint16_t node, uint32_t cost) {
        if (queued + 1 >= count) throw Error::format("%s", fullMessage);
        ring[tail] = {node, cost};
        tail = (tail + 1) % count;
        ++queued;
    };
    labels[from] = {from, 0};
    push(from, 0);
    while (queued > 0) {
        const Entry e = ring[head];
        head = (head + 1) % count;
        --queued;
        forEachNeighbour(e.node, [&](uint16_t q, uint64_t step) {
            const uint64_t sum = uint64_t(e.cost) + step;
            const uint32_t cost = sum >= Unreached ? Unreached - 1 : uint32_t(sum);
            RouteLabel& label = labels[q];
            if (cost > label.cost) return;
            const bool better = cost < label.cost;
            // On a tie the later way wins, unless it runs through q itself (legs of cost 0).
            if (!better && (q == from || reachesThrough(labels, e.node, q))) return;
            label = {e.node, cost};
            if (better && pushes(q)) push(q, cost);
        });
    }
    return firstHopOf(labels, from, to);
}

// Each leg of a found route, from its end back to from: leg (node, predecessor). Nothing
// without labels, when the ends are the same or when to was not reached.
template <class Leg>
void forEachRouteLeg(const RouteLabels* labels, uint16_t from, uint16_t to, Leg leg) {
    if (!labels || from == to || to >= labels->size()) return;
    uint16_t node = to;
    for (size_t legs = 0; node != from && legs < labels->size(); ++legs) {
        const uint16_t before = (*labels)[node].predecessor;
        if (before == NoRoute || before >= labels->size()) return;
        leg(node, before);
        node = before;
    }
}

// --- shared arithmetic of the two networks ----------------------------------------------------
// A time as hundredths since day 0, and back.
inline int64_t timeValue(const GameTime& t) { return int64_t(t.day) * CentisecondsPerDay + t.timeOfDay; }
inline GameTime timeOf(int64_t value) {
    if (value < 0) value = 0;
    return GameTime(uint16_t(value / CentisecondsPerDay), uint32_t(value % CentisecondsPerDay));
}
inline GameTime timeAfter(const GameTime& t, int64_t hundredths) { return timeOf(timeValue(t) + hundredths); }

// The steps of step hundredths from lastStep up to now, each after moving lastStep on; a
// network that never stepped makes exactly one, ending at now.
template <class Step>
void forEachStep(GameTime& lastStep, const GameTime& now, uint32_t step, Step body) {
    int64_t elapsed = step;
    if (lastStep == GameTime())
        lastStep = timeAfter(now, -int64_t(step));
    else
        elapsed = timeValue(now) - timeValue(lastStep);
    for (; elapsed >= step; elapsed -= step) {
        lastStep = timeAfter(lastStep, step);
        body();
    }
}

// Map units in one travel step of the networks' distance measure.
constexpr int32_t TravelStepUnits = 0x1E000;
inline int32_t travelSteps(const MapPoint& a, const MapPoint& b) {
    return octagonalDistance(b.x - a.x, b.y - a.y) / TravelStepUnits;
}

// The point between a and b for a journey of total minutes with rest still to go: b plus the
// share of (a - b) in whole map pixels; total must be above 0.
MapPoint pointOnLeg(const MapPoint& a, const MapPoint& b, int64_t rest, int64_t total);
