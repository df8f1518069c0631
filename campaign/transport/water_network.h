// Stand-in for the water network of the transport rules: the water nodes with their links and
// ports, ship mixes, fleets put on a node, and the route search with its drawing, with the
// contract the real ones keep. Fleets do not sail yet and formations are not carried; the
// search is a plain breadth-first search (cost: the number of legs) that honours the owners
// of the nodes but not the ships' waters.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/transport/route_labels.h"
#include "campaign/places/map_item.h"

class CampaignWorld;
class Facility;
class WaterNetwork;

constexpr int ShipClassCount = 4;

// Ships counted by class.
struct ShipMix {
    uint8_t ships[ShipClassCount] = {};

    void clear() { *this = ShipMix(); }
    uint32_t total() const;
    // Each count added, modulo 256.
    void add(const ShipMix& other);
    // Each count taken away, not below 0.
    void subtract(const ShipMix& other);
    void copyFrom(const ShipMix& other) { *this = other; }

    friend bool operator==(const ShipMix&, const ShipMix&) = default;
};

// The strength of a ship of the class: 3, 5, 1 or 2.
uint8_t shipClassWeight(int shipClass);

class Fleet {
public:
    Fleet(const ShipMix& mix, uint8_t side) : ships(mix), side(side) {}

    // The fleet's new plan from node from to node to, starting at the time: it is put on the
    // chain of node from, which owns it from then on. A node outside the network is an error.
    // Stand-in: it waits there, due at the start time, with to as its next node.
    static void planMove(WaterNetwork& network, std::unique_ptr<Fleet> fleet, uint16_t from, uint16_t to,
                         const GameTime& time);

    ShipMix ships;
    uint8_t side = 0;
    uint16_t from = NoRoute;
    uint16_t to = NoRoute;
    uint16_t hop = NoRoute;
    GameTime due;
};

// WaterNode::owner
constexpr uint8_t WaterHeldBySide1 = 0x01;
constexpr uint8_t WaterHeldBySide2 = 0x02;

class WaterNode : public MapItem {
public:
    WaterNode() : MapItem(MapItemWaterNode) {}

    ShipMix ships;
    std::vector<std::unique_ptr<Fleet>> fleets;  // those that left this node, newest first
    uint8_t owner = 0;
    uint8_t waterType = 1;
    uint8_t linkCount = 0;
    uint16_t firstLink = 0;
    uint8_t portCount = 0;
    uint16_t firstPort = 0;
    uint8_t flags = 0;
};

class WaterNetwork {
public:
    uint16_t nodeCount() const { return uint16_t(nodes.size()); }
    // The node of an index; "Array out of range (id=%d)" at or beyond the count.
    WaterNode& nodeAt(int32_t index) const;
    // The node's index, -1 when it is not one of this network's.
    int indexOf(const WaterNode* node) const;
    // The fleets, nodes, links and ports go; an empty network is left.
    void clear();
    // The network's day. Stand-in: the daily rules of ports and fleets come with the transport
    // rules; until then nothing happens.
    void dailyUpdate(CampaignWorld& world) {}

    std::vector<std::unique_ptr<WaterNode>> nodes;
    std::vector<uint16_t> links;  // node ids; each node names a run
    std::vector<uint16_t> ports;  // place ids; each node names a run
};

// The first node after from on a water route to to, NoRoute when there is none or when either
// end is NoRoute. Without anyOwner no node held by the enemy of from's holder is passed. With
// labels the route stays there for drawWaterRoute. Ids are checked against their tables.
uint16_t waterRoute(const WaterNetwork& network, uint16_t from, uint16_t to, bool anyOwner, const ShipMix* ships,
                    RouteLabels* labels);

// The route a search with labels found: a line in colour 255 between each node and the one
// before it, from to back to from.
void drawWaterRoute(const RouteLabels* labels, const WaterNetwork& network, MapView& view, Viewport& viewport,
                    uint16_t from, uint16_t to);
