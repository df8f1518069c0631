#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/screens/map_view.h"
#include "framework/graphics/viewport.h"
#include "tests/campaign/transport/transport_fixture.h"
#include "tests/campaign/world/told_war.h"

using namespace transport_test;

namespace {

const GameTime Start(500, 0);

ShipMix mix(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) { return ShipMix{{c0, c1, c2, c3}}; }

// Nodes 0 - 1 - 2 thirty map units apart; places 0, 1 and 2 five units off them are their
// ports, place 3 a second port of node 1.
world_test::Forces buildWaters(CampaignWorld& world) {
    addWaterNodes(world, {at(0, 0), at(30, 0), at(60, 0)}, {{1}, {0, 2}, {1}});
    for (MapPoint p : {at(0, 5), at(30, 5), at(60, 5), at(30, -5)}) world_test::addPlace(world, "Port", 1, p);
    addPorts(world, 0, {0});
    addPorts(world, 1, {1, 3});
    addPorts(world, 2, {2});
    return world_test::addForces(world.sides, 1, {at(0, 5)});
}

Formation* embarkIn(CampaignWorld& world, Formation* f, uint16_t to) {
    f->currentOrder.originPlace = 0;
    f->currentOrder.point = world.places.at(to)->position;
    world.waterNetwork.planMove(world, f, 0, to, Start);
    return f;
}

class WaterTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        options.options.seedGenerators(11);
        forces = buildWaters(world);
        water.advance(world, Start);  // the clock of the steps starts here
    }
    WaterNode& node(uint16_t id) { return water.nodeAt(id); }
    Formation* embark(Formation* f, uint16_t to) { return embarkIn(world, f, to); }

    world_test::WorldOptions options;
    CampaignWorld world;
    WaterNetwork& water = world.waterNetwork;
    world_test::Forces forces;
};

TEST_F(WaterTest, LegsCostByWaterTypeAndSpeedAndShipsKeepToTheirWaters) {
    struct Case {
        uint8_t waterType;
        const ShipMix* ships;
        uint32_t cost;  // of the leg 0 to 1, 16 travel steps; 0 for no route
    };
    const ShipMix frigates = mix(2, 0, 0, 0), gunboats = mix(0, 0, 3, 0), both = mix(1, 0, 1, 0);
    const Case cases[] = {
        {0, nullptr, 288000}, {1, nullptr, 216000}, {2, nullptr, 432000}, {7, nullptr, 0},
        {0, &frigates, 384000},  // speed 15
        {2, &frigates, 0},       // barred
        {1, &gunboats, 0},       // barred
        {2, &gunboats, 864000},  // speed 10, half as fast again
        {1, &both, 0},           {2, &both, 0},
    };
    for (const Case& c : cases) {
        node(1).waterType = c.waterType;
        RouteLabels labels;
        const uint16_t hop = waterRoute(water, 0, 1, false, c.ships, &labels);
        if (c.waterType == 7) {  // water that costs nothing is still a way
            EXPECT_EQ(hop, 1);
            EXPECT_EQ(labels[1].cost, 0u);
            continue;
        }
        EXPECT_EQ(hop == NoRoute ? 0 : labels[1].cost, c.cost) << int(c.waterType);
        EXPECT_EQ(waterRouteCost(water, 0, 1, c.ships), c.cost) << int(c.waterType);
    }
    node(1).waterType = 0;
    node(1).owner = 2;
    node(0).owner = 1;
    EXPECT_EQ(waterRoute(water, 0, 2, false, nullptr, nullptr), NoRoute);
    EXPECT_EQ(waterRoute(water, 0, 2, true, nullptr, nullptr), 1);
    EXPECT_EQ(waterRoute(water, NoRoute, 2, true, nullptr, nullptr), NoRoute);
    EXPECT_THROW(waterRoute(water, 0, 9, true, nullptr, nullptr), Error);

    // Nodes on one spot in a ring: every leg is free and the search still ends.
    CampaignWorld flat;
    addWaterNodes(flat, {at(1, 1), at(1, 1), at(1, 1), at(1, 1)}, {{1, 3}, {2, 0}, {3, 1}, {0, 2}}, 0);
    EXPECT_NE(waterRoute(flat.waterNetwork, 0, 2, true, nullptr, nullptr), NoRoute);
}

