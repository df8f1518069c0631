// One hour of movement: orders taking effect, the march by the ground's speed, the halt rule,
// the placing of following siblings, straying and rejoining, headquarters and the search for
// a boat.
#include <gtest/gtest.h>

#include "campaign/movement/hourly_movement.h"
#include "campaign/stepping.h"
#include "tests/campaign/movement/movement_fixture.h"
#include "tests/framework/error_of.h"

using namespace movement_test;

namespace {

class HourlyMovementTest : public MovementTest {};

TEST_F(HourlyMovementTest, ANightOrderTakesEffectInTheFirstHourAndATimedOneInTheHourStartingAtItsTime) {
    Forces north = standingForces(world().sides, 1, {at(20, 20), at(20, 20), at(20, 20)});
    Formation* night = north.brigades[0];
    Formation* timed = north.brigades[1];
    orderTo(night, 0, at(60, 20));
    ASSERT_TRUE(night->flags & FormationPendingDispatch);
    OrderRecord later;
    later.set(OrderMarch, TransportRoad, at(60, 60));
    timed->timedOrders.push_back({later, hourOf(9)});

    hour(7);
    // Queued at 07:00 and taken at once: the brigade is on its own and already marching.
    EXPECT_TRUE(night->timedOrders.empty());
    EXPECT_FALSE(night->flags & FormationPendingDispatch);
    EXPECT_EQ(night->currentOrder.type, 0);
    EXPECT_EQ(night->currentOrder.point, at(60, 20));
    EXPECT_TRUE(night->isIndependent());
    EXPECT_TRUE(night->hasOwnOrders());
    EXPECT_EQ(night->position, (MapPoint{at(20, 20).x + OpenGroundStep, at(20, 20).y}));

    hour(8);
    EXPECT_EQ(timed->timedOrders.size(), 1u);
    EXPECT_FALSE(timed->isIndependent());
    moveOneHour(world(), currentCampaign, GameTime(MovementDay, 9 * CentisecondsPerHour - 1), 1);
    EXPECT_EQ(timed->timedOrders.size(), 1u) << "just before 09:00";
    hour(9);
    EXPECT_TRUE(timed->timedOrders.empty());
    EXPECT_EQ(timed->currentOrder, later);
    EXPECT_TRUE(timed->isIndependent());
}

TEST_F(HourlyMovementTest, AJourneyIsMadeOnTheMarchAndAnOrderToStayIsCarriedOutWhereTheFormationStands) {
    struct Case {
        int8_t type;
        uint8_t transport;
        int8_t expectedType;
        bool pointIsOwnPosition;
    } cases[] = {
        {4, TransportRail, 0, false},  {7, TransportWater, 0, false}, {2, TransportRail, 2, false},
        {3, TransportRoad, 3, true},   {6, TransportRoad, 6, false},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        addPlace(w, "Start", 1, at(30, 20));
        Forces f = standingForces(w.sides, 1, {at(20, 20), at(40, 40)});
        Formation* b = f.brigades[0];
        OrderRecord order;
        order.set(OrderType(c.type), c.transport, at(90, 90));
        order.originPlace = 0;
        order.destinationPlace = 0;
        b->timedOrders.push_back({order, hourOf(7)});
        b->flags &= uint8_t(~FormationNewOrder);
        const MapPoint start = b->position;
        hour(7);
        EXPECT_EQ(b->currentOrder.type, c.expectedType) << int(c.type);
        EXPECT_EQ(b->currentOrder.transport, c.transport) << int(c.type);
        EXPECT_EQ(b->currentOrder.point, c.pointIsOwnPosition ? start : at(90, 90)) << int(c.type);
        EXPECT_TRUE(b->flags & FormationNewOrder);
        emptyWorld();
    }
}

TEST_F(HourlyMovementTest, ABrigadeMarchesByTheGroundsSpeedAndNeverSlowerThan43) {
    struct Case {
        const char* ground;
        MapPoint start;
        int32_t step;
    } cases[] = {
        {"open ground", at(20, 20), OpenGroundStep},
        // 131 x 50 % = 65.
        {"woods", at(20, 190), 65 * 360000 / 256},
        // Speed 0 on water is raised to 43; no landing or station is anywhere near.
        {"water", at(210, 20), minimumBrigadeSpeed * 360000 / 256},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        Forces f = standingForces(w.sides, 1, {c.start, at(400, 100)});
        orderTo(f.brigades[0], 0, {c.start.x + 50 * MapUnit, c.start.y});
        hour(7);
        EXPECT_EQ(f.brigades[0]->position, (MapPoint{c.start.x + c.step, c.start.y})) << c.ground;
        EXPECT_EQ(f.brigades[0]->heading, 0) << c.ground;
        EXPECT_TRUE(asBrigade(f.brigades[0]).state & BrigadeMovedThisHour) << c.ground;
        EXPECT_EQ(f.brigades[0]->movementState, MovementUnderWay) << c.ground;
        emptyWorld();
    }
}

// An hour's march on open ground under an order of type 0 (half speed).
constexpr int32_t hourAtHalfSpeed(int32_t speed) { return speed * 50 / 100 * 360000 / 256; }

TEST_F(HourlyMovementTest, EachArmAndGradeMarchesAtItsOwnSpeedAndABrigadeAtItsSlowestRegiments) {
    struct Case {
        std::vector<uint8_t> regiments;  // regimentType(arm, grade) of each
        int32_t speed;
    } cases[] = {
        {{regimentType(ArmInfantry, 0)}, 262},   {{regimentType(ArmInfantry, 1)}, 223},
        {{regimentType(ArmInfantry, 2)}, 273},   {{regimentType(ArmInfantry, 3)}, 223},
        {{regimentType(ArmCavalry, 0)}, 347},    {{regimentType(ArmCavalry, 1)}, 397},
        {{regimentType(ArmCavalry, 2)}, 372},    {{regimentType(ArmCavalry, 3)}, 322},
        {{regimentType(ArmArtillery, 0)}, 297},  {{regimentType(ArmArtillery, 1)}, 322},
        {{regimentType(ArmArtillery, 2)}, 347},  {{regimentType(ArmArtillery, 3)}, 297},
        {{regimentType(ArmCavalry, 1), regimentType(ArmArtillery, 3), regimentType(ArmInfantry, 2)}, 273},
        {{regimentType(ArmCavalry, 0), regimentType(ArmCavalry, 2)}, 347},
    };
    const MapPoint start = at(20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "regiment type " << int(c.regiments[0]) << ", " << c.regiments.size()
                                        << " regiments");
        Forces f = standingForces(world().sides, 1, {start, at(400, 100)});
        Formation* brigade = f.brigades[0];
        regimentOf(brigade)->type = c.regiments[0];
        for (size_t i = 1; i < c.regiments.size(); ++i)
            army_test::addRegiment(brigade, "more", 500, 0, c.regiments[i])->position = start;
        orderTo(brigade, 0, at(70, 20));
        hour(7);
        EXPECT_EQ(brigade->position, (MapPoint{start.x + hourAtHalfSpeed(c.speed), start.y}));
        emptyWorld();
    }
}

