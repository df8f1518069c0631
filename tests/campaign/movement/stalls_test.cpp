// What once left formations standing for good: a computer's move that reached its point with
// nothing to fight (attacking its own ground, losing heart day after day), a command whose
// troops have all gone their own ways handed a journey it could never start, a formation left
// marked aboard when its command landed, a headquarters on ground nobody can cross, a stranded
// brigade's journey handed up to its command, a group on its way back to its command caught in
// an own place, an advance halted at an undefended enemy place, the computer sending the same
// advance there night after night, an order of the night taken up after its formation was told
// to rejoin, a column at the least speed walking backwards, a stranded formation riding away from
// its target and back, a formation left on the water, an exhausted brigade halted in it, a brigade
// walking back to its command sailing off toward its order instead; and the whole-war check
// resting a formation on the water that nothing stopped there, resting a garrison stood to a
// threat on its place, and counting in a gathering brigades the review holds for supply.
#include <gtest/gtest.h>

#include "campaign/movement/contact.h"
#include "campaign/opponent/computer_opponent.h"
#include "tests/campaign/movement/movement_fixture.h"
#include "tests/campaign/theatre/war_watch.h"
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

// A formation of either side that has reached a point on the water (a retreat's end, a hold where
// a battle caught it crossing; a division's, where its first brigade stands) goes on to the
// nearest ground; on land it stays where it was sent.
TEST_F(StallsTest, AFormationLeftOnTheWaterGoesOnToTheNearestGround) {
    struct Case {
        const char* what;
        uint8_t side;
        OrderType type;
        MapPoint point;
        bool division;  // else a brigade, standing on the point
    } cases[] = {
        {"the player's retreat", 1, OrderWithdrawShort, at(225, 100), false},
        {"the computer's hold", 2, OrderHold, at(225, 100), false},
        {"a hold on land", 1, OrderHold, at(190, 100), false},
        {"a division's retreat to the water's edge", 1, OrderWithdrawShort, at(201, 100), true},
    };
    options.options.players = 1;
    options.options.ownSide = 1;
    for (const Case& c : cases) {
        // A column of three: with its head in the water, its headquarters stands ashore.
        Forces f = c.division ? standingForces(world().sides, c.side, {at(190, 100), at(190, 102), at(190, 104)})
                              : standingForces(world().sides, c.side, {c.point, at(100, 20)});
        Formation* g = c.division ? f.division : f.brigades[0];
        g->setOwnCurrentOrder(c.type, c.point);
        for (int d = 0; d < 3; ++d) day();
        EXPECT_EQ(g->currentOrder.point == c.point, !world().isImpassable(c.point)) << c.what;
        for (Formation* b : c.division ? f.brigades : std::vector<Formation*>{g}) {
            EXPECT_FALSE(world().isImpassable(b->position)) << c.what;
            EXPECT_EQ(b->movementState, MovementAtRest) << c.what;
            EXPECT_LT(b->position.x, at(WaterFirstColumn * 5, 0).x) << c.what << ": the nearer shore";
        }
        emptyWorld();
    }
}

// A brigade halted from exhaustion on the water, its division withdrawing further out, crawls on
// to the nearest ground and stays halted there; it stood in the water until its men came back,
// and a battle there set them back again, for 54 nights. On land it stands where it halted.
TEST_F(StallsTest, AnExhaustedBrigadeOnTheWaterCrawlsOnToTheNearestGround) {
    for (const MapPoint point : {at(225, 100), at(190, 100)}) {
        const bool water = world().isImpassable(point);
        SCOPED_TRACE(water ? "on the water" : "on land");
        Forces f = standingForces(world().sides, 1, {point});
        auto* b = static_cast<Brigade*>(f.brigades[0]);
        regimentOf(b)->fatigue = 255;
        f.division->setOwnCurrentOrder(OrderWithdrawShort, at(240, 100));
        for (int d = 0; d < 3; ++d) day();
        EXPECT_TRUE(b->state & BrigadeHaltedFromExhaustion);
        if (water) {
            EXPECT_FALSE(world().isImpassable(b->position));
            EXPECT_LT(b->position.x, at(WaterFirstColumn * 5, 0).x) << "the nearer shore";
        } else {
            EXPECT_EQ(b->position, point);
        }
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
    f.division->setOwnCurrentOrder(OrderMarch, at(300, 100));
    f.division->position = at(230, 100);
    hour(8);
    EXPECT_EQ(f.division->currentOrder.transport, TransportRoad);
    EXPECT_FALSE(f.division->flags & FormationPendingDispatch);
}

// An order to a formation gone its own way whose siblings all follow orders of their own goes
// to its parent: the formation comes back and carries it out with its parent. Left going its
// own way, it would keep its old order for good, every later order handed up past it, and its
// command (its troops all gone) would stand with it. A detached sibling ordered nothing stays.
TEST_F(StallsTest, AFormationWhoseOrderGoesToItsParentComesBackToCarryItOut) {
    struct Case {
        const char* what;
        std::vector<MapPoint> brigades;  // the first is ordered, every one is detached
    } cases[] = {
        {"the only brigade of its command", {at(100, 100)}},
        {"one of two detached brigades", {at(100, 100), at(100, 160)}},
    };
    for (const Case& c : cases) {
        Forces f = standingForces(world().sides, 1, c.brigades);
        for (Formation* b : f.brigades) b->setOwnCurrentOrder(OrderHold, b->position);
        Formation* ordered = f.brigades[0];
        orderTo(ordered, OrderMarch, at(150, 100));
        // Each command above has but one child: the order goes up to the army.
        EXPECT_TRUE(f.army->flags & FormationPendingDispatch) << c.what;
        EXPECT_FALSE(ordered->hasOwnOrders()) << c.what;
        day();
        EXPECT_FALSE(ordered->isIndependent()) << c.what;
        EXPECT_FALSE(ordered->isSeparated()) << c.what;
        EXPECT_GT(ordered->position.x, at(130, 100).x) << c.what;
        for (size_t i = 1; i < f.brigades.size(); ++i) {
            EXPECT_TRUE(f.brigades[i]->isIndependent()) << c.what;
            EXPECT_EQ(f.brigades[i]->position, c.brigades[i]) << c.what;
        }
        emptyWorld();
    }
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
    Forces f = standingForces(world().sides, 1, {at(180, 100), at(180, 100)});
    f.division->position = at(230, 100);  // on the water
    f.division->setIndependent(true);
    f.division->setOwnCurrentOrder(OrderHold, at(230, 100));
    hour(7);
    // At the brigades' least speed: 43 x 360000 / 256 raw units in the hour.
    EXPECT_EQ(f.division->position.x, at(230, 100).x - 43 * 360000 / 256);
}

// Its brigades held on both banks of the water (engaged there), their mean lies on it.
TEST_F(StallsTest, ACommandWhoseBrigadesStandOnBothBanksStandsOnTheNearestGround) {
    Forces f = standingForces(world().sides, 1, {at(185, 100), at(265, 100)});
    for (Formation* b : f.brigades) b->flags2 |= FormationEngaged;
    f.division->position = at(205, 100);
    for (int h = 7; h < 20; ++h) hour(h);
    EXPECT_FALSE(world().isImpassable(f.division->position));
    EXPECT_FALSE(world().isImpassable(f.army->position));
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
    stranded->setOwnCurrentOrder(OrderMarch, at(300, 100));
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
    straying->setOwnCurrentOrder(OrderMarch, own->position);
    straying->flags |= FormationSeparated;
    cityContact(world(), currentCampaign, straying, hourOf(7));
    EXPECT_EQ(straying->place, nullptr);
    EXPECT_EQ(own->garrison, nullptr);

    Formation* advancing = f.brigades[1];
    advancing->position = {theirs->position.x + cityEntryDistance / 2, theirs->position.y};
    advancing->setIndependent(true);
    advancing->setOwnCurrentOrder(OrderAdvance, theirs->position);
    cityContact(world(), currentCampaign, advancing, hourOf(7));
    EXPECT_EQ(theirs->owner(), 2);
    EXPECT_EQ(advancing->place, theirs);
    EXPECT_EQ(advancing->attachment, AttachedHalted);
    EXPECT_EQ(advancing->currentOrder.type, OrderAdvance);
}

// What the assaults report is read by nobody.
class UnreadReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override {}
};

