// Contact and capture: places entered and captured with their victory points, the exact reach
// of a place, brigades that meet, the garrison slot and formations sent away.
#include "campaign/movement/contact.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/campaign/movement/movement_fixture.h"
#include "tests/campaign/rules/stores_fixture.h"

using namespace movement_test;

namespace {

class ContactTest : public MovementTest {
protected:
    // A brigade of the side on its own at the point, under an order of that type to the target,
    // with a sibling that stays behind.
    Formation* loneBrigade(uint8_t side, MapPoint point, int8_t type, MapPoint target) {
        Forces f = standingForces(world().sides, side, {point, at(450, 190)});
        Formation* b = f.brigades[0];
        b->setOwnCurrentOrder(OrderType(type), target);
        return b;
    }
};

TEST_F(ContactTest, APlaceTakenCarriesItsVictoryPointsToTheTakerAndLosesItsStationOrdersAndStores) {
    struct Case {
        uint8_t owner;
        uint8_t taker;
        int32_t csa, usa;
        uint16_t food, fourth;
    } cases[] = {
        // From nobody: side 1 gains and side 2 loses; the stores stay.
        {0, 1, -160, 160, 1000, 1001},
        // From side 1 by side 2, whose garrison is marching out.
        {1, 2, 160, -160, 250, 250},
        {2, 1, -160, 160, 250, 250},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        points() = {};
        City* city = addCity(w, "Prize", c.owner, 0, 1, at(100, 100));
        city->objectiveValue = 10;
        city->cityStores = storesOf(1000, 0, 0, 1001);
        city->railStation = 1;
        city->trainsAvailable = 2;
        queueBuildOrder(w, 17, 5, 1, city);
        Formation* leaving = nullptr;
        if (c.owner != 0) {
            leaving = loneBrigade(c.owner, at(100, 100), 6, at(150, 150));
            occupyPlace(w, currentCampaign, city, leaving);
            leaving->currentOrder.type = OrderWithdrawShort;
        }
        Formation* taker = loneBrigade(c.taker, at(101, 100), 0, at(100, 100));
        cityContact(w, currentCampaign, taker, hourOf(7));
        EXPECT_EQ(city->owner(), c.taker) << int(c.owner);
        EXPECT_EQ(points().csa, c.csa) << int(c.owner);
        EXPECT_EQ(points().usa, c.usa) << int(c.owner);
        EXPECT_EQ(city->garrison, taker);
        EXPECT_EQ(taker->attachment, AttachedGarrison);
        EXPECT_EQ(taker->position, city->position);
        ASSERT_NE(taker->firstChild, nullptr);
        for (const Formation* r = taker->firstChild; r; r = r->nextSibling)
            EXPECT_EQ(r->position, city->position) << "its regiments stand with it";
        EXPECT_EQ(city->cityStores, storesOf(c.food, 0, 0, c.fourth)) << int(c.owner);
        EXPECT_EQ(city->railStation != 0, c.owner == 0);
        EXPECT_EQ(w.buildQueue.count(), c.owner == 0 ? 1 : 0);
        if (leaving) {
            EXPECT_EQ(leaving->place, nullptr);
        }
        emptyWorld();
    }
}

TEST_F(ContactTest, ABrigadeAtTheEntryDistanceTouchesAPlaceOnlyWhenItMovedAndHeadsForIt) {
    struct Case {
        const char* what;
        bool moved;
        uint16_t heading;
        bool touched;
    } cases[] = {
        {"moved toward it", true, 0x8000, true},
        {"stood still", false, 0x8000, false},
        {"moved away", true, 0, false},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        Facility* place = addPlace(w, "Crossroads", 0, at(100, 100));
        Formation* b = loneBrigade(1, {place->position.x + cityEntryDistance, place->position.y}, 0, place->position);
        if (c.moved) asBrigade(b).state |= BrigadeMovedThisHour;
        b->heading = int16_t(c.heading);
        cityContact(w, currentCampaign, b, hourOf(7));
        EXPECT_EQ(place->owner() == 1, c.touched) << c.what;
        emptyWorld();
    }
}

TEST_F(ContactTest, BrigadesThatMeetWithoutAttackingHaltEngagedAndTheGroupHolds) {
    for (int8_t theirs : {int8_t(1), int8_t(4)}) {
        CampaignWorld& w = world();
        Formation* f = loneBrigade(1, at(100, 100), 1, at(200, 100));
        Formation* e = loneBrigade(2, at(102, 100), theirs, at(0, 100));
        unitContact(w, currentCampaign, f, hourOf(7));
        EXPECT_EQ(f->currentOrder.type, OrderHold) << int(theirs);
        EXPECT_EQ(f->currentOrder.point, f->position);
        EXPECT_TRUE(isEngaged(f));
        EXPECT_TRUE(isEngaged(e));
        EXPECT_EQ(e->currentOrder.type, theirs);
        EXPECT_EQ(w.encounters.count(), 0);
        emptyWorld();
    }
}

TEST_F(ContactTest, OnlyABrigadeUnderWayToAPointStartsContactButAnyCanBeReached) {
    Formation* holding = loneBrigade(1, at(100, 100), OrderHold, at(100, 100));
    Formation* attacker = loneBrigade(2, at(102, 100), 0, at(0, 100));
    unitContact(world(), currentCampaign, holding, hourOf(7));
    EXPECT_EQ(world().encounters.count(), 0);
    EXPECT_FALSE(isEngaged(holding));
    unitContact(world(), currentCampaign, attacker, hourOf(7));
    ASSERT_EQ(world().encounters.count(), 1);
    EXPECT_TRUE(world().encounters.first()->hasParticipant(holding));
    EXPECT_TRUE(world().encounters.first()->hasParticipant(attacker));
}

TEST_F(ContactTest, AFormationLeavingAPlaceGivesUpTheGarrisonSlotOnlyWhenItNamesIt) {
    Facility* fort = addPlace(world(), "Fort", 1, at(100, 100));
    Forces f = standingForces(world().sides, 1, {at(100, 100), at(100, 100), at(450, 190)});
    Formation* first = f.brigades[0];
    Formation* second = f.brigades[1];
    first->setOwnCurrentOrder(OrderHold, first->position);
    second->setOwnCurrentOrder(OrderHold, second->position);
    occupyPlace(world(), currentCampaign, fort, first);
    occupyPlace(world(), currentCampaign, fort, second);
    // The first keeps its own record of the place.
    EXPECT_EQ(fort->garrison, second);
    EXPECT_EQ(first->place, fort);
    EXPECT_EQ(first->attachment, AttachedGarrison);

    // Entering a place stops a formation for the day; the day is over.
    clearEngaged(first);
    clearEngaged(second);
    first->setOwnCurrentOrder(OrderMarch, at(150, 100));
    hour(7);
    EXPECT_EQ(first->place, nullptr);
    EXPECT_EQ(fort->garrison, second);
    clearEngaged(second);
    second->setOwnCurrentOrder(OrderMarch, at(100, 150));
    hour(8);
    EXPECT_EQ(second->place, nullptr);
    EXPECT_EQ(fort->garrison, nullptr);
}

TEST_F(ContactTest, ABesiegerSentElsewhereOrDisbandedLeavesNoPlaceNamingIt) {
    Facility* fort = addPlace(world(), "Fort", 2, at(100, 100));
    Formation* besieger = loneBrigade(1, at(101, 100), 0, fort->position);
    attachToPlace(fort, besieger, AttachedBesieging);
    ASSERT_EQ(fort->besieger, besieger);
    setAttachment(besieger, nullptr, AttachedNone, true);  // as the computer sends it on
    EXPECT_EQ(fort->besieger, nullptr);

    attachToPlace(fort, besieger, AttachedBesieging);
    SideList::deleteTree(world().sides.first);
    world().sides.first = nullptr;
    EXPECT_EQ(fort->besieger, nullptr);
}

TEST_F(ContactTest, AFormationSentAwayFromWhereItStandsGoesTheDistanceOnARandomBearing) {
    Facility* fort = addPlace(world(), "Fort", 1, at(100, 100));
    Forces f = standingForces(world().sides, 1, {at(100, 100)});
    sendAway(f.division, *fort, displacementDistance);
    const OrderRecord& order = f.division->currentOrder;
    EXPECT_EQ(order.type, 6);
    EXPECT_EQ(order.transport, TransportRoad);
    const double length = std::hypot(double(order.point.x - fort->position.x), double(order.point.y - fort->position.y));
    EXPECT_NEAR(length / displacementDistance, 1.0, 0.01);
    // Its followers go with it.
    EXPECT_EQ(f.brigades[0]->currentOrder, order);
    // Off the item the bearing is the item's, sine for x and cosine for y.
    f.division->position = at(90, 100);
    sendAway(f.division, *fort, displacementDistance);
    EXPECT_EQ(f.division->currentOrder.point, (MapPoint{at(90, 100).x, at(90, 100).y + displacementDistance}));
}

// Reports of assaults are read by nobody.
class QuietReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override { ++reports; }
    int reports = 0;
};

