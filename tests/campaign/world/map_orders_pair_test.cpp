// Builds and fleet orders sent on one machine of a linked pair and applied on both at the next
// pump: both worlds keep the same hash after every round. An order naming a place of the other
// side, a build the place cannot make or pay for, ships that are not there, or a journey to a
// place the world lacks is refused by its own machine and never sent; one sent all the same (by
// hand here) changes nothing on either machine.
#include "campaign/world/map_orders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/orders.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/world/build_queue.h"
#include "campaign/world/campaign_world.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/rules/stores_fixture.h"
#include "tests/campaign/world/forces_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/error_of.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/shell/link/link_pair.h"

using namespace world_test;

namespace {

CampaignWorld* machineWorld[2] = {};
// The clock of both machines while the orders are given.
const GameTime When(600, 3600000);

class OrderScreen : public LinkReceiver {
public:
    OrderScreen() : LinkReceiver("CampaignOrder") {}
    void onMessage(LinkMessage* m) override {
        CampaignWorld& w = *machineWorld[LinkPair::current()];
        if (m->type == CityBuild) acted.push_back(applyCityBuildMessage(w, *m));
        if (m->type == ShipOrder) acted.push_back(applyShipOrderMessage(w, *m, &When));
        if (m->type == UnitOrder) acted.push_back(applyUnitOrderMessage(w, *m));
    }
    std::vector<bool> acted;
};

ShipMix mix(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) { return ShipMix{{c0, c1, c2, c3}}; }

// Places: 0 the Union's rich city, 1 the Confederacy's rich city with a shipyard, 2 a poor
// Union city, 3 a Union fort. Water nodes 0 (the Union's, ships) - 1 - 2 (the Confederacy's).
void build(CampaignWorld& w) {
    world_test::addForces(w.sides, 1, {at(10, 10)});
    world_test::addForces(w.sides, 2, {at(50, 50)});
    addCity(w, "Washington", 1, 0, 40)->cityStores = storesOf(4000, 4000, 4000, 4000);
    City* richmond = addCity(w, "Richmond", 2, 0, 40);
    richmond->cityStores = storesOf(4000, 4000, 4000, 4000);
    richmond->typeFlags |= PlaceShipyard;
    addCity(w, "Poor", 1, 0, 8);
    addPlace(w, "Fort", 1)->supplierId = 0;
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_unique<WaterNode>();
        node->position = at(30 * i, 100);
        w.waterNetwork.nodes.push_back(std::move(node));
    }
    w.waterNetwork.links = {1, 0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        w.waterNetwork.nodes[size_t(i)]->firstLink = uint16_t(i == 0 ? 0 : 2 * i - 1);
        w.waterNetwork.nodes[size_t(i)]->linkCount = uint8_t(i == 1 ? 2 : 1);
    }
    w.waterNetwork.nodeAt(0).owner = WaterHeldBySide1;
    w.waterNetwork.nodeAt(0).ships = mix(2, 3, 0, 0);
    w.waterNetwork.nodeAt(2).owner = WaterHeldBySide2;
    w.waterNetwork.nodeAt(2).ships = mix(0, 1, 4, 0);
}

int sendRawBuild(uint8_t kind, uint16_t place, uint8_t amount) {
    auto* payload = new uint8_t[CityBuildSize];
    payload[0] = kind;
    bytes::putLe16(payload + 1, place);
    payload[3] = amount;
    return gameOptions->link->sendMessage(CityBuild, payload, CityBuildSize);
}

// What comes of a step: applied on both, refused on both alike, or refused by the sender's
// own machine and never sent.
enum class Outcome { Applied, RefusedAlike, RefusedHere };

struct Step {
    std::function<int(CampaignWorld&)> send;
    Outcome outcome;
};
struct Round {
    std::vector<Step> master, other;
};