// The computer's advance that contact stopped at an enemy place (halted at an undefended one, or
// held beside the garrison's brigades) goes in on the computer's next turns: it takes the place
// or gives battle for it within three nights. Nobody in command, so its every order to take the
// place is drawn as an advance.
TEST_F(StallsTest, TheComputerTakesThePlaceItsAdvanceStoppedAtOrGivesBattleForIt) {
    struct Case {
        const char* what;
        bool garrisoned;
    } cases[] = {{"an undefended place", false}, {"a garrisoned place", true}};
    UnreadReports reports;
    currentCampaign->reportSink = &reports;
    for (const Case& c : cases) {
        options.options.players = 1;
        options.options.ownSide = 1;
        Facility* place = addPlace(world(), "Fairmont", 1, at(100, 100));
        Forces computer = standingForces(world().sides, 2, {at(100, 112), at(102, 112)});
        for (Formation* b : computer.brigades) regimentOf(b)->menPresent = 5000;
        Forces player = standingForces(world().sides, 1, {c.garrisoned ? at(100, 100) : at(450, 20)});
        if (c.garrisoned) attachToPlace(place, player.army, AttachedGarrison);
        currentCampaign->opponent = std::make_unique<ComputerOpponent>();
        ComputerOpponent& ai = *currentCampaign->opponent;
        ai.setUp(world(), 2, true);
        orderTo(computer.army, OrderAdvance, place->position);
        int night = 0, battleNight = 0;
        for (; night < 4 && place->owner() == 1 && !battleNight; ++night) {
            const uint16_t day = uint16_t(MovementDay + night);
            const GameTime morning(day, 7 * CentisecondsPerHour);
            if (night > 0) ai.takeTurn(world(), &morning);
            world().prepareDay(morning, [](const char*, const char*) {}, currentCampaign);
            for (int h = 7; h < 20; ++h) moveOneHour(world(), currentCampaign, GameTime(day, uint32_t(h) * CentisecondsPerHour));
            while (std::unique_ptr<Encounter> e = world().encounters.popEncounter())
                if (e->kind != EncounterNothingToFight) battleNight = night;
        }
        if (c.garrisoned) {
            EXPECT_GT(battleNight, 0) << c.what;
        } else {
            EXPECT_EQ(place->owner(), 2) << c.what;
            EXPECT_LE(night, 3) << c.what;
        }
        currentCampaign->opponent.reset();
        emptyWorld();
    }
    currentCampaign->reportSink = nullptr;
}

// A port the enemy's ships lie beside, stormed in passing and left empty, fell to them again at
// dawn; a group sent to it storms it, and one passing a port no ships threaten takes it.
TEST_F(StallsTest, AGroupPassingAPortTheEnemysShipsCouldTakeBackLeavesItBe) {
    UnreadReports reports;
    currentCampaign->reportSink = &reports;
    struct Case {
        const char* what;
        bool ships, sentThere;
    } cases[] = {
        {"passing, the enemy's frigates beside it", true, false},
        {"sent to it, the enemy's frigates beside it", true, true},
        {"passing, no ships", false, false},
    };
    for (uint8_t side : {1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemy = uint8_t(side ^ 3);
            const uint16_t id = world().places.count();
            Facility* port = addPlace(world(), "Harbour", enemy, at(195, 100));
            addWaterNode(world(), at(205, 100), {}, {id});
            world().linkPortsToWaterNodes();
            WaterNode& node = world().waterNetwork.nodeAt(port->waterNode);
            node.owner = enemy;
            if (c.ships) node.ships = ShipMix{{4, 0, 0, 0}};
            Forces f = standingForces(world().sides, side, {at(196, 100)});
            Formation* group = f.brigades[0];
            group->setIndependent(true);
            group->setOwnCurrentOrder(OrderMarch, c.sentThere ? port->position : at(196, 20));
            cityContact(world(), currentCampaign, group, hourOf(7));
            EXPECT_EQ(port->owner(), c.sentThere || !c.ships ? side : enemy);
            emptyWorld();
            world().waterNetwork.clear();
        }
}

// A port beside the enemy's ships, taken by land, falls to their bombardment at the next dawn.
// The computer, finding it the nearest place not its own, sent its army back to it every night,
// and the town changed hands every day for months. It leaves the port alone while the ships lie
// there, whichever side it plays, and takes it once they have sailed away.
TEST_F(StallsTest, TheComputerLeavesAPortTheEnemysShipsWouldTakeBackUntilTheySail) {
    UnreadReports reports;
    currentCampaign->reportSink = &reports;
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "the computer plays side " << int(computer));
        const uint8_t enemy = uint8_t(computer ^ 3);
        options.options.players = 1;
        options.options.ownSide = enemy;
        Facility* port = addPlace(world(), "Jersey City", enemy, at(195, 100));
        addWaterNode(world(), at(205, 100), {}, {uint16_t(world().places.count() - 1)});
        world().linkPortsToWaterNodes();
        WaterNode& harbour = world().waterNetwork.nodeAt(0);
        harbour.owner = enemy;
        harbour.ships.ships[0] = 4;
        Forces army = standingForces(world().sides, computer, {at(150, 100), at(152, 100)});
        for (Formation* b : army.brigades) regimentOf(b)->menPresent = 5000;
        standingForces(world().sides, enemy, {at(450, 20)});
        currentCampaign->opponent = std::make_unique<ComputerOpponent>();
        ComputerOpponent& ai = *currentCampaign->opponent;
        ai.setUp(world(), computer, true);
        int changes = 0;
        uint8_t owner = port->owner();
        auto seen = [&] {
            changes += port->owner() != owner;
            owner = port->owner();
        };
        auto nights = [&](int first, int count) {
            for (int night = first; night < first + count; ++night) {
                const uint16_t day = uint16_t(MovementDay + night);
                const GameTime morning(day, 7 * CentisecondsPerHour);
                ai.takeTurn(world(), &morning);
                world().prepareDay(morning, [](const char*, const char*) {}, currentCampaign);
                seen();
                for (int h = 7; h < 20; ++h)
                    moveOneHour(world(), currentCampaign, GameTime(day, uint32_t(h) * CentisecondsPerHour));
                seen();
                world().encounters.clear();
            }
        };
        nights(0, 10);
        EXPECT_EQ(changes, 0);
        harbour.ships.clear();
        nights(10, 4);
        EXPECT_EQ(port->owner(), computer);
        EXPECT_EQ(changes, 1);
        currentCampaign->opponent.reset();
        world().waterNetwork.clear();
        emptyWorld();
    }
    currentCampaign->reportSink = nullptr;
}