// Headquarters march at the road speed, 436 whatever their units, halved in the woods.
TEST_F(HourlyMovementTest, AHeadquartersMarchesAtTheRoadSpeedOfTheGround) {
    struct Case {
        const char* ground;
        int y;
        int32_t step;
    } cases[] = {{"open ground", 20, 436 * 360000 / 256}, {"woods", 190, 218 * 360000 / 256}};
    for (const Case& c : cases) {
        // The brigades, worn out, stand still far ahead of their division.
        Forces f = standingForces(world().sides, 1, {at(120, c.y), at(120, c.y)});
        for (Formation* b : f.brigades) {
            regimentOf(b)->fatigue = 255;
            regimentOf(b)->type = regimentType(ArmArtillery, 0);
        }
        f.division->position = at(20, c.y);
        hour(7);
        EXPECT_EQ(f.division->position, (MapPoint{at(20, c.y).x + c.step, at(20, c.y).y})) << c.ground;
        emptyWorld();
    }
}

TEST_F(HourlyMovementTest, ABrigadeHaltsWithFewMenPresentOrWhenWornOutAndMarchesAgainWhenRecovered) {
    struct Case {
        uint16_t present, absent;
        uint8_t fatigue;
        bool wasHalted, halted;
    } cases[] = {
        {0, 100, 0, false, true},    // only absent men: 0 percent present
        {4, 96, 0, false, true},     {5, 95, 0, false, false},  {100, 0, 205, false, true},
        {100, 0, 204, false, false}, {51, 49, 126, true, false}, {50, 50, 0, true, true},
        {100, 0, 127, true, true},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        Forces f = standingForces(w.sides, 1, {at(20, 20), at(400, 100)});
        Formation* b = f.brigades[0];
        Regiment* r = regimentOf(b);
        r->menPresent = c.present;
        r->menAbsent = c.absent;
        r->fatigue = c.fatigue;
        if (c.wasHalted) asBrigade(b).state |= BrigadeHaltedFromExhaustion;
        asBrigade(b).state |= BrigadeMovedThisHour;
        orderTo(b, 0, at(60, 20));
        hour(7);
        const bool halted = asBrigade(b).state & BrigadeHaltedFromExhaustion;
        EXPECT_EQ(halted, c.halted) << c.present << "/" << c.absent << " fatigue " << int(c.fatigue);
        EXPECT_EQ(b->position != at(20, 20), !c.halted) << c.present << "/" << c.absent;
        EXPECT_EQ((asBrigade(b).state & BrigadeMovedThisHour) != 0, !c.halted);
        emptyWorld();
    }
    // Without any men the brigade does nothing at all.
    Forces f = standingForces(world().sides, 1, {at(20, 20), at(400, 100)});
    regimentOf(f.brigades[0])->menPresent = 0;
    orderTo(f.brigades[0], 0, at(60, 20));
    f.brigades[0]->movementState = MovementUnderWay;
    hour(7);
    EXPECT_EQ(f.brigades[0]->position, at(20, 20));
    EXPECT_EQ(f.brigades[0]->movementState, MovementUnderWay);
    EXPECT_FALSE(asBrigade(f.brigades[0]).state & BrigadeHaltedFromExhaustion);
}