TEST_F(ContactTest, ABesiegerThatCarriesTheAssaultHoldsThePlaceAndTheBeatenGarrisonIsSentAway) {
    QuietReports reports;
    currentCampaign->reportSink = &reports;
    addState(world(), "Virginia");
    City* fort = addCity(world(), "Fort", 2, 0, 1, at(100, 100));
    fort->objectiveValue = 5;
    fort->stateId = 0;
    Formation* garrison = loneBrigade(2, at(100, 100), OrderHold, at(100, 100));
    regimentOf(garrison)->menPresent = 10;
    occupyPlace(world(), currentCampaign, fort, garrison);
    Formation* besieger = loneBrigade(1, at(101, 100), 0, fort->position);
    for (int i = 0; i < 3; ++i) army_test::addRegiment(besieger, "Stormers", 1000);
    attachToPlace(fort, besieger, AttachedBesieging);
    EXPECT_EQ(fort->besieger, besieger);
    EXPECT_EQ(besieger->position, at(101, 100));
    // A new day.
    clearEngaged(garrison);
    clearEngaged(besieger);

    cityContact(world(), currentCampaign, besieger, hourOf(7));
    EXPECT_EQ(reports.reports, 1);
    EXPECT_EQ(fort->owner(), 1);
    EXPECT_EQ(fort->garrison, besieger);
    EXPECT_EQ(fort->besieger, nullptr);
    EXPECT_EQ(besieger->attachment, AttachedGarrison);
    EXPECT_EQ(besieger->position, fort->position);
    EXPECT_EQ(points().usa, 80);
    // The garrison held the place where it stood: it goes 30.0 away on a random bearing.
    EXPECT_EQ(garrison->place, nullptr);
    EXPECT_EQ(garrison->currentOrder.type, 6);
    const double away = std::hypot(double(garrison->currentOrder.point.x - fort->position.x),
                                   double(garrison->currentOrder.point.y - fort->position.y));
    EXPECT_NEAR(away / displacementDistance, 1.0, 0.01);
    currentCampaign->reportSink = nullptr;
}

