#include <gtest/gtest.h>

#include <string>

#include "campaign/army/formation.h"
#include "tests/campaign/transport/transport_fixture.h"

using namespace transport_test;

namespace {

const GameTime Start(500, 0);

// Three places 20 map units apart in a row: 0 - 1 - 2, the middle one a through place.
class RailTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        addRailPlaces(world, {at(0, 0), at(20, 0), at(40, 0)}, {{1}, {0, 2}, {1}});
        world.places.at(0)->trainsAvailable = 1;
        forces = world_test::addForces(world.sides, 1, {at(0, 0)});
        rail.report = [this](const char* text) { reports.push_back(text); };
    }
    Formation* sendTo(Formation* f, uint16_t to) {
        f->currentOrder.destinationPlace = int16_t(to);
        f->currentOrder.point = world.places.at(to)->position;
        f->destinationOrder.type = OrderMarch;
        rail.planMove(world, f, 0, to);
        return f;
    }

    world_test::WorldOptions options;
    CampaignWorld world;
    RailNetwork& rail = world.railNetwork;
    world_test::Forces forces;
    std::vector<std::string> reports;
};

TEST_F(RailTest, RoutesWeighLegsByLengthAvoidTheEnemyAndAlwaysEnd) {
    CampaignWorld w;
    // 0 to 3 directly is long (60 units); by 1 and 2 it is three legs of 10.
    addRailPlaces(w, {at(0, 0), at(10, 0), at(20, 0), at(30, 0), at(0, 30)}, {{3, 1}, {0, 2}, {1, 3}, {0, 2}, {}});
    w.places.at(3)->position = at(30, 0);
    RouteLabels labels;
    EXPECT_EQ(railRoute(w, 0, 3, 1, &labels), 1);
    EXPECT_EQ(labels[3].predecessor, 2);
    w.places.at(1)->setOwner(2);
    EXPECT_EQ(railRoute(w, 0, 3, 1, nullptr), 3);  // round the enemy
    EXPECT_EQ(railRoute(w, 0, 3, 0, nullptr), 1);  // side 0 goes anywhere
    EXPECT_EQ(railRoute(w, 0, 4, 1, nullptr), NoRoute);
    EXPECT_EQ(railRoute(w, 2, 2, 1, nullptr), NoRoute);
    EXPECT_EQ(railRoute(w, NoRoute, 2, 1, nullptr), NoRoute);

    // Places on one spot: every link costs nothing and the links run in circles.
    CampaignWorld flat;
    addRailPlaces(flat, {at(5, 5), at(5, 5), at(5, 5), at(5, 5)}, {{1, 2}, {2, 0}, {0, 1, 3}, {2}});
    EXPECT_NE(railRoute(flat, 0, 3, 1, nullptr), NoRoute);

    CampaignWorld lonely;
    addRailPlaces(lonely, {at(0, 0)}, {{}});
    EXPECT_THROW(railRoute(lonely, 0, 1, 1, nullptr), Error);
    w.railLinks.resize(2);  // links of the later places now lie beyond the table
    EXPECT_THROW(railRoute(w, 0, 2, 0, nullptr), Error);
}

TEST_F(RailTest, ABrigadeWaitsLoadsTravelsThroughAndUnloadsAtItsDestination) {
    Formation* brigade = sendTo(forces.brigades[0], 2);
    EXPECT_EQ(brigade->movementState, MovementWaitingForTransport);
    ASSERT_EQ(rail.requests.size(), 1u);
    EXPECT_EQ(rail.requests[0]->hop, 1);

    rail.advance(world, Start);  // the first call makes one step: a train is made and loaded
    ASSERT_EQ(rail.trains.size(), 1u);
    EXPECT_TRUE(rail.requests.empty());
    EXPECT_EQ(world.places.at(0)->trainsAvailable, 0);
    EXPECT_EQ(brigade->movementState, MovementInTransit);
    EXPECT_EQ(rail.trains[0]->room, TrainCapacity - 500);
    EXPECT_EQ(rail.trains[0]->due, hoursAfter(Start, 1));

    rail.advance(world, hoursAfter(Start, 1));  // it leaves after an hour; 20 minutes a leg
    EXPECT_EQ(rail.trains[0]->moving, 1);
    rail.advance(world, hoursAfter(Start, 1 + 10 / 60.0));
    EXPECT_EQ(brigade->position, at(10, 0));
    rail.advance(world, hoursAfter(Start, 1 + 20 / 60.0));  // through place 1, still aboard
    EXPECT_EQ(rail.trains[0]->to, 2);
    EXPECT_EQ(brigade->movementState, MovementInTransit);
    rail.advance(world, hoursAfter(Start, 1 + 40 / 60.0));
    EXPECT_TRUE(rail.trains.empty());
    EXPECT_EQ(world.places.at(0)->trainsAvailable, 1);  // back home
    EXPECT_EQ(brigade->position, at(40, 0));
    EXPECT_EQ(brigade->movementState, MovementUnderWay);
    EXPECT_EQ(brigade->currentOrder.type, 0);
    EXPECT_EQ(brigade->currentOrder.transport, TransportRoad);
}