// A corps whose divisions each hold one worn-out brigade (halted: they stay where they are,
// facing along +x), with the first division independent (side by side) or not (a column).
class SiblingPlacementTest : public HourlyMovementTest {
protected:
    std::vector<Formation*> divisions;
    Forces f;

    void build(bool firstIndependent) {
        f = standingForces(world().sides, 1, {at(100, 100)});
        // Within reach of the corps, each division on its brigade.
        for (int i = 0; i < 6; ++i) {
            const MapPoint point = at(100 + 2 * i, 95 + 3 * i);
            Formation* d = f.corps->createChild(point, nullptr);
            Formation* b = addBrigade(d, point);
            regimentOf(b)->fatigue = 255;
            divisions.push_back(d);
        }
        OrderRecord hold;
        hold.set(OrderHold, TransportRoad, {});
        f.army->setOrdersDown(hold);
        // The division of addForces stands aside on its own.
        f.division->setIndependent(true);
        if (!firstIndependent) {
            f.corps->removeChild(f.division);
            SideList::deleteTree(f.division);
        }
        hour(7);
    }
    MapPoint brigadeOf(int i) const { return divisions[size_t(i)]->firstChild->position; }
};

TEST_F(SiblingPlacementTest, FollowingDivisionsFormALineToTheLeftAndRightOfTheFirstInTurn) {
    build(true);
    const int32_t gap = sideBySideSpacing;
    EXPECT_EQ(divisions[0]->waypoint, f.corps->waypoint);
    EXPECT_EQ(divisions[1]->waypoint, (MapPoint{brigadeOf(0).x, brigadeOf(0).y - gap}));  // left of the first
    EXPECT_EQ(divisions[2]->waypoint, (MapPoint{brigadeOf(0).x, brigadeOf(0).y + gap}));  // right of the first
    EXPECT_EQ(divisions[3]->waypoint, (MapPoint{brigadeOf(1).x, brigadeOf(1).y - gap}));  // left of the second
    EXPECT_EQ(divisions[4]->waypoint, (MapPoint{brigadeOf(2).x, brigadeOf(2).y + gap}));  // right of the third
    EXPECT_EQ(divisions[5]->waypoint, (MapPoint{brigadeOf(3).x, brigadeOf(3).y - gap}));
}