// One search from a node gives every other node's cost as a search for that node alone: the
// fleets' pass reads them so. Waters of each type, a shortcut through costlier water, an
// unreachable node, and a node beside another at no cost.
TEST_F(WaterTest, OneSearchGivesEveryNodesCostAsItsOwnSearchDoes) {
    CampaignWorld w;
    addWaterNodes(w,
                  {at(0, 0), at(40, 0), at(80, 0), at(40, 40), at(80, 40), at(80, 40), at(200, 200)},
                  {{1, 3}, {0, 2, 3}, {1, 4}, {0, 1, 4}, {2, 3, 5}, {4}, {}});
    const uint8_t types[] = {0, 1, 2, 0, 1, 0, 0};
    for (uint16_t i = 0; i < 7; ++i) w.waterNetwork.nodeAt(i).waterType = types[i];
    RouteLabels costs;
    for (uint16_t from = 0; from < 7; ++from) {
        waterRouteCosts(w.waterNetwork, from, costs);
        for (uint16_t to = 0; to < 7; ++to) {
            const uint32_t one = costs[to].cost == Unreached ? 0 : costs[to].cost;
            EXPECT_EQ(one, waterRouteCost(w.waterNetwork, from, to, nullptr)) << from << " to " << to;
        }
    }
}

TEST_F(WaterTest, AFormationIsCarriedNodeByNodeAndLandsAtItsDestination) {
    Formation* brigade = embark(forces.brigades[0], 2);
    EXPECT_EQ(brigade->movementState, MovementInTransit);
    water.lastStep = GameTime();
    water.advance(world, hoursAfter(Start, 2));  // the first call makes one step only
    EXPECT_EQ(water.lastStep, hoursAfter(Start, 2));
    EXPECT_EQ(water.transports[0]->atNode, 0);  // and no further
    EXPECT_EQ(water.transports[0]->nextNode, 1);
    water.advance(world, hoursAfter(Start, 4));  // 48 minutes a leg
    ASSERT_EQ(water.transports.size(), 1u);
    EXPECT_EQ(water.transports[0]->landing, 1);
    water.advance(world, hoursAfter(Start, 4.25));
    EXPECT_TRUE(water.transports.empty());
    EXPECT_EQ(brigade->position, at(60, 5));
    EXPECT_EQ(brigade->movementState, MovementUnderWay);
    EXPECT_EQ(brigade->currentOrder.type, 0);
}

TEST_F(WaterTest, AnOrderGivenBeforeTheFirstNodeLeavesTheUnitWhereItIsUntilItGetsThere) {
    // A port 40 map units off node 0: an hour's row out to it.
    const uint16_t far = world.places.count();
    world_test::addPlace(world, "Far Port", 1, at(0, 40));
    addPorts(world, 0, {0, far});
    Formation* brigade = forces.brigades[0];
    brigade->position = at(0, 40);
    brigade->currentOrder.originPlace = int16_t(far);
    brigade->currentOrder.point = world.places.at(2)->position;
    ASSERT_TRUE(water.planMove(world, brigade, far, 2, Start));
    water.advance(world, hoursAfter(Start, 0.25));
    const MapPoint halfway = brigade->position;
    EXPECT_LT(halfway.y, at(0, 40).y);
    // The day's battle sends it back to hold where it is: its order names no place now.
    OrderRecord hold;
    hold.set(OrderHold, TransportRoad, halfway);
    brigade->currentOrder = hold;
    water.advance(world, hoursAfter(Start, 0.5));
    EXPECT_EQ(brigade->position, halfway);
    water.advance(world, hoursAfter(Start, 1.25));
    EXPECT_EQ(brigade->position, node(0).position);  // and on from the node as before
}

