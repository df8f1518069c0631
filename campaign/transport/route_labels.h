// The labels a route search leaves behind, one per place or water node: the predecessor on
// the best route found and its cost. The map draws a found route from them.
#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

constexpr uint16_t NoRoute = 0xFFFF;

struct RouteLabel {
    uint16_t predecessor = NoRoute;
    uint32_t cost = 0xFFFFFFFF;  // unreached
};

using RouteLabels = std::vector<RouteLabel>;

// A breadth-first search over count nodes from from to to (both below count, and apart);
// forEachNeighbour (p, visit) calls visit (q) for every node q that may follow p. Returns the
// first node after from on the route found, or NoRoute.
template <class Neighbours>
uint16_t breadthFirstRoute(size_t count, uint16_t from, uint16_t to, RouteLabels& labels,
                           Neighbours forEachNeighbour) {
    labels.assign(count, RouteLabel());
    labels[from] = {from, 0};
    std::deque<uint16_t> queue{from};
    while (!queue.empty() && labels[to].predecessor == NoRoute) {
        const uint16_t p = queue.front();
        queue.pop_front();
        forEachNeighbour(p, [&](uint16_t q) {
            if (labels[q].predecessor != NoRoute) return;
            labels[q] = {p, labels[p].cost + 1};
            queue.push_back(q);
        });
    }
    if (labels[to].predecessor == NoRoute) return NoRoute;
    uint16_t hop = to;
    while (labels[hop].predecessor != from) hop = labels[hop].predecessor;
    return hop;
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