TEST_F(SiblingPlacementTest, WithoutAnIndependentFirstChildTheDivisionsFormAColumn) {
    build(false);
    const int32_t gap = columnSpacing;
    EXPECT_EQ(divisions[0]->waypoint, f.corps->waypoint);
    EXPECT_EQ(divisions[1]->waypoint, (MapPoint{brigadeOf(0).x - gap, brigadeOf(0).y}));
    EXPECT_EQ(divisions[2]->waypoint, (MapPoint{brigadeOf(0).x - gap, brigadeOf(0).y}));
    EXPECT_EQ(divisions[3]->waypoint, (MapPoint{brigadeOf(1).x - gap, brigadeOf(1).y}));
    EXPECT_EQ(divisions[4]->waypoint, (MapPoint{brigadeOf(2).x - gap, brigadeOf(2).y}));
    // A division's brigade takes its division's way point.
    EXPECT_EQ(divisions[1]->firstChild->waypoint, divisions[1]->waypoint);
}

// A column come across the water stands with its head on the shore, facing away from the water:
// the divisions whose places behind it fall in the water close up on the brigade they go behind,
// the one whose place is ashore keeps it. Without its water, each keeps its place.
TEST_F(HourlyMovementTest, FollowersWhosePlacesFallInTheWaterCloseUpOnTheBrigadeAshore) {
    for (const bool water : {true, false}) {
        SCOPED_TRACE(water ? "the shore" : "open ground");
        // A unit short of the water's edge at x 200, or far from it.
        const int32_t x = water ? 199 : 99;
        Forces f = standingForces(world().sides, 1, {at(x, 20)});
        f.corps->removeChild(f.division);
        SideList::deleteTree(f.division);
        std::vector<Formation*> divisions;
        for (int i = 0; i < 4; ++i) {
            const MapPoint point = at(x - 3 * i, 100);
            Formation* d = f.corps->createChild(point, nullptr);
            Formation* b = addBrigade(d, point);
            regimentOf(b)->fatigue = 255;  // halted where they stand, facing west
            b->heading = int16_t(0x8000);
            divisions.push_back(d);
        }
        OrderRecord hold;
        hold.set(OrderHold, TransportRoad, {});
        f.army->setOrdersDown(hold);
        hour(7);
        auto brigadeOf = [&](int i) { return divisions[size_t(i)]->firstChild->position; };
        const MapPoint behind0{brigadeOf(0).x + columnSpacing, brigadeOf(0).y};
        EXPECT_EQ(divisions[1]->waypoint, water ? brigadeOf(0) : behind0);
        EXPECT_EQ(divisions[2]->waypoint, water ? brigadeOf(0) : behind0);
        EXPECT_EQ(divisions[3]->waypoint, (MapPoint{brigadeOf(1).x + columnSpacing, brigadeOf(1).y}));
        emptyWorld();
    }
}

TEST_F(HourlyMovementTest, ABrigadeMarchesWithItsRegimentsSoTheirSupplyIsReckonedWhereItStands) {
    options.options.realism[RealismAttrition].set(1);
    Facility* depot = addPlace(world(), "Depot", 1, at(100, 20));
    depot->typeFlags |= PlaceDepot;
    // 80 map units from the depot, beyond its reach of 56.25; a day's march brings it within.
    Forces f = standingForces(world().sides, 1, {at(20, 20), at(20, 190)});
    Formation* b = f.brigades[0];
    army_test::addRegiment(b, "2nd", 400)->position = at(20, 20);
    orderTo(b, 0, depot->position);
    for (int h = 7; h < 20; ++h) hour(h);
    ASSERT_LT(campaignDistance(b->position, depot->position), supplyRadius);
    for (Formation* r = b->firstChild; r; r = r->nextSibling) {
        EXPECT_EQ(r->position, b->position);
        asRegiment(r)->supply = 100;
    }
    world().dailyPass(4);
    for (Formation* r = b->firstChild; r; r = r->nextSibling) EXPECT_EQ(asRegiment(r)->supply, 255);
}