TEST_F(WaterTest, AWayBarredByTheEnemyEndsAshoreAtAPortOfTheNodeReached) {
    node(1).owner = 2;
    Formation* brigade = embark(forces.brigades[0], 2);
    water.advance(world, hoursAfter(Start, 3));
    EXPECT_TRUE(water.transports.empty());
    const MapPoint landed = brigade->position;
    EXPECT_TRUE(landed == at(30, 5) || landed == at(30, -5));
    EXPECT_EQ(brigade->currentOrder.point, landed);

    // Without ports it keeps its destination and goes ashore from the node it reached.
    node(1).portCount = 0;
    embark(brigade, 2);
    water.advance(world, hoursAfter(Start, 6));
    EXPECT_EQ(brigade->position, at(60, 5));
}

TEST_F(WaterTest, TransportsOutlastTheBattleClearOfTheNodes) {
    embark(forces.brigades[0], 2);
    water.clearForBattle();
    EXPECT_EQ(water.transports.size(), 1u);
    EXPECT_EQ(water.nodeCount(), 0);
    water.clear();
    EXPECT_TRUE(water.transports.empty());
}

// A brigade whose only regiment is too weak to keep is merged away at the day's upkeep, and
// the emptied brigade pruned, while a boat or a train carries it or it waits for a train.
TEST_F(WaterTest, AFormationDeletedOnTheWayLeavesTheBoatsAndTrains) {
    for (int carrier = 0; carrier < 3; ++carrier) {
        SCOPED_TRACE(carrier);
        CampaignWorld w;
        const world_test::Forces f = buildWaters(w);
        Formation* kept = world_test::addBrigade(f.division, at(0, 5));
        Formation* gone = f.brigades[0];
        static_cast<Regiment*>(gone->firstChild)->menPresent = 10;
        w.waterNetwork.advance(w, Start);
        if (carrier == 0) embarkIn(w, gone, 2);
        if (carrier == 1) {
            w.railNetwork.trains.push_back(std::make_unique<Train>());
            w.railNetwork.trains[0]->units = {gone, kept};
        }
        if (carrier == 2) {
            w.railNetwork.requests.push_back(std::make_unique<RailRequest>(0, 1, 1));
            w.railNetwork.requests[0]->units = {gone};
        }
        w.sides.startOfDayUpkeep();
        ASSERT_EQ(f.division->childCount, 1);
        EXPECT_EQ(f.division->firstChild, kept);
        EXPECT_TRUE(w.waterNetwork.transports.empty());
        EXPECT_TRUE(w.railNetwork.requests.empty());
        if (carrier == 1) {
            EXPECT_EQ(w.railNetwork.trains[0]->units, std::vector<Formation*>{kept});
        }
        // The next quarter hour moves nothing that has gone.
        w.waterNetwork.advance(w, hoursAfter(Start, 1));
    }
}

TEST_F(WaterTest, FleetsSailJoinTheShipsAtTheirDestinationAndTakeTheNodes) {
    Fleet::planMove(water, std::make_unique<Fleet>(mix(2, 0, 0, 0), 1), 0, 2, Start);
    ASSERT_EQ(node(0).fleets.size(), 1u);
    EXPECT_EQ(node(0).fleets[0]->hop, 1);
    Fleet::planMove(water, std::make_unique<Fleet>(ShipMix(), 2), 2, 1, Start);  // no ships
    water.advance(world, hoursAfter(Start, 3));
    EXPECT_EQ(node(2).ships, mix(2, 0, 0, 0));
    EXPECT_EQ(node(1).owner, 1);
    EXPECT_EQ(node(2).owner, 1);
    for (uint16_t id = 0; id < 3; ++id) EXPECT_TRUE(node(id).fleets.empty());
}

TEST_F(WaterTest, AWeakFleetIsBeatenOffAndAStrongOneDrivesTheShipsAway) {
    node(1).owner = 2;
    node(1).ships = mix(0, 10, 0, 0);  // strength 50
    Fleet::planMove(water, std::make_unique<Fleet>(mix(0, 0, 1, 0), 1), 0, 1, Start);
    water.advance(world, hoursAfter(Start, 2));
    // Fifty against one: the fleet loses its one ship and the node keeps all of its.
    EXPECT_EQ(node(1).owner, 2);
    EXPECT_EQ(node(1).ships, mix(0, 10, 0, 0));
    EXPECT_TRUE(node(0).fleets.empty() && node(1).fleets.empty());

    node(2).owner = 2;
    node(1).ships = mix(0, 0, 10, 0);  // strength 10 against 100
    Fleet::planMove(water, std::make_unique<Fleet>(mix(0, 20, 0, 0), 1), 0, 1, hoursAfter(Start, 2));
    water.advance(world, hoursAfter(Start, 6));  // the slow ships take 3.2 hours
    EXPECT_EQ(node(1).owner, 1);
    EXPECT_EQ(node(1).ships, mix(0, 19, 0, 0));  // five in a hundred of the stronger lost
    // The beaten ships, a quarter of them sunk, flee to the next node their side holds.
    ASSERT_EQ(node(1).fleets.size(), 1u);
    EXPECT_EQ(node(1).fleets[0]->side, 2);
    water.advance(world, hoursAfter(Start, 8));
    EXPECT_EQ(node(2).ships, mix(0, 0, 8, 0));
}