// A corps of 2000 holds a junction; a lone brigade of 300 marches on it. The garrison fights
// for its place, also on the day it entered it (it carries the engaged mark from entering),
// unless it is in a battle of its own elsewhere.
TEST_F(ContactTest, AGarrisonDefendsItsPlaceUnlessItFightsABattleElsewhere) {
    QuietReports reports;
    currentCampaign->reportSink = &reports;
    struct Case {
        const char* what;
        int8_t garrisonOrder;
        bool enteredToday;
        bool battleElsewhere;
        uint8_t ownerAfter;
        uint8_t kind;  // of the encounter at the place
        bool garrisonTakesPart;
    } cases[] = {
        {"assaulted the day it entered", OrderHold, true, false, 2, EncounterNothingToFight, true},
        {"met", 0, false, false, 2, EncounterBattle, true},
        {"busy elsewhere", OrderHold, false, true, 1, EncounterNothingToFight, false},
    };
    for (const Case& c : cases) {
        CampaignWorld& w = world();
        Facility* junction = addPlace(w, "Manassas Junction", 2, at(100, 100));
        junction->objectiveValue = 5;
        junction->setFortification(1);
        const MapPoint there = junction->position;
        Forces corps = standingForces(w.sides, 2, {there, there, there, there});
        corps.corps->setOwnCurrentOrder(OrderType(c.garrisonOrder), there);
        occupyPlace(w, currentCampaign, junction, corps.corps);
        if (!c.enteredToday) clearEngaged(corps.corps);
        Formation* lone = loneBrigade(1, at(130, 100), 0, there);
        regimentOf(lone)->menPresent = 300;
        if (c.battleElsewhere) {
            Encounter* far = w.encounters.findOrCreate(w.sides, at(400, 100), hourOf(7), EncounterBattle);
            far->addParticipant(corps.corps, hourOf(7));
            markEngaged(corps.corps);
        }
        Encounter* atPlace = nullptr;
        for (int h = 7; h < 20 && !atPlace; ++h) {
            hour(h);
            for (Encounter* e = w.encounters.first(); e; e = e->next.get())
                if (e->hasParticipant(lone)) atPlace = e;
        }
        ASSERT_NE(atPlace, nullptr) << c.what;
        EXPECT_EQ(atPlace->kind, c.kind) << c.what;
        EXPECT_EQ(atPlace->hasParticipant(corps.corps), c.garrisonTakesPart) << c.what;
        EXPECT_EQ(junction->owner(), c.ownerAfter) << c.what;
        if (c.ownerAfter == 2) {
            EXPECT_EQ(junction->garrison, corps.corps) << c.what;
        }
        emptyWorld();
    }
    currentCampaign->reportSink = nullptr;
}

