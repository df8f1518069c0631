#include "campaign/transport/water_network.h"

#include "campaign/screens/map_view.h"
#include "framework/core/error.h"
#include "framework/graphics/viewport.h"

namespace {

constexpr uint8_t RouteColour = 255;
constexpr uint8_t ShipWeights[ShipClassCount] = {3, 5, 1, 2};

} // namespace

uint32_t ShipMix::total() const { return uint32_t(ships[0]) + ships[1] + ships[2] + ships[3]; }

void ShipMix::add(const ShipMix& other) {
    for (int c = 0; c < ShipClassCount; ++c) ships[c] = uint8_t(ships[c] + other.ships[c]);
}

void ShipMix::subtract(const ShipMix& other) {
    for (int c = 0; c < ShipClassCount; ++c) ships[c] = ships[c] > other.ships[c] ? uint8_t(ships[c] - other.ships[c]) : 0;
}

uint8_t shipClassWeight(int shipClass) {
    if (shipClass < 0 || shipClass >= ShipClassCount) throw Error::format("Array out of range (id=%d)", shipClass);
    return ShipWeights[shipClass];
}

void Fleet::planMove(WaterNetwork& network, std::unique_ptr<Fleet> fleet, uint16_t from, uint16_t to,
                     const GameTime& time) {
    WaterNode& start = network.nodeAt(from);
    network.nodeAt(to);
    fleet->from = from;
    fleet->to = to;
    fleet->hop = to;
    fleet->due = time;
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
    nodes.clear();
    links.clear();
    ports.clear();
}

// The ships do not bar any water yet.
uint16_t waterRoute(const WaterNetwork& network, uint16_t from, uint16_t to, bool anyOwner, const ShipMix*,
                    RouteLabels* labels) {
    if (from == NoRoute || to == NoRoute) return NoRoute;
    const uint8_t side = network.nodeAt(from).owner;
    network.nodeAt(to);
    if (from == to) return NoRoute;
    RouteLabels own;
    RouteLabels& l = labels ? *labels : own;
    return breadthFirstRoute(network.nodeCount(), from, to, l, [&](uint16_t p, auto visit) {
        const WaterNode& node = network.nodeAt(p);
        for (uint32_t i = 0; i < node.linkCount; ++i) {
            const uint32_t link = uint32_t(node.firstLink) + i;
            if (link >= network.links.size()) throw Error::format("Array out of range (id=%d)", int(link));
            const uint16_t q = network.links[link];
            if (anyOwner || ((side ^ network.nodeAt(q).owner) & 3) != 3) visit(q);
        }
    });
}

void drawWaterRoute(const RouteLabels* labels, const WaterNetwork& network, MapView& view, Viewport& viewport,
                    uint16_t from, uint16_t to) {
    forEachRouteLeg(labels, from, to, [&](uint16_t node, uint16_t before) {
        viewport.line(view.toScreen(network.nodeAt(before)), view.toScreen(network.nodeAt(node)), RouteColour);
    });
}