// A watcher of the war hears of each port that falls, taken from the water.
TEST_F(WaterTest, ShipsBombardEnemyPortsOnlyFromANodeOneSideHolds) {
    world_test::ToldWar war;
    const std::vector<std::string>& reports = war.texts;
    struct Heard : WarObserver {
        std::vector<const Facility*> taken;
        void changedHands(const Facility& place, uint8_t from, HandsChange how, const Formation*) override {
            EXPECT_EQ(from, 2);
            EXPECT_EQ(how, HandsChange::FromTheWater);
            taken.push_back(&place);
        }
    } heard;
    war.observer = &heard;
    world.places.at(1)->setOwner(2);
    world.places.at(3)->setOwner(2);
    node(1).ships = mix(0, 50, 0, 0);
    node(1).owner = 3;
    water.bombardPorts(world, &war);
    EXPECT_TRUE(reports.empty());

    node(1).owner = 1;
    Formation* garrison = forces.brigades[0];
    garrison->position = at(30, 6);
    world.places.at(1)->garrison = garrison;
    const OrderRecord before = garrison->currentOrder, beforeDestination = garrison->destinationOrder;
    water.bombardPorts(world, &war);
    ASSERT_EQ(reports.size(), 2u);  // an unfortified port under 150 guns falls or is shelled
    for (uint16_t p : {1, 3}) {
        const std::string& text = reports[p == 1 ? 0 : 1];
        const bool fell = text.find("fallen") != std::string::npos;
        EXPECT_EQ(world.places.at(p)->owner(), fell ? 1 : 2) << text;
        EXPECT_EQ(std::count(heard.taken.begin(), heard.taken.end(), world.places.at(p)), fell ? 1 : 0) << text;
        EXPECT_NE(text.find("Union navy"), std::string::npos);
        if (p == 1) {  // a garrison withdraws from a port that falls
            EXPECT_EQ(fell, garrison->currentOrder != before || garrison->destinationOrder != beforeDestination ||
                                !garrison->timedOrders.empty());
        }
    }
}

// The ports the ships beside them could take from a side are those their bombardment takes
// from it when nobody is in them: ships of the other side, on water one side holds, strong
// enough for the works (below that the port never falls).
TEST_F(WaterTest, ThePortsShipsCouldTakeAreThoseTheirBombardmentTakes) {
    struct Case {
        const char* what;
        uint8_t water;  // who holds the node
        ShipMix ships;
        uint8_t works;
        uint8_t holder;  // of the port
        bool taken;
    } cases[] = {
        {"four frigates of the Union", 1, mix(4, 0, 0, 0), 0, 2, true},
        {"four frigates of the Confederacy", 2, mix(4, 0, 0, 0), 0, 1, true},
        {"a gunboat", 1, mix(0, 0, 1, 0), 0, 2, true},
        {"four frigates against works they cannot batter down", 1, mix(4, 0, 0, 0), 2, 2, false},
        {"the holder's own frigates", 2, mix(4, 0, 0, 0), 0, 2, false},
        {"no ships", 1, mix(0, 0, 0, 0), 0, 2, false},
        {"frigates on water both sides hold", 3, mix(4, 0, 0, 0), 0, 2, false},
    };
    Facility& port = *world.places.at(2);  // the one port of node 2
    for (const Case& c : cases) {
        node(2).owner = c.water;
        auto lie = [&] {
            port.setOwner(c.holder);
            port.setFortification(c.works);
            node(2).ships = c.ships;
        };
        lie();
        EXPECT_EQ(water.shipsCouldTake(port, c.holder), c.taken) << c.what;
        bool fell = false;
        for (int day = 0; day < 20 && !fell; ++day) {
            lie();
            water.bombardPorts(world, nullptr);
            fell = port.owner() != c.holder;
        }
        EXPECT_EQ(fell, c.taken) << c.what;
    }
}

