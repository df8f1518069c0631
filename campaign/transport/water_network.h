// The water network: nodes of rivers and coasts joined by water links and tied to the port
// places beside them. Ships are counted by class; they lie at nodes or sail in fleets from
// node to node, fight for the nodes they reach and bombard enemy ports once a day.
// Formations are carried from node to node and land at their destination, or at a port on
// the way when the way is barred.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/transport/route_labels.h"
#include "campaign/places/map_item.h"

class CampaignWar;
class CampaignWorld;
class Formation;
class MapView;
class Viewport;
struct VictoryPoints;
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
    // The sum of count x class weight.
    uint32_t strength() const;
    // The lowest speed among the classes present; 15 without ships.
    uint8_t slowestSpeed() const;
    // percent of the ships (at least one with atLeastOne) sunk one by one, each of a class
    // drawn from the first game generator until one with ships comes up.
    void randomLosses(uint8_t percent, bool atLeastOne);

    friend bool operator==(const ShipMix&, const ShipMix&) = default;
};

// The strength of a ship of the class: 3, 5, 1 or 2.
uint8_t shipClassWeight(int shipClass);
// Its worth when it bombards: 3, 3, 1 or 2.
uint8_t shipClassValue(int shipClass);
// Its speed: 15, 5, 10 or 5.
uint8_t shipClassSpeed(int shipClass);
// The power, 0 to 5, of the ships' bombardment of a port with works of the level and a garrison
// of so many regiments: at 0 the port never falls.
uint32_t bombardmentPower(const ShipMix& ships, uint32_t level, uint32_t regiments);

class Fleet {
public:
    Fleet() = default;
    Fleet(const ShipMix& mix, uint8_t side) : ships(mix), side(side) {}

    // The fleet's new plan from node from to node to, starting at the time: it sails for the
    // first node of a route its ships may take (through enemy waters when no other exists,
    // straight for to when there is none at all), due when the route's cost has passed, and
    // is put on the chain of node from, which owns it from then on. A node outside the
    // network is an error.
    static void planMove(WaterNetwork& network, std::unique_ptr<Fleet> fleet, uint16_t from, uint16_t to,
                         const GameTime& time);

    ShipMix ships;
    uint8_t side = 0;
    uint16_t from = NoRoute;
    uint16_t to = NoRoute;
    uint16_t hop = NoRoute;
    GameTime due;
};

// A formation carried by water.
struct WaterTransport {
    uint16_t atNode = NoRoute;    // the node it last reached; none before the first
    uint16_t nextNode = NoRoute;  // none while landing
    uint16_t destination = NoRoute;
    GameTime due;
    uint8_t side = 0;
    Formation* unit = nullptr;  // not owned
    uint8_t landing = 0;
};

// WaterNode::owner
constexpr uint8_t WaterHeldBySide1 = 0x01;
constexpr uint8_t WaterHeldBySide2 = 0x02;

class WaterNode : public MapItem {
public:
    WaterNode() : MapItem(MapItemWaterNode) {}
    // Frees the fleets under way from here.
    ~WaterNode() override = default;

    // Its mark, with ships or without, and the flags of the sides that hold it.
    void draw(MapView* view, Viewport& viewport, Point screen) override;
    // On top when selected; shown while the player picks a water destination or when ships
    // lie here or sail from here; else hidden.
    int8_t mapLayer(MapView* view) override;
    // Four rows, one a ship class: its picture and the ships here and in the fleets.
    void drawInfoPanel(Viewport& viewport) override;
    // One row of the panel for one class; with taken, the ships left here and those taken.
    void drawShipClassPanel(Viewport& viewport, int shipClass, const uint8_t* taken);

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
    // The transports, fleets, nodes, links and ports go; an empty network is left.
    void clear();
    // Before a fought battle: the nodes with their ships and fleets, the links and the ports
    // go; the carried formations stay with their step time, to go on once the nodes are back.
    void clearForBattle() {
        nodes.clear();
        links.clear();
        ports.clear();
    }
    // The carried formations are dropped (they are not touched); the nodes stay.
    void clearTransports() { transports.clear(); }
    // The network's day: the ships bombard the enemy ports beside them, for the war when one
    // is given (null: a world on its own).
    void dailyUpdate(CampaignWorld& world, CampaignWar* war);

    // The formation goes by water from place from to place to: first to the node of from.
    // False, and nothing planned, when from lies on no node.
    bool planMove(CampaignWorld& world, Formation* f, uint16_t from, uint16_t to, const GameTime& now);
    // A formation that is deleted leaves the water: its journey ends with it.
    void dropUnit(const Formation* f);
    // Every quarter of an hour up to now: the fleets of every node in id order, then the
    // transports. The first call makes one step.
    void advance(CampaignWorld& world, const GameTime& now);
    // The fleets of node id whose time has come reach their next node: they fight its ships
    // when it is the enemy's, hold it, and sail on or join the ships there.
    void fleetStep(uint16_t id, const GameTime& now);
    // Ships lying next to an enemy port bombard it; a port that falls passes to the node's
    // holder, its victory points with it, and its garrison withdraws. With a war its points
    // move, its opponent lets the garrison go, and it is told what happened as a battle's
    // report (the port and the node); a world on its own tells nobody.
    void bombardPorts(CampaignWorld& world, CampaignWar* war);
    // A node linked to this one is held by another side and has ships.
    bool nodeThreatened(const WaterNode& node) const;
    // The ships lying beside the port, of another side than holder, would take it from holder at
    // dawn, were nobody in it: their bombardment can make it fall.
    bool shipsCouldTake(const Facility& port, uint8_t holder) const;
    // A boat of the side sailing from place from to place to would be stopped on the way in water
    // the other side holds, as the transport is, at a port there their ships could take back, or
    // where every port is its own and lies no nearer its end than from.
    bool landsShort(const CampaignWorld& world, const Facility& from, const Facility& to, uint8_t side) const;
    uint16_t linkTarget(uint32_t link) const;

    GameTime lastStep;
    std::vector<std::unique_ptr<WaterTransport>> transports;  // newest first

    std::vector<std::unique_ptr<WaterNode>> nodes;
    std::vector<uint16_t> links;  // node ids; each node names a run
    std::vector<uint16_t> ports;  // place ids; each node names a run
};

// The first node after from on a water route to to, NoRoute when there is none or when either
// end is NoRoute. Without anyOwner no node held by the enemy of from's holder is passed. With
// ships, classes 0 and 1 bar water of type 2, classes 2 and 3 water of type 1, and the legs
// cost their distance at the slowest ship's speed (20 without ships), type 1 water 75 and
// type 2 water 150 percent of it, other types nothing. With labels the route stays there for
// drawWaterRoute. Ids are checked against their tables; a full queue throws "water queue
// full".
uint16_t waterRoute(const WaterNetwork& network, uint16_t from, uint16_t to, bool anyOwner, const ShipMix* ships,
                    RouteLabels* labels);
// The first node of a route for the side's boats from node from to node to through no water the
// other side holds (but to's own), or NoRoute.
uint16_t waterRouteFor(const WaterNetwork& network, uint16_t from, uint16_t to, uint8_t side);
// The cost of the route found through any waters, 0 when there is none.
uint32_t waterRouteCost(const WaterNetwork& network, uint16_t from, uint16_t to, const ShipMix* ships);
// One search for the cost without ships from from to every node (labels' costs; Unreached for
// none and for from itself): each as waterRouteCost gives it.
void waterRouteCosts(const WaterNetwork& network, uint16_t from, RouteLabels& labels);