// A formation told to rejoin its command after an order was given it the same night follows its
// command: the order went with its own orders and is not taken up in the morning, nor the
// command's destination it was handed.
TEST_F(StallsTest, AnOrderGivenBeforeARejoinIsNotTakenUpInTheMorning) {
    for (const int8_t type : {int8_t(OrderHold), int8_t(OrderMarch)}) {
        Forces f = standingForces(world().sides, 1, {at(100, 100), at(100, 130)});
        Formation* b = f.brigades[1];
        b->setIndependent(true);
        b->setOwnCurrentOrder(OrderHold, b->position);
        orderTo(f.army, OrderAdvance, at(100, 20));  // the command's own destination
        orderTo(b, type, at(150, 130));
        b->rejoinParent();
        hour(7);
        EXPECT_FALSE(b->hasOwnOrders()) << int(type);
        EXPECT_NE(b->currentOrder.point, at(150, 130)) << int(type);
        EXPECT_LT(b->position.y, at(100, 130).y) << int(type);  // on its way back
        emptyWorld();
    }
}

// Stranded on the water beside an own landing, a formation chooses a boat and takes the journey
// up in the next hour: it is not let into the landing meanwhile, where it would stand for the
// day and choose again the next, day after day.
TEST_F(StallsTest, AFormationThatChoseABoatBesideAnOwnLandingIsNotLetIn) {
    for (const int side : {1, 2}) {
        const uint16_t west = world().places.count();
        addPlace(world(), "West Landing", uint8_t(side), at(203, 100))->landing = 1;
        addPlace(world(), "East Landing", 0, at(270, 100))->landing = 1;
        addWaterNode(world(), at(205, 100), {1}, {west});
        addWaterNode(world(), at(262, 100), {0}, {uint16_t(west + 1)});
        world().linkPortsToWaterNodes();
        Forces f = standingForces(world().sides, uint8_t(side), {at(205, 100), at(100, 20)});
        Formation* stranded = f.brigades[0];
        for (Formation* b : f.brigades) b->setIndependent(true);
        f.brigades[1]->setOwnCurrentOrder(OrderHold, at(100, 20));
        stranded->setOwnCurrentOrder(OrderMarch, at(300, 100));
        hour(7);
        ASSERT_EQ(stranded->destinationOrder.transport, TransportWater) << side;
        EXPECT_EQ(stranded->place, nullptr) << side;
        EXPECT_FALSE(isEngaged(stranded)) << side;
        hour(8);
        EXPECT_EQ(stranded->currentOrder.transport, TransportWater) << side;
        emptyWorld();
        world().waterNetwork.clear();
    }
}

// A command advancing in column at the least speed (on ground nobody can cross, with no boat or
// train to take) goes on toward its point: its leading brigade keeps a step ahead of the
// headquarters, which stays behind at its brigades' mean, and never steps back to it. Stepping
// back, the column walked away from its point for good, in the end off the map.
TEST_F(StallsTest, AColumnAdvancingAtTheLeastSpeedNeverWalksBackwards) {
    for (const size_t brigades : {size_t(2), size_t(3)}) {
        SCOPED_TRACE(testing::Message() << brigades << " brigades");
        const MapPoint start = at(220, 100);  // on the water
        Forces f = standingForces(world().sides, 1, std::vector<MapPoint>(brigades, start));
        f.division->setIndependent(true);
        orderTo(f.division, OrderAdvance, at(255, 100));
        const int32_t before = campaignDistance(start, at(255, 100));
        for (int d = 0; d < 3; ++d) day();
        for (Formation* g : {f.division, f.brigades[0]})
            EXPECT_LT(campaignDistance(g->position, at(255, 100)), before) << g->level;
        emptyWorld();
    }
}