// A division storms a fortified enemy place nobody holds and is beaten off: it lays siege, its
// group carrying the engaged mark until the daily upkeep. Its other brigades, touching the place
// in the same hour and the next, storm it no more that day (they did, hour after hour); the next
// day it storms the place once again.
TEST_F(ContactTest, AGroupStormsAPlaceOnceADayWhicheverOfItsBrigadesTouchesIt) {
    struct Assaults : CampaignReportSink {
        void showReport(const char*, const char*) override {}
        void showBattleReport(const char*, const char*, uint8_t, Facility* place, void*, Encounter*) override {
            count += place != nullptr;
        }
        int count = 0;
    } assaults;
    currentCampaign->reportSink = &assaults;
    Facility* fort = addPlace(world(), "Fort", 2, at(100, 100));
    fort->setFortification(4);
    Forces f = standingForces(world().sides, 1, {at(101, 100), at(100, 101), at(99, 100)});
    f.division->setOwnCurrentOrder(OrderMarch, fort->position);
    for (int day = 0; day < 2; ++day) {
        for (int h = 7; h < 9; ++h)
            for (Formation* b : f.brigades) cityContact(world(), currentCampaign, b, hourOf(h));
        EXPECT_EQ(assaults.count, day + 1);
        EXPECT_EQ(fort->owner(), 2);
        EXPECT_EQ(fort->besieger, f.division);
        world().sides.startOfDayUpkeep();
        world().encounters.clear();
    }
    currentCampaign->reportSink = nullptr;
}

// A column of two brigades advances on an enemy town from 8 units, three brigades holding the
// town since the day before: whichever side advances, and whichever side's tree the hour walks
// first, the column finds the garrison in and lays siege at its first touch (it halted there as
// at an empty town when the garrison stood out of it in its first hour).
TEST_F(ContactTest, AnAdvanceOnAHeldTownLaysSiegeWhicheverSideMakesIt) {
    for (const uint32_t seed : {1861u, 1866u, 1870u})
        for (const uint8_t attacker : {uint8_t(1), uint8_t(2)}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", side " << int(attacker) << " advances");
            options.options.seedGenerators(seed);
            const uint8_t defender = uint8_t(attacker ^ 3);
            Facility* town = addPlace(world(), "Winchester", defender, at(100, 100));
            // Side 1's tree comes first in the walk and in the contact passes.
            Forces garrison, column;
            for (const uint8_t side : {uint8_t(1), uint8_t(2)}) {
                if (side == defender)
                    garrison = standingForces(world().sides, side, {town->position, town->position, town->position});
                else
                    column = standingForces(world().sides, side, {at(108, 100), at(108, 100)});
            }
            occupyPlace(world(), currentCampaign, town, garrison.army);
            uint8_t firstTouch = AttachedNone;
            for (const bool advance : {false, true}) {
                world().sides.startOfDayUpkeep();
                if (advance) orderTo(column.division, OrderAdvance, town->position);
                for (int h = 7; h < 20; ++h) {
                    hour(h);
                    Formation* group = column.brigades[0]->independentAncestor();
                    if (firstTouch == AttachedNone) firstTouch = group->attachment;
                    // Its brigades drawn up about the town, the garrison's command stands on it.
                    EXPECT_EQ(garrison.army->position, town->position) << h;
                    EXPECT_EQ(garrison.army->place, town) << h;
                }
            }
            EXPECT_EQ(firstTouch, AttachedBesieging);
            EXPECT_EQ(town->owner(), defender);
            EXPECT_EQ(town->garrison, garrison.army);
            EXPECT_EQ(town->besieger, column.brigades[0]->independentAncestor());
            emptyWorld();
        }
}