TEST_F(RailTest, ADivisionTooBigForOneTrainIsSplitAndABrigadeTooBigIsRefused) {
    world.places.at(0)->trainsAvailable = 2;
    Formation* second = world_test::addBrigade(forces.division, at(0, 0), 6000);
    army_test::addRegiment(forces.brigades[0], "2nd", 5500);  // 6000 men
    Formation* division = sendTo(forces.division, 2);
    rail.advance(world, Start);
    ASSERT_EQ(rail.trains.size(), 2u);
    // The first brigade fills the first train; the second train takes the rest of the division.
    EXPECT_TRUE(forces.brigades[0]->isIndependent());
    EXPECT_EQ(rail.trains[1]->units, std::vector<Formation*>{forces.brigades[0]});
    // The rest of the division fits the second train whole.
    EXPECT_FALSE(second->isIndependent());
    EXPECT_EQ(rail.trains[0]->units, std::vector<Formation*>{division});
    EXPECT_EQ(rail.trains[0]->room, TrainCapacity - 6000);
    EXPECT_TRUE(rail.requests.empty());

    CampaignWorld big;
    addRailPlaces(big, {at(0, 0), at(20, 0)}, {{1}, {0}});
    big.places.at(0)->trainsAvailable = 1;
    auto f = world_test::addForces(big.sides, 1, {at(0, 0)});
    army_test::addRegiment(f.brigades[0], "2nd", 11000);
    std::vector<std::string> told;
    big.railNetwork.report = [&](const char* text) { told.push_back(text); };
    big.railNetwork.planMove(big, f.brigades[0], 0, 1);
    big.railNetwork.advance(big, Start);
    EXPECT_TRUE(big.railNetwork.requests.empty());
    EXPECT_EQ(f.brigades[0]->movementState, MovementUnderWay);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(RailTest, AnArrivalStartsTheRailJourneyAgainFromThePlaceButNotAJourneyByWater) {
    Formation* brigade = sendTo(forces.brigades[0], 2);
    brigade->currentOrder.transport = TransportRail;
    brigade->currentOrder.originPlace = 0;
    rail.advance(world, Start);
    ASSERT_EQ(brigade->movementState, MovementInTransit);
    // Given on the way: by water from a landing elsewhere.
    const int16_t landing = 7;
    brigade->destinationOrder.set(OrderMarch, TransportWater, at(90, 0));
    brigade->destinationOrder.originPlace = landing;
    brigade->destinationOrder.destinationPlace = 2;
    rail.advance(world, hoursAfter(Start, 1));
    rail.advance(world, hoursAfter(Start, 1 + 20 / 60.0));  // through place 1
    ASSERT_EQ(brigade->movementState, MovementInTransit);
    EXPECT_EQ(brigade->currentOrder.originPlace, 1);
    EXPECT_EQ(brigade->destinationOrder.originPlace, landing);
    EXPECT_EQ(brigade->destinationOrder.transport, TransportWater);
}

TEST_F(RailTest, WithoutTrainsTheRequestWaitsAndAnEnemyPlaceStopsTheTrainShort) {
    world.places.at(0)->trainsAvailable = 0;
    Formation* brigade = sendTo(forces.brigades[0], 2);
    rail.advance(world, Start);
    EXPECT_TRUE(rail.trains.empty());
    EXPECT_EQ(brigade->movementState, MovementWaitingForTransport);

    world.places.at(0)->trainsAvailable = 1;
    world.places.at(1)->setOwner(2);
    rail.advance(world, hoursAfter(Start, 10 / 60.0));
    ASSERT_EQ(rail.trains.size(), 1u);
    rail.advance(world, hoursAfter(Start, 2));
    // Place 1 was taken after the route was chosen: the train unloads short of it.
    EXPECT_TRUE(rail.trains.empty());
    EXPECT_EQ(brigade->position, (MapPoint{at(20, 0).x - 1228800, 0}));  // 18.75 units short
    EXPECT_EQ(brigade->currentOrder.point, at(20, 0));
    EXPECT_EQ(brigade->movementState, MovementUnderWay);

    // A place without a station makes the formation hold where it stands.
    world.places.at(0)->railStation = 0;
    sendTo(forces.brigades[0], 2);
    EXPECT_EQ(brigade->currentOrder.type, OrderHold);
    EXPECT_TRUE(brigade->flags & FormationNewOrder);
}

// A journey with no route stays as it was and nothing more happens; one from a place without
// trains waits, however long, for a train of the place to come home. Neither is refused, sent
// on foot or told, and asking again adds nothing.
TEST_F(RailTest, NoRouteLeavesTheJourneyAsItIsAndNoTrainLeavesItWaiting) {
    Formation* brigade = forces.brigades[0];
    brigade->currentOrder.transport = TransportRail;
    brigade->setMovementStateDown(MovementAtRest);
    world.railLinks[2] = 0;  // place 1 no longer leads on to place 2
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_TRUE(rail.planMove(world, brigade, 0, 2));
        EXPECT_EQ(brigade->currentOrder.transport, TransportRail);
        EXPECT_EQ(brigade->movementState, MovementAtRest);
        EXPECT_TRUE(rail.requests.empty());
    }
    world.railLinks[2] = 2;
    rail.cachedFrom = rail.cachedTo = -1;  // as the next step of the trains does

    world.places.at(0)->trainsAvailable = 0;
    sendTo(brigade, 2);
    sendTo(brigade, 2);
    // The place's one train is on its way home, empty.
    auto home = std::make_unique<Train>();
    home->home = home->to = 0;
    home->from = 1;
    home->moving = 1;
    home->due = hoursAfter(Start, 30);
    rail.trains.push_back(std::move(home));
    rail.advance(world, Start);
    rail.advance(world, hoursAfter(Start, 29));
    ASSERT_EQ(rail.requests.size(), 1u);
    EXPECT_EQ(rail.requests[0]->units, std::vector<Formation*>{brigade});
    EXPECT_EQ(brigade->currentOrder.transport, TransportRail);
    EXPECT_EQ(brigade->movementState, MovementWaitingForTransport);
    EXPECT_TRUE(reports.empty());

    rail.advance(world, hoursAfter(Start, 30));  // it is back
    rail.advance(world, hoursAfter(Start, 30 + 10 / 60.0));
    EXPECT_TRUE(rail.requests.empty());
    ASSERT_EQ(rail.trains.size(), 1u);
    EXPECT_EQ(rail.trains[0]->units, std::vector<Formation*>{brigade});
    EXPECT_EQ(brigade->movementState, MovementInTransit);
}