// A brigade stranded on the water takes the boat only to a landing nearer its target than it
// stands; landed short, it would walk on to the water again and sail back again, day after day.
TEST_F(StallsTest, AStrandedBrigadeSailsOnlyTowardItsTarget) {
    struct Case {
        const char* what;
        MapPoint target;
        bool sails;
    } cases[] = {
        {"the landing nearest the target lies farther from it than the brigade", at(240, 190), false},
        {"the landing nearest the target lies nearer it", at(150, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t near = world().places.count();
        addPlace(world(), "Near Landing", 1, at(262, 75))->landing = 1;
        addPlace(world(), "Far Landing", 1, at(195, 100))->landing = 1;
        addWaterNode(world(), at(258, 75), {1}, {near});
        addWaterNode(world(), at(205, 100), {0}, {uint16_t(near + 1)});
        world().linkPortsToWaterNodes();
        Forces f = standingForces(world().sides, 1, {at(240, 95)});
        Formation* stranded = f.brigades[0];
        stranded->setIndependent(true);
        stranded->setOwnCurrentOrder(OrderMarch, c.target);
        hour(7);
        EXPECT_EQ(stranded->destinationOrder.transport == TransportWater, c.sails);
        EXPECT_EQ(stranded->currentOrder.point == c.target, !c.sails);
        emptyWorld();
        world().waterNetwork.clear();
    }
}

namespace {

// A landing of the side on each shore of the water (x 195 and 265), one water node off each.
void addLandingsAcrossTheWater(CampaignWorld& w, uint8_t side) {
    const uint16_t west = w.places.count();
    addPlace(w, "West Landing", side, at(195, 100))->landing = 1;
    addPlace(w, "East Landing", side, at(265, 100))->landing = 1;
    addWaterNode(w, at(205, 100), {1}, {west});
    addWaterNode(w, at(258, 100), {0}, {uint16_t(west + 1)});
    w.linkPortsToWaterNodes();
}

} // namespace

// A brigade away from its division, walking back to it across the water, takes no boat toward
// its order's point behind it: carried there, it walked back to the water and sailed off again,
// week after week. Not away, it sails toward its order's point as before. The same for both sides.
TEST_F(StallsTest, ABrigadeWalkingBackToItsCommandTakesNoBoatAwayFromIt) {
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const bool away : {true, false}) {
            SCOPED_TRACE(testing::Message() << "side " << int(side) << (away ? ", away" : ", with its division"));
            addLandingsAcrossTheWater(world(), side);
            // Its division stands east of the water with its other brigade; its order lies west.
            Forces f = standingForces(world().sides, side, {at(290, 100), at(240, 100)});
            Formation* b = f.brigades[1];
            b->setOwnCurrentOrder(OrderMarch, at(150, 100));
            if (away) b->flags |= FormationSeparated;
            hour(7);
            EXPECT_EQ(b->destinationOrder.transport == TransportWater, !away);
            if (away) {
                for (int h = 8; h < 20; ++h) hour(h);
                EXPECT_GT(b->position.x, at(240, 100).x) << "on its way to its division";
            }
            emptyWorld();
            world().waterNetwork.clear();
        }
}

// A division of six brigades advancing in column over open ground: its headquarters, at the
// brigades' mean, stands further behind the lead than the lead's step ahead of it, so the lead
// cannot keep a step ahead. The column goes on as one, none of its brigades going its own way,
// and arrives at the advance's pace (150 units in five days); the lead alone, outrunning the
// rest, went its own way and back hour after hour.
TEST_F(StallsTest, AColumnTooDeepToKeepAStepAheadOfItsHeadquartersAdvancesAsOne) {
    const MapPoint target = at(170, 100);
    Forces f = standingForces(world().sides, 1, std::vector<MapPoint>(6, at(20, 100)));
    orderTo(f.division, OrderAdvance, target);
    int days = 0;
    while (days < 8 && campaignDistance(f.division->position, target) >= cityEntryDistance) {
        ++days;
        for (int h = 7; h < 20; ++h) {
            hour(h);
            for (Formation* b : f.brigades) ASSERT_FALSE(b->isIndependent()) << "day " << days << ", hour " << h;
        }
    }
    EXPECT_EQ(days, 5);
}

// A brigade stranded on the water takes the train only to a place nearer its target than it
// stands; set back, it would walk on to the water again and ride back again, hour after hour.
TEST_F(StallsTest, AStrandedBrigadeRidesOnlyTowardItsTarget) {
    struct Case {
        const char* what;
        MapPoint otherEnd;  // the station's one neighbour
        bool rides;
    } cases[] = {
        {"the line leads away", at(100, 100), false},
        {"the line leads away, as far again", at(10, 100), false},
        {"the line leads nearer than the station, short of the brigade", at(200, 100), false},
        {"the line leads across", at(290, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t station = uint16_t(world().places.count());
        transport_test::addRailPlaces(world(), {at(190, 100), c.otherEnd}, {{uint16_t(station + 1)}, {station}});
        Forces f = standingForces(world().sides, 1, {at(210, 100)});
        Formation* stranded = f.brigades[0];
        stranded->setIndependent(true);
        stranded->setOwnCurrentOrder(OrderMarch, at(300, 100));
        hour(7);
        EXPECT_EQ(stranded->destinationOrder.transport == TransportRail, c.rides);
        if (!c.rides) {
            EXPECT_EQ(stranded->currentOrder.point, at(300, 100));
            EXPECT_GT(stranded->position.x, at(210, 100).x);
        }
        emptyWorld();
    }
}

// The whole-war check rests a computer's army on the water, its station's one line running into
// the enemy's hands, by the rule that stops it only once the transport choice has stopped it
// there (the nights it then holds where it stands too); one the turn last sent across but that
// never walked, nothing stopped: it is named.
TEST_F(StallsTest, TheWarCheckRestsAnArmyOnTheWaterOnlyWhereTheTransportChoiceStoppedIt) {
    currentCampaign->opponent = std::make_unique<ComputerOpponent>();
    for (const bool walked : {true, false}) {
        SCOPED_TRACE(walked ? "stopped by the transport choice" : "sent across, never walked");
        const uint16_t station = uint16_t(world().places.count());
        transport_test::addRailPlaces(world(), {at(190, 100), at(280, 120)}, {{uint16_t(station + 1)}, {station}}, 2);
        world().places.at(station + 1)->setOwner(1);
        // The place it could go for, on its own shore: the one across is out of its reach.
        addPlace(world(), "Behind", 1, at(120, 100));
        Forces f = standingForces(world().sides, 2, {at(230, 100)});
        currentCampaign->opponent->setUp(world(), 2, true);
        f.army->aiState = std::make_unique<AiUnitState>();
        f.army->aiState->sent = true;
        f.army->aiState->sentTo = at(300, 100);
        theatre_data::MapWatch map(*currentCampaign, 2);
        theatre_data::WarWatch watch(*currentCampaign, 2, *currentCampaign->opponent, map);
        if (walked) {
            orderTo(f.army, OrderMarch, at(300, 100));
            hour(7);
        }
        for (int night = 1; night <= theatre_data::RestLimit + 2; ++night) {
            watch.turnTaken();
            map.endOfDay(night);
            watch.endOfDay(night);
        }
        EXPECT_EQ(watch.findings.unexplainedRests.empty(), walked) << theatre_data::describe(watch.findings);
        EXPECT_EQ(map.findings.stoppedOnWater.size(), walked ? 1u : 0u) << theatre_data::describe(map.findings);
        currentCampaign->observer = nullptr;
        emptyWorld();
    }
}

// A brigade stranded on the water takes a boat from a landing whose water the enemy does not
// hold, on through his waters if it must; boarding in his water it would be landed again at
// once, and would choose the boat again hour after hour.
TEST_F(StallsTest, AStrandedBrigadeTakesNoBoatWhereTheEnemyHoldsTheWater) {
    for (const uint8_t first : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "the landing's water held by " << int(first));
        const uint16_t west = world().places.count();
        addPlace(world(), "West Landing", 1, at(195, 100))->landing = 1;
        addPlace(world(), "East Landing", 0, at(270, 100))->landing = 1;
        addWaterNode(world(), at(205, 100), {1}, {west});
        addWaterNode(world(), at(232, 100), {0, 2}, {});
        addWaterNode(world(), at(262, 100), {1}, {uint16_t(west + 1)});
        world().linkPortsToWaterNodes();
        world().waterNetwork.nodeAt(0).owner = first;
        world().waterNetwork.nodeAt(1).owner = 2;  // the enemy's on the way
        Forces f = standingForces(world().sides, 1, {at(210, 100)});
        Formation* stranded = f.brigades[0];
        stranded->setIndependent(true);
        stranded->setOwnCurrentOrder(OrderMarch, at(300, 100));
        hour(7);
        EXPECT_EQ(stranded->destinationOrder.transport == TransportWater, first != 2);
        emptyWorld();
        world().waterNetwork.clear();
    }
}

} // namespace

namespace {

// Where a march from the west meets the water: a station on the shore whose one line runs
// across, into the enemy's hands or not, or no station, so that it walks on.
struct ShoreCase {
    const char* what;
    bool station, lineToTheEnemy, reached;
};
constexpr ShoreCase shoreCases[] = {
    {"the one line at the shore runs into the enemy's hands", true, true, false},
    {"the one line at the shore runs across", true, false, true},
    {"no station near: it walks on", false, false, true},
};

void addShoreLine(CampaignWorld& w, const ShoreCase& c, uint8_t side) {
    if (!c.station) return;
    const uint16_t station = uint16_t(w.places.count());
    transport_test::addRailPlaces(w, {at(190, 100), at(280, 120)}, {{uint16_t(station + 1)}, {station}}, side);
    if (c.lineToTheEnemy) w.places.at(station + 1)->setOwner(uint8_t(side ^ 3));
}

} // namespace

// The computer of either side goes for no place across water its march cannot cross: where its
// brigades would meet the water, no boat or train takes them on (the one line there runs into
// the enemy's hands), they would be stopped on the shore, and the place, still the nearest,
// chosen again every night. Where a train takes them across, or no station is near and they walk
// on, the place is the nearest still.
TEST_F(StallsTest, TheComputerGoesForNoPlaceAcrossWaterItsMarchCannotCross) {
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const ShoreCase& c : shoreCases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemy = uint8_t(side ^ 3);
            addShoreLine(world(), c, side);
            const Facility* across = addPlace(world(), "Across", enemy, at(270, 100));
            const Facility* behind = addPlace(world(), "Behind", enemy, at(85, 100));
            Forces f = standingForces(world().sides, side, {at(180, 100)});
            ComputerOpponent opponent;
            opponent.setUp(world(), side, true);
            EXPECT_EQ(opponent.nearestForeignPlace(f.army), c.reached ? across : behind);
            emptyWorld();
        }
}

