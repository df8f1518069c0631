// What once left formations standing for good: a computer's move that reached its point with
// nothing to fight (attacking its own ground, losing heart day after day), a command whose
// troops have all gone their own ways handed a journey it could never start, a formation left
// marked aboard when its command landed, a headquarters on ground nobody can cross, a stranded
// brigade's journey handed up to its command, a group on its way back to its command caught in
// an own place, an advance halted at an undefended enemy place.
#include <gtest/gtest.h>

#include "campaign/movement/contact.h"
#include "tests/campaign/movement/movement_fixture.h"
#include "tests/campaign/transport/transport_fixture.h"

using namespace movement_test;

namespace {

class StallsTest : public MovementTest {
protected:
    void day() {
        for (int h = 7; h < 20; ++h) hour(h);
    }
};

// Only the computer's march, advance or attack that arrives with nothing to fight turns to a
// hold, its planner's task kept; a player's order and a retreat stay as they were.
TEST_F(StallsTest, AComputerMoveThatArrivesWithNothingToFightEndsInAHold) {
    currentCampaign->opponent = std::make_unique<ComputerOpponent>();
    struct Case {
        const char* what;
        uint8_t players, ownSide;  // side 1 marches
        int8_t type;
        bool enemyInSight;
        int8_t after;
    } cases[] = {
        {"the computer's attack", 1, 2, 2, false, OrderHold},
        {"the computer's march", 1, 2, 0, false, OrderHold},
        {"the computer's advance", 1, 2, 1, false, OrderHold},
        {"the computer's retreat", 1, 2, 8, false, 8},
        {"the computer's attack with the enemy in sight", 1, 2, 2, true, 2},
        {"the player's attack", 1, 1, 2, false, 2},
        {"an attack in a game of two players", 2, 1, 2, false, 2},
    };
    for (const Case& c : cases) {
        options.options.players = 1;  // so that every formation has the computer's record
        Forces f = standingForces(world().sides, 1, {at(20, 20), at(100, 150)});
        if (c.enemyInSight) standingForces(world().sides, 2, {at(80, 20)});
        options.options.players = c.players;
        options.options.ownSide = c.ownSide;
        Formation* b = f.brigades[0];
        b->aiState->task = AiTaskSeize;
        orderTo(b, c.type, at(30, 20));
        day();
        EXPECT_EQ(b->position, at(30, 20)) << c.what;
        EXPECT_EQ(b->currentOrder.type, c.after) << c.what;
        EXPECT_EQ(b->currentOrder.point, at(30, 20)) << c.what;
        EXPECT_EQ(b->aiState->task, AiTaskSeize) << c.what;
        emptyWorld();
    }
}

TEST_F(StallsTest, ACommandWhoseTroopsHaveAllGoneMakesNoJourneyAndChoosesNone) {
    const uint16_t from = world().places.count();
    addPlace(world(), "Station", 1, at(150, 100))->railStation = 1;
    addPlace(world(), "Terminus", 1, at(150, 20))->railStation = 1;
    Forces f = standingForces(world().sides, 1, {at(100, 100), at(100, 110)});
    for (Formation* b : f.brigades) b->setIndependent(true);
    ASSERT_TRUE(f.army->isCommandWithoutTroops());
    ASSERT_TRUE(f.division->isCommandWithoutTroops());
    EXPECT_FALSE(f.brigades[0]->isCommandWithoutTroops());
    orderTo(f.army, 0, at(150, 20), TransportRail, int16_t(from), int16_t(from + 1));
    hour(7);
    // The journey becomes a march: it would never reach the station without troops to follow.
    EXPECT_EQ(f.army->currentOrder.transport, TransportRoad);
    EXPECT_EQ(f.army->destinationOrder.transport, TransportRoad);
    EXPECT_TRUE(world().railNetwork.requests.empty());

    // On ground nobody can cross it waits for its troops rather than choosing a journey.
    f.division->setIndependent(true);
    f.division->setOwnCurrentOrder(0, at(300, 100));
    f.division->position = at(230, 100);
    hour(8);
    EXPECT_EQ(f.division->currentOrder.transport, TransportRoad);
    EXPECT_FALSE(f.division->flags & FormationPendingDispatch);
}

// A rail journey that cannot start yet is neither refused nor marched on foot: with no route
// the formation stands with its order, from a place without trains it waits there for one.
TEST_F(StallsTest, ARailJourneyWithNoRouteOrNoTrainStaysPut) {
    const uint16_t base = uint16_t(world().places.count());
    transport_test::addRailPlaces(world(), {at(100, 20), at(180, 20), at(100, 100)},
                                  {{uint16_t(base + 1)}, {base}, {}});
    for (uint16_t i = 0; i < 3; ++i) world().places.at(base + i)->trainsAvailable = 0;
    Forces f = standingForces(world().sides, 1, {at(100, 20), at(100, 100), at(20, 150)});
    Formation* waiting = f.brigades[0];
    Formation* noRoute = f.brigades[1];
    orderTo(waiting, 0, at(180, 20), TransportRail, int16_t(base), int16_t(base + 1));
    orderTo(noRoute, 0, at(180, 20), TransportRail, int16_t(base + 2), int16_t(base + 1));
    day();
    day();
    EXPECT_EQ(waiting->position, at(100, 20));
    EXPECT_EQ(waiting->currentOrder.transport, TransportRail);
    EXPECT_EQ(waiting->movementState, MovementWaitingForTransport);
    ASSERT_EQ(world().railNetwork.requests.size(), 1u);
    EXPECT_EQ(world().railNetwork.requests[0]->units, std::vector<Formation*>{waiting});
    EXPECT_EQ(noRoute->position, at(100, 100));
    EXPECT_EQ(noRoute->currentOrder.transport, TransportRail);
    EXPECT_EQ(noRoute->movementState, MovementAtRest);
}

TEST_F(StallsTest, AFormationLeftMarkedAboardWithNoCarrierGoesOnOnFoot) {
    Forces f = standingForces(world().sides, 1, {at(20, 20), at(100, 150)});
    Formation* b = f.brigades[0];
    orderTo(b, 0, at(60, 20));
    hour(7);
    b->setMovementStateDown(MovementInTransit);  // its command landed without it
    const MapPoint before = b->position;
    hour(8);
    EXPECT_EQ(b->movementState, MovementUnderWay);
    EXPECT_GT(b->position.x, before.x);
}

TEST_F(StallsTest, AHeadquartersOnGroundNobodyCanCrossCrawlsToItsTroops) {
    Forces f = standingForces(world().sides, 1, {at(180, 100), at(180, 110)});
    f.division->position = at(230, 100);  // on the water
    f.division->setIndependent(true);
    f.division->setOwnCurrentOrder(OrderHold, at(230, 100));
    hour(7);
    // At the brigades' least speed: 43 x 360000 / 256 raw units in the hour.
    EXPECT_EQ(f.division->position.x, at(230, 100).x - 43 * 360000 / 256);
}

TEST_F(StallsTest, AStrandedBrigadesJourneyIsItsOwnNotItsCommands) {
    const uint16_t west = world().places.count();
    addPlace(world(), "West Landing", 1, at(195, 100))->landing = 1;
    addPlace(world(), "East Landing", 0, at(270, 100))->landing = 1;
    addWaterNode(world(), at(205, 100), {1}, {west});
    addWaterNode(world(), at(262, 100), {0}, {uint16_t(west + 1)});
    world().linkPortsToWaterNodes();
    Forces f = standingForces(world().sides, 1, {at(210, 100), at(100, 20)});
    Formation* stranded = f.brigades[0];
    for (Formation* b : f.brigades) b->setIndependent(true);
    f.brigades[1]->setOwnCurrentOrder(OrderHold, at(100, 20));  // every other brigade has an order of its own
    stranded->setOwnCurrentOrder(0, at(300, 100));
    hour(7);
    EXPECT_EQ(stranded->destinationOrder.transport, TransportWater);
    EXPECT_TRUE(stranded->flags & FormationPendingDispatch);
    EXPECT_NE(f.division->destinationOrder.transport, TransportWater);
}

TEST_F(StallsTest, AGroupOnItsWayBackPassesAnOwnPlaceAndAnAdvanceHoldsAtAnUndefendedEnemyOne) {
    Facility* own = addPlace(world(), "Waynesboro", 1, at(100, 100));
    Facility* theirs = addPlace(world(), "Fairmont", 2, at(300, 100));
    Forces f = standingForces(world().sides, 1, {at(100, 100), at(400, 190)});
    Formation* straying = f.brigades[0];
    straying->setIndependent(true);
    straying->setOwnCurrentOrder(0, own->position);
    straying->flags |= FormationSeparated;
    cityContact(world(), currentCampaign, straying, hourOf(7));
    EXPECT_EQ(straying->place, nullptr);
    EXPECT_EQ(own->garrison, nullptr);

    Formation* advancing = f.brigades[1];
    advancing->position = {theirs->position.x + cityEntryDistance / 2, theirs->position.y};
    advancing->setIndependent(true);
    advancing->setOwnCurrentOrder(1, theirs->position);
    cityContact(world(), currentCampaign, advancing, hourOf(7));
    EXPECT_EQ(theirs->owner(), 2);
    EXPECT_EQ(advancing->place, theirs);
    EXPECT_EQ(advancing->attachment, AttachedHalted);
    EXPECT_EQ(advancing->currentOrder.type, OrderHold);
}

} // namespace