std::vector<Round> rounds() {
    auto build = [](uint8_t kind, uint16_t place, uint8_t amount) {
        return [=](CampaignWorld& w) { return sendCityBuildMessage(w, kind, w.places.at(place), amount); };
    };
    auto fleet = [](ShipMix ships, uint8_t side, uint16_t from, uint16_t to) {
        return [=](CampaignWorld& w) { return sendShipOrderMessage(w, ships, side, from, to, When, &When); };
    };
    auto march = [](uint8_t side, int x) {
        return [=](CampaignWorld& w) {
            OrderRecord order;
            order.set(OrderMarch, TransportRoad, at(x, 20));
            return sendUnitOrderMessage(w, w.sides.find(side)->firstChild->firstChild->firstChild->firstChild, order);
        };
    };
    // A journey by water to a place the world does not have.
    auto lostJourney = [](CampaignWorld& w) {
        OrderRecord order;
        order.set(OrderMarch, TransportWater, at(30, 20));
        order.originPlace = 0;
        order.destinationPlace = 99;
        return sendUnitOrderMessage(w, w.sides.find(1)->firstChild->firstChild->firstChild->firstChild, order);
    };
    // Dated off the clocks: checked against the clock by the sender, or sent unchecked.
    auto dated = [](GameTime time, bool checked) {
        return [=](CampaignWorld& w) {
            return sendShipOrderMessage(w, mix(1, 0, 0, 0), 1, 0, 2, time, checked ? &When : nullptr);
        };
    };
    const Outcome Applied = Outcome::Applied, Alike = Outcome::RefusedAlike, Here = Outcome::RefusedHere;
    return {
        // Regiments in both capitals, a fort's walls and a fleet each way.
        {{{build(0, 0, 2), Applied}, {build(BuildFortification, 3, 1), Applied},
          {fleet(mix(1, 2, 0, 0), 1, 0, 2), Applied}, {march(1, 30), Applied}},
         {{build(4, 1, 1), Applied}, {fleet(mix(0, 0, 3, 0), 2, 2, 0), Applied}, {march(2, 40), Applied}}},
        // The other side's places and nodes, unknown places, and builds that cannot be made.
        {{{build(0, 1, 1), Here},
          {[](CampaignWorld&) { return sendRawBuild(0, 99, 1); }, Alike},
          {[](CampaignWorld&) { return sendRawBuild(BuildKindCount, 0, 1); }, Alike},
          {build(0, 2, 50), Here},                  // more than the poor city pays for
          {build(BuildFortification, 3, 2), Here},  // one at a time, and one is pending
          {build(0, 0, 0), Here},
          {fleet(mix(0, 1, 0, 0), 1, 2, 0), Here},  // the enemy's node
          {fleet(mix(2, 0, 0, 0), 1, 0, 2), Here},  // only one left
          {fleet(mix(0, 0, 0, 0), 1, 0, 2), Here},
          {fleet(mix(1, 0, 0, 0), 1, 0, 0), Here},
          {fleet(mix(1, 0, 0, 0), 1, 0, 9), Here},
          // Dated two days off the clocks: no machine's own clock is ever that far from the other's.
          {dated(GameTime(602, 3600000), true), Here},
          {dated(GameTime(602, 3600000), false), Alike},
          {dated(GameTime(0, 0), false), Alike},
          {lostJourney, Here}},
         {{build(12, 0, 1), Here}, {fleet(mix(0, 0, 1, 0), 1, 0, 2), Here}, {march(1, 35), Here}}},
        {{{build(0, 0, 1), Applied}}, {{build(BuildFortification, 1, 1), Applied}}},
    };
}

class MapOrdersPairTest : public ::testing::Test {};

TEST_F(MapOrdersPairTest, BothWorldsApplyTheSameOrdersAndRefuseTheSameMessages) {
    LinkPair pair(7);
    pair.faults = {20, 20, 10, 20};
    CampaignWorld worlds[2];
    const std::vector<Round> script = rounds();
    OrderScreen screens[2];
    std::vector<uint64_t> hashes[2];
    auto run = [&](int side) {
        return [&, side] {
            pair.machine(side).defaultAnswer = 0;
            for (RealismIndex r : {RealismProduction, RealismAttrition, RealismEngineering, RealismSupplies})
                ASSERT_TRUE(gameOptions->realism[r].set(4));
            build(worlds[side]);
            machineWorld[side] = &worlds[side];
            hashes[side].push_back(worldHash(worlds[side]));
            for (const Round& round : script) {
                for (const Step& step : side == 0 ? round.master : round.other) {
                    const uint32_t sendsBefore = gameOptions->link->nextSendSequence;
                    const int sent = step.send(worlds[side]);
                    const bool refusedHere = step.outcome == Outcome::RefusedHere;
                    EXPECT_EQ(sent == SendRefusedHere, refusedHere) << sent;
                    EXPECT_EQ(gameOptions->link->nextSendSequence == sendsBefore, refusedHere);
                }
                screens[side].pump(true);
                hashes[side].push_back(worldHash(worlds[side]));
            }
        };
    };
    orderOfBattleServices = {};
    orderOfBattleServices.activeSideList = [] { return &machineWorld[LinkPair::current()]->sides; };
    pair.run(run(0), run(1));
    orderOfBattleServices = {};

    std::vector<bool> expected;
    for (const Round& round : script)
        for (const auto* steps : {&round.master, &round.other})
            for (const Step& step : *steps)
                if (step.outcome != Outcome::RefusedHere) expected.push_back(step.outcome == Outcome::Applied);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(pair.machine(side).error, "");
        EXPECT_EQ(screens[side].acted, expected);
        CampaignWorld& w = worlds[side];
        EXPECT_EQ(w.buildQueue.count(), 5);
        EXPECT_EQ(w.buildQueue.daysLeft(w.places.at(0), 0), buildDays(0, w.places.at(0)));
        EXPECT_EQ(w.waterNetwork.nodeAt(0).ships.ships[1], 1);
        EXPECT_EQ(w.waterNetwork.nodeAt(0).fleets.size(), 1u);
        EXPECT_EQ(w.waterNetwork.nodeAt(2).ships.ships[2], 1);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    ASSERT_EQ(hashes[0].size(), script.size() + 1);
    EXPECT_NE(hashes[0][1], hashes[0][0]);
    EXPECT_EQ(hashes[0][2], hashes[0][1]);  // the refused round
    EXPECT_NE(hashes[0][3], hashes[0][2]);
}