// A group of the computer of either side short of supply is sent on foot to the nearest place of
// its own that its march reaches: to a depot to fall back on, else to a town. Sent to one across
// water where the one line at the shore runs into the enemy's hands, it was stopped on the shore
// and forgotten, held to gather its men, and sent there again, for good.
TEST_F(StallsTest, AGroupShortOfSupplyIsSentOnlyWhereItsMarchReaches) {
    struct Case {
        const char* what;
        bool depotBehind;  // else a town with no depot
        OrderType type;    // what it is ordered, to the place behind it
    } cases[] = {
        {"a depot behind it, a nearer one across", true, OrderWithdrawShort},
        {"no depot it reaches: the town behind it", false, OrderAdvance},
    };
    options.options.players = 1;
    options.options.realism[RealismAttrition].set(4);  // supply counts
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint16_t station = uint16_t(world().places.count());
            transport_test::addRailPlaces(world(), {at(190, 100), at(280, 120)}, {{uint16_t(station + 1)}, {station}},
                                          side);
            world().places.at(station + 1)->setOwner(uint8_t(side ^ 3));
            Facility* across = addPlace(world(), "Across", side, at(270, 100));
            across->objectiveValue = 3;
            across->typeFlags |= PlaceDepot;
            Facility* behind = addPlace(world(), "Behind", side, at(60, 100));
            behind->objectiveValue = 3;
            if (c.depotBehind) behind->typeFlags |= PlaceDepot;
            Forces f = addForces(world().sides, side, {at(180, 100)});
            OrderRecord hold;
            hold.set(OrderHold, TransportRoad, f.army->position);
            f.army->giveOrder(hold);
            regimentOf(f.brigades[0])->supply = 40;
            ComputerOpponent opponent;
            opponent.setUp(world(), side, true);
            opponent.reviewFormation(f.army);
            EXPECT_EQ(f.army->destinationOrder.type, c.type);
            EXPECT_EQ(f.army->destinationOrder.point, behind->position);
            EXPECT_FALSE(across->ownerByte & PlaceConsidered);
            emptyWorld();
        }
}

// Nor does it hunt an enemy, or gather brigades against a point, across water its march cannot
// cross: sent there, the group was stopped on the shore, its task forgotten, let into its own
// town again, and hunted or gathered so every night for hundreds of nights.
TEST_F(StallsTest, TheComputerHuntsAndGathersNoneAcrossWaterItsMarchCannotCross) {
    options.options.players = 1;  // the computer keeps its records of the formations
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const ShoreCase& c : shoreCases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemy = uint8_t(side ^ 3);
            addShoreLine(world(), c, side);
            Forces own = standingForces(world().sides, side, {at(180, 100)});
            const Forces across = standingForces(world().sides, enemy, {at(270, 100)});
            // A second army of the enemy's, further off on this shore.
            Formation* behind = across.root->createChild(at(60, 100), nullptr);
            addBrigade(behind->createChild(at(60, 100), nullptr)->createChild(at(60, 100), nullptr), at(60, 100));
            ComputerOpponent opponent;
            opponent.setUp(world(), side, true);
            EXPECT_EQ(opponent.huntedFrom(own.army->position), c.reached ? across.army : behind);
            // Against the point across, with nothing there to match: the one brigade goes if it
            // gets there.
            EXPECT_EQ(opponent.gatherAndSend(at(270, 100), AiTaskOffensive, nullptr, nullptr, nullptr) == 2, c.reached);
            emptyWorld();
        }
}