// A train unloads everybody at a junction, and one that has lost its station with its owner sends
// nobody on: a route through it left the brigade holding there, short of its journey. The
// route goes round by a through place instead, or there is none; a junction with its station,
// or one that is the journey's end, is passed or reached as before.
TEST_F(RailTest, NoRouteRunsThroughAJunctionWithoutAStation) {
    CampaignWorld w;
    // 0 - 1 - 2 straight (40 units), 1 a junction with a branch to 3; round by 4 is longer.
    addRailPlaces(w, {at(0, 0), at(20, 0), at(40, 0), at(20, 20), at(20, -15)},
                  {{1, 4}, {0, 2, 3}, {1, 4}, {1}, {0, 2}});
    w.places.at(0)->trainsAvailable = 1;
    EXPECT_EQ(railRoute(w, 0, 2, 1, nullptr), 1);
    w.places.at(1)->railStation = 0;
    EXPECT_EQ(railRoute(w, 0, 2, 1, nullptr), 4);
    EXPECT_EQ(railRoute(w, 0, 1, 1, nullptr), 1);  // the junction itself is still reached
    EXPECT_EQ(railRoute(w, 0, 3, 1, nullptr), NoRoute);

    auto f = world_test::addForces(w.sides, 1, {at(0, 0)});
    Formation* brigade = f.brigades[0];
    brigade->currentOrder.set(OrderMarch, TransportRail, at(40, 0));
    brigade->currentOrder.originPlace = 0;
    brigade->currentOrder.destinationPlace = 2;
    brigade->destinationOrder = brigade->currentOrder;
    ASSERT_TRUE(w.railNetwork.planMove(w, brigade, 0, 2));
    for (int step = 0; step <= 6 * 6; ++step) w.railNetwork.advance(w, hoursAfter(Start, step / 6.0));
    EXPECT_EQ(brigade->position, at(40, 0));
    EXPECT_EQ(brigade->currentOrder.type, OrderMarch);
}

} // namespace