TEST_F(WaterTest, TheSameOrdersWithTheSameSeedGiveTheSameWorld) {
    auto run = [&](uint32_t seed) {
        options.options.seedGenerators(seed);
        CampaignWorld w;
        world_test::Forces f = buildWaters(w);
        w.waterNetwork.nodeAt(1).owner = 2;
        w.waterNetwork.nodeAt(1).ships = mix(1, 2, 3, 0);
        w.places.at(1)->setOwner(2);
        Fleet::planMove(w.waterNetwork, std::make_unique<Fleet>(mix(3, 3, 0, 0), 1), 0, 2, Start);
        embarkIn(w, f.brigades[0], 2);
        w.waterNetwork.advance(w, Start);
        w.waterNetwork.advance(w, hoursAfter(Start, 5));
        w.waterNetwork.bombardPorts(w, nullptr);
        return worldHash(w);
    };
    EXPECT_EQ(run(5), run(5));
}

} // namespace

namespace {

TEST_F(WaterTest, NodesShowWhenTheyHoldShipsAndTheirPanelRowsByClass) {
    MapView view(MapDetailView, {}, Point(100, 100));
    EXPECT_EQ(node(0).mapLayer(&view), MapLayerHidden);
    view.waterDisplay = 1;
    EXPECT_EQ(node(0).mapLayer(&view), 2);
    view.waterDisplay = 0;
    node(0).ships = mix(0, 2, 0, 0);
    EXPECT_EQ(node(0).mapLayer(&view), 2);
    node(0).setSelected(true);
    EXPECT_EQ(node(0).mapLayer(&view), MapLayerTop);

    OwnedViewport panel(Point(80, 4 * 78));
    panel.clear(0);
    node(0).drawInfoPanel(panel);
    auto px = [&](int x, int y) { return panel.image->pixels[y * 80 + x]; };
    EXPECT_EQ(px(0, 0), 240);        // the frame
    EXPECT_EQ(px(40, 78 + 5), 63);   // class 1 has ships
    EXPECT_EQ(px(40, 6), 242);       // class 0 has none: stippled over colour 56
    EXPECT_EQ(px(41, 5), 242);
    EXPECT_EQ(px(39, 6), 56);
    EXPECT_THROW(node(0).drawShipClassPanel(panel, 4, nullptr), Error);
}

} // namespace

namespace {

// A boat setting out from water nobody holds keeps out of the enemy's water where another way
// leads on: led through it by the shorter way, it landed its men at his port there.
TEST(WaterRouteTest, ABoatFromWaterNobodyHoldsSailsAroundTheEnemysWater) {
    world_test::WorldOptions options;
    options.options.seedGenerators(11);
    CampaignWorld world;
    // Nodes 0 - 1 - 2 in a line, and 0 - 3 - 2 the long way round; each with its port.
    addWaterNodes(world, {at(0, 0), at(30, 0), at(60, 0), at(30, 40)}, {{1, 3}, {0, 2}, {1, 3}, {0, 2}});
    for (MapPoint p : {at(0, 5), at(30, 5), at(60, 5), at(30, 45)}) world_test::addPlace(world, "Port", 0, p);
    for (uint16_t n = 0; n < 4; ++n) addPorts(world, n, {n});
    world.waterNetwork.nodeAt(1).owner = 2;
    const world_test::Forces f = world_test::addForces(world.sides, 1, {at(0, 5)});
    world.waterNetwork.advance(world, Start);
    Formation* brigade = embarkIn(world, f.brigades[0], 2);
    world.waterNetwork.advance(world, hoursAfter(Start, 8));
    EXPECT_TRUE(world.waterNetwork.transports.empty());
    EXPECT_EQ(brigade->position, at(60, 5));
}

} // namespace