// A brigade sent back to its division across the water, the division told to stay: the boat
// takes it toward the division, and from the landing it marches on to the division. With the
// division's order to stay it was told to stay where it had stood: it landed, walked back to
// the water and sailed back, and was sent to its division again the next night, for good (a
// brigade at Fort Monroe and its division at Norfolk, 519 nights). The same for both sides.
TEST_F(StallsTest, ABrigadeSailingBackToItsCommandThatStaysMarchesToIt) {
    for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "side " << int(side));
        addLandingsAcrossTheWater(world(), side);
        // Its division holds east of the water; the brigade stands at the water's western edge.
        Forces f = standingForces(world().sides, side, {at(290, 100), at(205, 100)});
        Formation* b = f.brigades[1];
        b->setOwnCurrentOrder(OrderHold, b->position);
        b->rejoinParent();
        ASSERT_TRUE(b->isSeparated());
        hour(7);
        hour(8);  // the journey taken up
        ASSERT_EQ(b->currentOrder.transport, TransportWater);
        EXPECT_EQ(b->currentOrder.type, OrderMarch);
        EXPECT_EQ(b->currentOrder.point, f.division->position) << "to its division, across the water";
        emptyWorld();
        world().waterNetwork.clear();
    }
}

// The defence of the turn's first phase stands the garrison of a threatened place to the threat
// on the garrison task with no place, every night the threat lasts: the war check rests it by
// that, and names it once no enemy heads for the place.
TEST_F(StallsTest, TheWarCheckRestsAGarrisonStoodToAThreatOnItsPlace) {
    currentCampaign->opponent = std::make_unique<ComputerOpponent>();
    for (const bool threatened : {true, false}) {
        SCOPED_TRACE(threatened ? "an enemy heading for the place" : "no enemy within reach");
        Facility* fort = addPlace(world(), "Fort", 2, at(100, 100));
        fort->objectiveValue = 1;
        Forces f = standingForces(world().sides, 2, {at(100, 100)});
        const MapPoint enemyAt = at(threatened ? 120 : 400, 100);
        Forces e = standingForces(world().sides, 1, {enemyAt});
        currentCampaign->opponent->setUp(world(), 2, true);
        f.army->attachment = AttachedGarrison;
        f.army->place = fort;
        fort->garrison = f.army;
        f.army->aiState = std::make_unique<AiUnitState>();
        f.army->aiState->task = AiTaskGarrison;
        e.army->aiState = std::make_unique<AiUnitState>();
        orderTo(e.army, OrderWithdrawShort, enemyAt);
        theatre_data::MapWatch map(*currentCampaign, 2);
        theatre_data::WarWatch watch(*currentCampaign, 2, *currentCampaign->opponent, map);
        for (int night = 1; night <= theatre_data::RestLimit + 2; ++night) {
            watch.turnTaken();
            map.endOfDay(night);
            watch.endOfDay(night);
        }
        ASSERT_EQ(watch.findings.unexplainedRests.size(), threatened ? 0u : 1u) << theatre_data::describe(watch.findings);
        if (!threatened) {
            EXPECT_NE(watch.findings.unexplainedRests[0].find("garrison task without a place"), std::string::npos)
                << watch.findings.unexplainedRests[0];
        }
        currentCampaign->observer = nullptr;
        emptyWorld();
    }
}

namespace {

// The check's findings on the Confederacy's computer, whose every offensive gathers before it
// attacks, over that many nights in which the formation and those below it move about the towns
// (each night's own step, when given, just before the turn is read).
theatre_data::WarFindings nightsWatched(Formation* root, Formation* moving, int nights,
                                        const std::function<void(int)>& eachNight = {}) {
    currentCampaign->opponent->setUp(*currentCampaign->world, 2, true);
    currentCampaign->opponent->personality = 2;
    forEachFormation(root, [](Formation* g) { g->aiState = std::make_unique<AiUnitState>(); });
    theatre_data::MapWatch map(*currentCampaign, 2);
    theatre_data::WarWatch watch(*currentCampaign, 2, *currentCampaign->opponent, map);
    for (int night = 1; night <= nights; ++night) {
        for (Formation* g = moving; g; g = g->level < LevelBrigade ? g->firstChild : nullptr)
            g->position = at(night % 2 ? 650 : 660, 100);
        if (eachNight) eachNight(night);
        watch.turnTaken();
        map.endOfDay(night);
        watch.endOfDay(night);
    }
    currentCampaign->observer = nullptr;
    return watch.findings;
}

} // namespace

// A computer army short of supply, on no defence, is sent by the review to the nearest city of
// its own and held for the night on the way: no gathering takes its brigades. The check counted
// them, and read an army far off on the offensive as held by its rolls alone while the only
// brigades near the places it could gather against were that army's.
TEST_F(StallsTest, TheWarCheckGathersNoBrigadeOfAnArmyTheReviewSendsForSupply) {
    currentCampaign->opponent = std::make_unique<ComputerOpponent>();
    options.options.realism[RealismAttrition].set(4);  // supply counts
    for (const uint8_t supply : {uint8_t(40), uint8_t(100)}) {
        SCOPED_TRACE(testing::Message() << "the other army's supply " << int(supply));
        // Beyond the gathering's reach of the army: two towns to take, one after the other.
        addPlace(world(), "First", 1, at(600, 100));
        addPlace(world(), "Second", 1, at(700, 100));
        Facility* depot = addPlace(world(), "Depot", 2, at(640, 160));
        depot->objectiveValue = 1;
        Forces f = standingForces(world().sides, 2, {at(100, 100)});
        // The other army, near both towns and away from its depot.
        Formation* other = f.root->createChild(at(650, 100), nullptr);
        Formation* corps = other->createChild(at(650, 100), nullptr);
        Formation* division = corps->createChild(at(650, 100), nullptr);
        regimentOf(addBrigade(division, at(650, 100)))->supply = supply;
        orderTo(other, OrderHold, at(650, 100));
        other->setOwnOrders(true);
        // On its way to its depot, or about the towns: it moves every night.
        const theatre_data::WarFindings found = nightsWatched(f.root, other, theatre_data::RestLimit + 20);
        EXPECT_EQ(found.unexplainedRests.size(), supply < 80 ? 0u : 1u) << theatre_data::describe(found);
        emptyWorld();
    }
}

// A computer group of either side sent across water no boat or train takes it over walks on at
// the least speed. The night's review finds it on the water with more than a tenth of its men
// away; told to hold there, it went ashore on the nearest ground, the shore it had set out from,
// the day's march undone, and was sent across again the next night, coming back to its place
// every second night for hundreds of nights. On the water it goes on; on land it holds.
TEST_F(StallsTest, AGroupCrossingWaterOnFootIsNotHeldThereToGatherItsMen) {
    options.options.players = 1;  // the computer keeps its records of the formations
    struct Case {
        const char* what;
        MapPoint from;
        bool goesOn;
    } cases[] = {
        {"on the water", at(230, 100), true},
        {"on land short of the water", at(150, 100), false},
    };
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            Facility* across = addPlace(world(), "Across", uint8_t(side ^ 3), at(300, 100));
            Forces f = addForces(world().sides, side, {c.from});
            OrderRecord march;
            march.set(OrderMarch, TransportRoad, across->position);
            f.army->setOrdersDown(march);
            f.army->setMovementStateDown(MovementUnderWay);
            f.army->aiState->task = AiTaskSeize;
            f.army->aiState->target = across;
            regimentOf(f.brigades[0])->supply = 200;
            regimentOf(f.brigades[0])->menAbsent = 100;  // a fifth of its men
            ComputerOpponent opponent;
            opponent.setUp(world(), side, true);
            opponent.reviewFormation(f.army);
            EXPECT_EQ(f.army->aiState->task, c.goesOn ? uint8_t(AiTaskSeize) : uint8_t(AiTaskNone));
            EXPECT_EQ(f.army->destinationOrder.type, c.goesOn ? OrderMarch : OrderHold);
            EXPECT_EQ(f.army->destinationOrder.point, c.goesOn ? across->position : c.from);
            emptyWorld();
        }
}