TEST_F(HourlyMovementTest, AStrayingBrigadeGoesItsOwnWayUntilItIsBackWithinReachOfItsDivision) {
    Forces f = standingForces(world().sides, 1, {at(100, 100), at(120, 100)});
    Formation* b = f.brigades[1];
    b->setOwnOrders(true);
    const int32_t reach = attachDistanceByLevel[LevelDivision];
    for (int h = 7; h < 12; ++h) {
        hour(h);
        const int32_t d = campaignDistance(b->position, f.division->position);
        const bool back = d <= reach;
        EXPECT_EQ(b->isIndependent(), !back) << h;
        EXPECT_EQ(b->isSeparated(), !back) << h;
        if (back) {
            EXPECT_EQ(h, 10);
            EXPECT_FALSE(b->hasOwnOrders());
            break;
        }
        // Away, it heads for its division, which stays with the brigade that follows it.
        EXPECT_EQ(b->waypoint, h == 7 ? (MapPoint{at(100, 100).x - columnSpacing, at(100, 100).y}) : f.division->position)
            << h;
        EXPECT_EQ(f.division->position, at(100, 100)) << h;
    }
}

// A division whose first brigade has gone its own way: the other four hold in a line abreast,
// the right wing beyond the division's reach of its headquarters at their mean. At its place in
// the line it is with its division, day after day; left behind the line, it goes its own way.
TEST_F(HourlyMovementTest, ABrigadeAtItsPlaceOnALinesWingIsWithItsDivision) {
    Forces f = standingForces(world().sides, 1, std::vector<MapPoint>(5, at(100, 100)));
    Formation* away = f.brigades[0];
    away->setPositionDown(at(100, 20));
    away->setOwnCurrentOrder(OrderHold, away->position);
    for (int day = 0; day < 2; ++day)
        for (int h = 7; h < 20; ++h) {
            hour(h);
            for (size_t i = 1; i < f.brigades.size(); ++i)
                ASSERT_FALSE(f.brigades[i]->isIndependent()) << "day " << day << " hour " << h << " brigade " << i;
        }
    Formation* wing = f.brigades[3];
    EXPECT_EQ(wing->position, wing->waypoint);
    EXPECT_GT(campaignDistance(wing->position, f.division->position), attachDistanceByLevel[LevelDivision]);

    // Worn out, the wing stays where it stands while the line marches on without it.
    regimentOf(wing)->fatigue = 255;
    orderTo(f.division, OrderMarch, at(100, 180));
    for (int h = 7; h < 20 && !wing->isSeparated(); ++h) hour(h);
    EXPECT_TRUE(wing->isSeparated());
}

TEST_F(HourlyMovementTest, AHeadquartersMovesToTheMeanOfItsFollowersSummedIn64Bits) {
    options.options.realism[RealismMovement].set(0);
    // Two worn-out brigades either side of a point so far out that their sum overflows 32 bits.
    const int32_t mean = 2050000000;
    Forces f = standingForces(world().sides, 1, {{mean - 200000, 0}, {mean + 200000, 0}});
    for (Formation* b : f.brigades) regimentOf(b)->fatigue = 255;
    f.division->position = {mean - 400000, 0};
    hour(7);
    EXPECT_EQ(f.division->position, (MapPoint{mean, 0}));
}

TEST_F(HourlyMovementTest, ABrigadeOnTheWaterTakesABoatFromTheNearestLandingToOneNearItsTarget) {
    const uint16_t west = world().places.count();
    addPlace(world(), "West Landing", 1, at(195, 100))->landing = 1;
    const uint16_t east = uint16_t(west + 1);
    addPlace(world(), "East Landing", 0, at(270, 100))->landing = 1;
    addWaterNode(world(), at(205, 100), {1}, {west});
    addWaterNode(world(), at(262, 100), {0}, {east});
    world().linkPortsToWaterNodes();
    Forces f = standingForces(world().sides, 1, {at(210, 100), at(100, 20)});
    Formation* b = f.brigades[0];
    orderTo(b, 0, at(300, 100));
    const MapPoint start = b->position;

    hour(7);
    EXPECT_EQ(b->destinationOrder.transport, TransportWater);
    EXPECT_EQ(b->destinationOrder.type, 0);
    EXPECT_EQ(b->destinationOrder.point, at(300, 100));
    EXPECT_EQ(b->destinationOrder.originPlace, west);
    EXPECT_EQ(b->destinationOrder.destinationPlace, east);
    EXPECT_TRUE(b->flags & FormationPendingDispatch);
    EXPECT_EQ(b->currentOrder.point, start);

    hour(8);
    EXPECT_EQ(b->currentOrder.transport, TransportWater);
    EXPECT_EQ(b->waypoint, at(195, 100));
}