// Two towns closer than the entry distance, one the side's, the other the enemy's: a brigade
// standing on its own town, sent to the enemy's beside it, passes its own by; sent to its own
// town, or to a point beside it where no other town stands, it is let in. Let in on its way, its
// order became its own town's and it never reached the other (it stood in Pittsburgh for good).
TEST_F(ContactTest, ABrigadeSentToATownBesideItsOwnIsNotLetIntoItsOwn) {
    struct Case {
        const char* what;
        int dx;
        bool letIn;
    } cases[] = {{"to the enemy's town", 2, false}, {"to its own town", 0, true}, {"to a point beside it", -2, true}};
    for (const uint8_t side : {uint8_t(1), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "side " << int(side) << ", " << c.what);
            Facility* own = addPlace(world(), "Pittsburgh", side, at(100, 100));
            addPlace(world(), "Allegheny", uint8_t(side ^ 3), at(102, 100));
            const MapPoint to = at(100 + c.dx, 100);
            Formation* b = loneBrigade(side, own->position, OrderMarch, to);
            cityContact(world(), currentCampaign, b, hourOf(7));
            EXPECT_EQ(own->garrison == b, c.letIn);
            EXPECT_EQ(b->currentOrder.point == to, !c.letIn || c.dx == 0);
            emptyWorld();
        }
}


// A brigade advancing through the water (x 200 to 260) meets an enemy brigade holding on the
// shore; neither attacks. On land both stop where they stand and the group holds there. In the
// water it stood there for good: every morning's march met the enemy again within the hour, and
// engaged it never came to rest nor to the transport choice (a corps off Fort Monroe for 25
// nights). There its group holds on the nearest ground, and it walks there.
TEST_F(ContactTest, ABrigadeStoppedByContactInTheWaterHoldsOnTheNearestGround) {
    for (const int x : {205, 190}) {
        const MapPoint point = at(x, 100);
        const bool water = world().isImpassable(point);
        SCOPED_TRACE(water ? "in the water" : "on land");
        Formation* f = loneBrigade(1, point, OrderAdvance, at(300, 100));
        Formation* e = loneBrigade(2, at(x - 3, 100), OrderHold, at(x - 3, 100));
        unitContact(world(), currentCampaign, f, hourOf(7));
        EXPECT_EQ(f->currentOrder.type, OrderHold);
        EXPECT_TRUE(isEngaged(e));
        EXPECT_EQ(isEngaged(f), !water);
        EXPECT_FALSE(world().isImpassable(f->currentOrder.point));
        if (!water) {
            EXPECT_EQ(f->currentOrder.point, point);
            emptyWorld();
            continue;
        }
        for (int h = 8; h < 20; ++h) hour(h);
        EXPECT_FALSE(world().isImpassable(f->position)) << "ashore by the evening";
        emptyWorld();
    }
}

// A brigade storms a fortified place from 2 units and is beaten off: it lays siege, and falls
// back as the assault told it, away from the place. Laying the siege turned its fall-back to the
// place it had stormed (Huger's Division, beaten off Fort Monroe from the water, "fell back" to
// the fort across the water, took a boat and stormed it again, 11 days running).
TEST_F(ContactTest, AGroupBeatenOffAPlaceFallsBackFromIt) {
    QuietReports reports;
    currentCampaign->reportSink = &reports;
    Facility* fort = addPlace(world(), "Fort", 2, at(100, 100));
    fort->setFortification(4);
    Formation* g = loneBrigade(1, at(102, 100), OrderMarch, fort->position);
    cityContact(world(), currentCampaign, g, hourOf(7));
    ASSERT_EQ(fort->owner(), 2);
    EXPECT_EQ(fort->besieger, g);
    const OrderRecord& order = (g->flags & FormationPendingDispatch) ? g->destinationOrder : g->currentOrder;
    EXPECT_EQ(order.category(), 2);
    EXPECT_GT(campaignDistance(order.point, fort->position), 20 * MapUnit) << "away from the place";
    currentCampaign->reportSink = nullptr;
}

} // namespace