// A division told to stay where the night caught it crossing the water, its lead's point on the
// water, a landing of its own behind it and an island's landing ahead: the headquarters took a
// boat from the landing behind it, walked back to board, passing the enemy's fort it had crossed
// beside and storming it, and stood on the water 17 nights. It takes no boat: it comes to rest
// and walks ashore. The same for both sides.
TEST_F(StallsTest, ADivisionToldToStayOnTheWaterTakesNoBoatAndGoesAshore) {
    for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "side " << int(side));
        const uint16_t west = world().places.count();
        addPlace(world(), "West Landing", side, at(195, 100))->landing = 1;
        addPlace(world(), "Island Fort", uint8_t(side ^ 3), at(216, 100))->landing = 1;
        addWaterNode(world(), at(200, 100), {1}, {west});
        addWaterNode(world(), at(214, 100), {0}, {uint16_t(west + 1)});
        world().linkPortsToWaterNodes();
        // The lead on the water, the other brigade ashore behind, the headquarters at their mean.
        Forces f = standingForces(world().sides, side, {at(212, 100), at(198, 100)});
        f.division->position = at(205, 100);
        f.division->setOwnCurrentOrder(OrderHold, f.division->position);
        ASSERT_EQ(f.division->currentOrder.point, at(212, 100)) << "held at its lead";
        ASSERT_TRUE(world().isImpassable(f.division->position));
        for (int d = 0; d < 4; ++d)
            for (int h = 7; h < 20; ++h) {
                hour(h);
                const OrderRecord& journey = f.division->destinationOrder;
                ASSERT_FALSE((f.division->flags & FormationPendingDispatch) && journey.transport != TransportRoad &&
                             world().isImpassable(journey.point))
                    << "a journey toward its point on the water, day " << d << ", " << h << ":00";
            }
        EXPECT_EQ(f.division->movementState, MovementAtRest);
        for (const Formation* g : {f.division, f.brigades[0], f.brigades[1]})
            EXPECT_FALSE(world().isImpassable(g->position)) << "ashore";
        emptyWorld();
        world().waterNetwork.clear();
    }
}
namespace {

// The side's landing west of the water and an empty one east of it; the west one's number.
uint16_t addLandings(uint8_t side) {
    CampaignWorld& w = *currentCampaign->world;
    const uint16_t west = w.places.count();
    addPlace(w, "West Landing", side, at(195, 100))->landing = 1;
    addPlace(w, "East Landing", 0, at(270, 100))->landing = 1;
    return west;
}

// A brigade of the side stranded by the west landing, marching east: whether the hour's
// transport choice gives it a boat.
bool strandedBrigadeSails(uint8_t side) {
    CampaignWorld& w = *currentCampaign->world;
    Forces f = standingForces(w.sides, side, {at(210, 100)});
    Formation* stranded = f.brigades[0];
    stranded->setIndependent(true);
    stranded->setOwnCurrentOrder(OrderMarch, at(300, 100));
    moveOneHour(w, currentCampaign, hourOf(7));
    return stranded->destinationOrder.transport == TransportWater;
}

// A brigade of either side stranded on the water takes no boat whose way is stopped in the
// enemy's water beside a port his ships could take back: landed at that port, it stormed the
// empty town, his ships took it back at dawn, and the next brigade was given the same boat.
// Stopped where no port is, or where his ships could not take it back, it sails as before.
TEST_F(StallsTest, AStrandedBrigadeTakesNoBoatThatWouldLandItWhereTheEnemysShipsRetakeThePort) {
    struct Case {
        const char* what;
        bool port;  // beside the enemy's water on the way
        uint8_t frigates, works;
        bool boat;
    } cases[] = {
        {"his frigates beside a port on the way", true, 4, 0, false},
        {"his water on the way, a port and no ships", true, 0, 0, true},
        {"his frigates on the way, no port there", false, 4, 0, true},
        {"his frigates beside works they cannot batter down", true, 4, 2, true},
    };
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemy = uint8_t(side ^ 3);
            const uint16_t west = addLandings(side);
            Facility* midway = addPlace(world(), "Midway", enemy, at(232, 130));
            midway->setFortification(c.works);
            addWaterNode(world(), at(205, 100), {1}, {west});
            if (c.port)
                addWaterNode(world(), at(232, 100), {0, 2}, {uint16_t(west + 2)});
            else
                addWaterNode(world(), at(232, 100), {0, 2}, {});
            addWaterNode(world(), at(262, 100), {1}, {uint16_t(west + 1)});
            world().linkPortsToWaterNodes();
            world().waterNetwork.nodeAt(0).owner = side;
            world().waterNetwork.nodeAt(1).owner = enemy;
            world().waterNetwork.nodeAt(1).ships.ships[0] = c.frigates;
            EXPECT_EQ(strandedBrigadeSails(side), c.boat);
            emptyWorld();
            world().waterNetwork.clear();
        }
}

} // namespace

// A brigade walking back to its division across water where no boat or train takes it on stops
// on the nearest ground on its own: still walking back, it waded into the sea toward a command
// on the far side, crawled ashore worn out and waded in again every week for the rest of the war
// (two brigades landed at Forts Jackson & St. Philip, their divisions in South Carolina). Where
// a train takes it across, or no station is near and it walks on, it goes on to its division.
// The same for both sides.
TEST_F(StallsTest, ABrigadeWalkingBackToACommandItCannotReachStopsOnItsOwn) {
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const ShoreCase& c : shoreCases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            addShoreLine(world(), c, side);
            // Its division holds east of the water; the brigade stands west of it.
            Forces f = standingForces(world().sides, side, {at(290, 100), at(180, 100)});
            Formation* b = f.brigades[1];
            b->setOwnCurrentOrder(OrderHold, b->position);
            b->rejoinParent();
            ASSERT_TRUE(b->isSeparated());
            day();
            for (int h = 7; h < 20; ++h)
                moveOneHour(world(), currentCampaign, GameTime(MovementDay + 1, uint32_t(h) * CentisecondsPerHour));
            const bool stoodAshore = b->hasOwnOrders() && !b->isSeparated() &&
                                     b->currentOrder.transport == TransportRoad && b->position.x < at(200, 100).x &&
                                     !world().isImpassable(b->position);
            EXPECT_EQ(stoodAshore, !c.reached);
            emptyWorld();
        }
}

