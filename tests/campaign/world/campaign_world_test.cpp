/*
 * Checks three services of the campaign world on a small built scenario: which water node and port
 * facilities each place gets from linkPortsToWaterNodes, whether waterRouteExists joins two places
 * through the water network, and whether worldHash changes for each kind of world state. Each test
 * builds its worlds afresh with buildSmallScenario and runs linkPortsToWaterNodes before it reads
 * ports or hashes. The fixture runs in a data directory of its own.
 */
#include "campaign/world/campaign_world.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/core/error.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"

using namespace world_test;

namespace {

// In a directory of its own: an error leaves its report there.
class CampaignWorldTest : public DataDirTest {
protected:
    // The settings object the world is built under, kept alive for the whole test.
    WorldOptions options;
};

TEST_F(CampaignWorldTest, PortsLearnTheirNodesAndShipyardsTheirFlag) {
    CampaignWorld world;
    // The false argument builds the scenario without the fuller contents that the hash test asks
    // for with true.
    buildSmallScenario(world, false);
    // Must run before the checks: this call writes waterNode and the port and shipyard flags into
    // each place listed in the water network.
    world.linkPortsToWaterNodes();
    struct Expect {
        uint16_t id;
        uint16_t node;
        uint16_t flags;  // port and shipyard flags
        uint8_t landing, landingExtra, station, trains;
    } expected[] = {
        {Richmond, 0, PlacePort | PlaceShipyard, 1, 0, 0, 0},  // a city of production kind 0
        {Cincinnati, 2, PlacePort, 1, 0, 0, 0},                // kind 1 builds no ships
        {FortMonroe, 1, PlacePort, 1, 9, 0, 0},                // no rail links: no station
        {Norfolk, 0, 0, 0, 0, 0, 0},                           // listed, but no landing
        {Manassas, NoPlaceId, 0, 0, 0, 1, 0},                  // keeps its station
    };
    // Each row is one place read back from the place table; the place's name is streamed into
    // every failure so a broken row can be found.
    for (const Expect& e : expected) {
        const Facility* p = world.places.at(e.id);
        EXPECT_EQ(p->waterNode, e.node) << p->name();
        EXPECT_EQ(p->typeFlags & (PlacePort | PlaceShipyard), e.flags) << p->name();
        EXPECT_EQ(p->landing, e.landing) << p->name();
        EXPECT_EQ(p->landingExtra, e.landingExtra) << p->name();
        EXPECT_EQ(p->railStation, e.station) << p->name();
        EXPECT_EQ(p->trainsAvailable, e.trains) << p->name();
    }

    // A port id outside the place table is an error, not a write elsewhere.
    world.waterNetwork.ports[0] = SmallPlaceCount;
    // The first port entry now names an id one past the table, so the whole link pass is expected
    // to throw rather than touch any place.
    EXPECT_THROW(world.linkPortsToWaterNodes(), Error);
}

TEST_F(CampaignWorldTest, WaterRoutesJoinPortsOfLinkedNodes) {
    CampaignWorld world;
    buildSmallScenario(world, false);
    world.linkPortsToWaterNodes();
    // The new node gets index 3 after the scenario's nodes 0 to 2, with no links, so a place on it
    // reaches no other node.
    addWaterNode(world, at(0, 0), {}, {});  // an isolated lake
    Facility* inland = world.places.at(Manassas);
    Facility* lakeside = addPlace(world, "Lakeside", 1);
    // Set by hand: linkPortsToWaterNodes has already run, so this place is in no port list.
    lakeside->waterNode = 3;
    EXPECT_TRUE(world.waterRouteExists(world.places.at(Richmond), world.places.at(Cincinnati)));
    // Richmond and Norfolk both sit on node 0, so two places on the same node count as a route
    // without any link.
    EXPECT_TRUE(world.waterRouteExists(world.places.at(Richmond), world.places.at(Norfolk)));  // one node
    EXPECT_FALSE(world.waterRouteExists(world.places.at(Richmond), inland));
    EXPECT_FALSE(world.waterRouteExists(lakeside, world.places.at(FortMonroe)));
}

TEST_F(CampaignWorldTest, TheHashSeesEveryPartOfTheWorld) {
    auto build = [](CampaignWorld& w) {
        buildSmallScenario(w, true);
        w.linkPortsToWaterNodes();
    };
    CampaignWorld a, b;
    build(a);
    build(b);
    // The baseline: two worlds built the same way must hash alike, or none of the checks below
    // would mean anything.
    ASSERT_EQ(worldHash(a), worldHash(b));

    // Each entry changes exactly one part of a freshly built world; the label names that part in a
    // failure.
    const std::pair<const char*, std::function<void(CampaignWorld&)>> changes[] = {
        {"an owner", [](CampaignWorld& w) { w.places.at(Norfolk)->setOwner(1); }},
        {"stores", [](CampaignWorld& w) { w.places.at(Richmond)->stores()->amount[2] += 1; }},
        {"a state's regiments", [](CampaignWorld& w) { w.states.at(1)->nextRegimentNumber = 7; }},
        {"a rail link", [](CampaignWorld& w) { w.railLinks[0] = FortMonroe; }},
        {"a build order", [](CampaignWorld& w) { w.buildQueue.clear(); }},
        {"ships", [](CampaignWorld& w) { w.waterNetwork.nodes[1]->ships.ships[2] = 1; }},
        {"men", [](CampaignWorld& w) { asRegiment(w.sides.find(1)->firstChild->firstChild->firstChild->firstChild->firstChild)->menPresent -= 1; }},
        {"a garrison", [](CampaignWorld& w) { w.places.at(Richmond)->garrison = nullptr; }},
        {"the place a formation holds",
         [](CampaignWorld& w) { w.sides.find(2)->firstChild->firstChild->firstChild->firstChild->place = w.places.at(Manassas); }},
        {"an encounter",
         [](CampaignWorld& w) { w.encounters.append(std::make_unique<Encounter>(at(1, 1), GameTime(), EncounterBattle)); }},
    };
    // A fresh world for each change, so only one part differs from world a.
    for (const auto& [what, change] : changes) {
        CampaignWorld c;
        build(c);
        // Compared with a, which was never changed, so each entry is tested on its own.
        change(c);
        EXPECT_NE(worldHash(c), worldHash(a)) << what;
        // Forget the place before the table goes, as a reader would never leave it.
        c.sides.find(2)->firstChild->firstChild->firstChild->firstChild->place = nullptr;
    }
}

} // namespace