// It stops on the nearest ground (a quarter of a cell within the shore's cell), not in the water
// where nothing would ever take it off.
TEST_F(HourlyMovementTest, ABrigadeOnTheWaterWithOnlyAStationThatLeadsNowhereStopsOnTheNearestGround) {
    addPlace(world(), "Siding", 1, at(150, 100))->railStation = 1;
    Forces f = standingForces(world().sides, 1, {at(210, 100), at(100, 20)});
    Formation* b = f.brigades[0];
    orderTo(b, 0, at(300, 100));
    hour(7);
    // The shore's cell of the row above is as near as its own (the octagonal distance).
    const int32_t within = 1 + TerrainCellSize / 4;
    const MapPoint shore{at(WaterFirstColumn * 5, 0).x - within, at(0, 100).y - within};
    EXPECT_EQ(b->currentOrder.point, shore);
    EXPECT_EQ(b->currentOrder.transport, TransportRoad);
    EXPECT_FALSE(b->flags & FormationPendingDispatch);
    // At the least speed on the water it reaches that ground the next morning.
    for (int h = 8; h < 20; ++h) hour(h);
    for (int h = 7; h < 9; ++h)
        moveOneHour(world(), currentCampaign, GameTime(MovementDay + 1, uint32_t(h) * CentisecondsPerHour));
    EXPECT_EQ(b->position, shore);
    EXPECT_FALSE(world().isImpassable(b->position));
}

// Counts the reports of the hour.
class CountedReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override { ++shown; }
    int shown = 0;
};

TEST_F(HourlyMovementTest, AJourneyByWaterFromAPlaceOnNoWaterNodeIsGivenUpAndThePlayerTold) {
    CountedReports reports;
    currentCampaign->reportSink = &reports;
    const uint16_t junction = world().places.count();
    addPlace(world(), "Junction", 1, at(100, 100))->railStation = 1;
    const uint16_t landing = uint16_t(junction + 1);
    addPlace(world(), "East Landing", 1, at(270, 100))->landing = 1;
    const uint16_t crossroads = uint16_t(landing + 1);
    addPlace(world(), "Crossroads", 2, at(100, 180));
    addWaterNode(world(), at(262, 100), {}, {landing});
    world().linkPortsToWaterNodes();
    Forces own = standingForces(world().sides, 1, {at(100, 100), at(100, 20)});
    Forces enemy = standingForces(world().sides, 2, {at(100, 180), at(20, 190)});
    Formation* ours = own.brigades[0];
    Formation* theirs = enemy.brigades[0];
    orderTo(ours, 0, at(300, 100), TransportWater, int16_t(junction), int16_t(landing));
    orderTo(theirs, 0, at(300, 180), TransportWater, int16_t(crossroads), int16_t(landing));

    EXPECT_EQ(errorOf([&] { hour(7); }), "<no error>");
    for (Formation* b : {ours, theirs}) {
        EXPECT_TRUE(world().waterNetwork.transports.empty());
        EXPECT_EQ(b->currentOrder.transport, TransportRoad);
        EXPECT_EQ(b->destinationOrder.transport, TransportRoad);
        EXPECT_EQ(b->movementState, MovementUnderWay);
    }
    // Only the player hears of its own formation.
    EXPECT_EQ(reports.shown, 1);
    hour(8);
    EXPECT_GT(ours->position.x, at(100, 100).x);
    EXPECT_EQ(ours->currentOrder.point, at(300, 100));
    currentCampaign->reportSink = nullptr;
}

TEST_F(HourlyMovementTest, ATreeNestedDeeperThanTheLevelsFillsTheWalksStack) {
    Forces f = standingForces(world().sides, 1, {at(20, 20)});
    EXPECT_EQ(errorOf([&] { hour(7); }), "<no error>");
    // Two more divisions between the division and its brigade: six formations with children.
    Formation* brigade = f.brigades[0];
    f.division->removeChild(brigade);
    Formation* inner = f.division;
    for (int i = 0; i < 2; ++i) {
        Formation* extra = f.corps->createChild(at(20, 20), nullptr);
        f.corps->removeChild(extra);
        inner->appendChild(extra);
        inner = extra;
    }
    inner->appendChild(brigade);
    EXPECT_EQ(errorOf([&] { hour(8); }), "Stack Full");
}

} // namespace