// Nor does the computer send a detachment back to a command its walk cannot reach: the ships take
// it where they carry it toward its command, and where they do not it keeps its orders, a
// detachment its searches can find (sent back, it followed its command's orders from across the
// water for 420 nights, passed over by every search). Where the walk gets there it goes back as
// before. The same for both sides.
TEST_F(StallsTest, TheComputerSendsADetachmentBackToACommandItsWalkCannotReachOnlyByShip) {
    options.options.players = 1;  // the computer keeps its records of the formations
    struct Case {
        ShoreCase shore;
        bool ports;  // ports near both ends, no landing at the shore
        bool back;
    } cases[] = {
        {shoreCases[0], false, false},
        {shoreCases[0], true, true},
        {shoreCases[1], false, true},
        {shoreCases[2], false, true},
    };
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.shore.what << (c.ports ? ", ports at both ends" : "") << ", side "
                                            << int(side));
            addShoreLine(world(), c.shore, side);
            const uint16_t east = uint16_t(world().places.count() + 1);
            if (c.ports) {
                addPlace(world(), "West Port", side, at(185, 100))->typeFlags |= PlacePort;
                addPlace(world(), "East Port", side, at(470, 100))->typeFlags |= PlacePort;
                addWaterNode(world(), at(205, 100), {1}, {uint16_t(east - 1)});
                addWaterNode(world(), at(258, 100), {0}, {east});
                world().linkPortsToWaterNodes();
            }
            // Its division stands far east of the water, the detachment west of it.
            Forces f = standingForces(world().sides, side, {at(480, 100), at(180, 100)});
            standingForces(world().sides, uint8_t(side ^ 3), {at(20, 20)});
            Formation* b = f.brigades[1];
            b->setOwnCurrentOrder(OrderHold, b->position);
            ComputerOpponent opponent;
            opponent.setUp(world(), side, true);
            // No enemy place to strike at: a detachment with nothing to do goes back.
            opponent.strikeFromDetachments(f.division->firstChild);
            EXPECT_EQ(b->hasOwnOrders(), !c.back);
            EXPECT_EQ(b->isSeparated(), c.back);
            EXPECT_EQ(b->currentOrder.transport == TransportWater, c.ports);
            if (c.ports) {
                EXPECT_EQ(b->currentOrder.destinationPlace, east);
            }
            emptyWorld();
            world().waterNetwork.clear();
        }
}

// A detachment of a computer army with a tenth of its men away is held by the night's review to
// gather them, and the turn's last sweep sends it back to its command all the same: no gathering
// of that turn takes its brigades. The check read it as following its army, counted its brigades
// near the places the army could gather against, and named the army's rest (a corps held on its
// way back from an offensive, 113 steps from its army). With its men about it the turn could
// have gathered it, and the army is named.
TEST_F(StallsTest, TheWarCheckGathersNoBrigadeOfADetachmentTheReviewHeldAndTheTurnSentBack) {
    currentCampaign->opponent = std::make_unique<ComputerOpponent>();
    for (const bool away : {true, false}) {
        SCOPED_TRACE(away ? "a tenth of its men away" : "its men about it");
        // Beyond the gathering's reach of the army: towns to take one after the other, as many
        // as its offensive may gather against before it attacks.
        for (const int x : {600, 630, 690, 720}) addPlace(world(), "Town", 1, at(x, 100));
        Forces f = standingForces(world().sides, 2, {at(100, 100)});
        // The detachment, near the towns.
        Formation* corps = f.army->createChild(at(650, 100), nullptr);
        Formation* division = corps->createChild(at(650, 100), nullptr);
        Regiment* r = regimentOf(addBrigade(division, at(650, 100), 5000));
        if (away) r->menAbsent = r->menPresent;
        orderTo(corps, OrderHold, at(650, 100));
        corps->setIndependent(true);
        corps->setOwnOrders(true);
        // About the towns: it moves every night. The last night's turn sends it back.
        const int nights = theatre_data::RestLimit + 2;
        const theatre_data::WarFindings found =
            nightsWatched(f.root, corps, nights, [&](int night) {
                if (night == nights) corps->rejoinParent();
            });
        EXPECT_EQ(found.unexplainedRests.size(), away ? 0u : 1u) << theatre_data::describe(found);
        emptyWorld();
    }
}

// Nor a boat stopped in the enemy's water at a port of its own that lies no nearer its end than
// where it boards: landed there at once, the army walked back to the landing, was given the same
// boat and was landed there again, every week (the computer's water leg reads the same rule).
// Where a port there lies nearer its end, or is the enemy's to storm, the boat sails as before.
// The same for both sides.
TEST_F(StallsTest, AStrandedBrigadeTakesNoBoatThatWouldLandItBehindWhereItBoards) {
    struct Case {
        const char* what;
        bool behind, ahead;  // ports at the enemy's water on the way
        uint8_t behindOwner;  // 0 ours, 1 his
        bool boat;
    } cases[] = {
        {"our port behind the landing", true, false, 0, false},
        {"his port behind the landing, no ships", true, false, 1, true},
        {"a port nearer the end", false, true, 0, true},
        {"one port behind and one nearer the end", true, true, 0, true},
    };
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", side " << int(side));
            const uint8_t enemy = uint8_t(side ^ 3);
            const uint16_t west = addLandings(side);
            addPlace(world(), "Behind", c.behindOwner ? enemy : side, at(180, 130));
            addPlace(world(), "Ahead", side, at(250, 130));
            const uint16_t behind = uint16_t(west + 2), ahead = uint16_t(west + 3);
            addWaterNode(world(), at(205, 100), {1}, {west});
            if (c.behind && c.ahead)
                addWaterNode(world(), at(232, 100), {0, 2}, {behind, ahead});
            else
                addWaterNode(world(), at(232, 100), {0, 2}, {c.behind ? behind : ahead});
            addWaterNode(world(), at(262, 100), {1}, {uint16_t(west + 1)});
            world().linkPortsToWaterNodes();
            world().waterNetwork.nodeAt(0).owner = side;
            world().waterNetwork.nodeAt(1).owner = enemy;
            EXPECT_EQ(waterCarries(world(), side, west, uint16_t(west + 1)), c.boat);
            EXPECT_EQ(strandedBrigadeSails(side), c.boat);
            emptyWorld();
            world().waterNetwork.clear();
        }
}