// A unit order from the peer is outside input: every field must fit the world before the
// formation takes it, or the next hour of movement looks up a place that is not there. The
// same message is refused by both machines alike: the check reads only it and the world.
class PeerUnitOrders : public DataDirTest {};

TEST_F(PeerUnitOrders, AnOrderNamingWhatTheWorldLacksIsRefusedAndTheDayMovesOn) {
    world_test::WorldOptions options;
    options.options.ownSide = 1;
    const int32_t unit = MapUnit;
    struct Case {
        const char* what;
        int8_t type;
        uint8_t transport;
        MapPoint point;
        int16_t from, to;
        bool taken;
    } cases[] = {
        {"a march on the road", 0, TransportRoad, at(1450, 750), -1, -1, true},
        {"by rail between two stations", 0, TransportRail, at(1500, 800), Manassas, Richmond, true},
        {"by water between two ports", 0, TransportWater, at(1700, 850), Richmond, FortMonroe, true},
        {"by water to a place that is not there", 0, TransportWater, at(1700, 850), Richmond, 99, false},
        {"by water from no place", 0, TransportWater, at(1700, 850), -1, FortMonroe, false},
        {"by water to a place off the water", 0, TransportWater, at(1450, 700), Richmond, Manassas, false},
        {"by rail from a place off the rail", 0, TransportRail, at(1500, 800), Cincinnati, Richmond, false},
        {"on the road with places", 0, TransportRoad, at(1450, 750), Manassas, Richmond, false},
        {"to a point left of the map", 0, TransportRoad, MapPoint{-unit, 700 * unit}, -1, -1, false},
        {"to a point below the map", 0, TransportRoad, MapPoint{1450 * unit, 1700 * unit}, -1, -1, false},
        {"an order type 9", 9, TransportRoad, at(1450, 750), -1, -1, false},
        {"by a transport 3", 0, 3, at(1450, 750), -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer's brigade stands in Richmond, where a journey by water would start.
        CampaignWorld w;
        world_test::buildSmallScenario(w, true);
        w.linkPortsToWaterNodes();
        Formation* brigade = w.sides.find(2)->firstChild->firstChild->firstChild->firstChild->nextSibling;
        brigade->setPositionDown(w.places.at(Richmond)->position);
        const uint32_t reference = encodeUnitRef(w.sides, brigade);
        LinkMessage m;
        m.type = UnitOrder;
        m.length = UnitOrderSize;
        m.fromPeer = 1;
        bytes::putLe32(m.payload, reference);
        m.payload[4] = uint8_t(c.type);
        m.payload[5] = c.transport;
        bytes::putLe32(m.payload + 6, uint32_t(c.point.x));
        bytes::putLe32(m.payload + 10, uint32_t(c.point.y));
        bytes::putLe16(m.payload + 14, uint16_t(c.from));
        bytes::putLe16(m.payload + 16, uint16_t(c.to));
        const uint64_t before = worldHash(w);
        EXPECT_EQ(applyUnitOrderMessage(w, m), c.taken);
        if (!c.taken) {
            EXPECT_EQ(worldHash(w), before);
        }
        EXPECT_EQ(brigade->destinationOrder.point == c.point, c.taken);
        // The first hours: a journey starts at once from where the brigade stands.
        for (GameTime hour(600, 7 * CentisecondsPerHour); hour.timeOfDay < 9 * CentisecondsPerHour;
             hour.add(CentisecondsPerHour))
            ASSERT_EQ(errorOf([&] { moveOneHour(w, nullptr, hour, CentisecondsPerHour); }), "<no error>");
    }
}

} // namespace
