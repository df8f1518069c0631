// The build queue: build days, which kinds a place may order, paying for an order, the daily
// countdown with everything a finished order delivers, the reports of the player's side, and
// the regiments raised.
#include "campaign/world/build_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/rules/campaign_rules.h"
#include "campaign/screens/build_amount.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/map_orders.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/rules/stores_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/error_of.h"
#include "tests/framework/toolkit_fixture.h"
#include "tools/kit/files/language_writer.h"

using namespace world_test;

namespace {

// Text ids and strings that SetUp writes as the English language file, so reports and the amount
// box read known words: a finished fortification order, for instance, reports as "Fortifications
// completed at Richmond.\r" through BuildCompleted and the ImprovementKind + 1 name.
inline std::map<int, std::string> buildTexts() {
    return {{texts::Ok, "OK"},
            {texts::Cancel, "Cancel"},
            {texts::UnitCount, "%d|"},
            {texts::CannotAfford, "This place cannot pay for that."},
            {texts::BuildQuestion, "Build %s here?\rIt will take %d days. How many?"},
            {texts::BuildCompleted, "%s completed at %s.\r"},
            {texts::InfantryClass, "Infantry"},
            {texts::CavalryClass + 1, "Mounted Infantry"},
            {texts::ShipKind + 2, "Gunboats"},
            {texts::ImprovementKind + 1, "Fortifications"},
            {texts::UnnamedPlace, "Nowhere"}};
}

// 4000 of each of the four store kinds. The costliest row below, kind 6 at 4000 of the fourth kind
// for two units, uses up a place and its supplier of this size exactly.
const StoresVector Rich = storesOf(4000, 4000, 4000, 4000);

// Each test gets a data directory with the language file, realism levels of 4 and sides 1 and 2.
class BuildQueueTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // The file must be on disk before resetLanguageForTest, or later lookups would not see
        // these strings.
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(buildTexts())));
        resetLanguageForTest();
        // Level 4 for production, attrition and engineering is the baseline the availability cases
        // lower one at a time.
        realism(RealismProduction, 4);
        realism(RealismAttrition, 4);
        realism(RealismEngineering, 4);
        // Sides 1 and 2 are the ones the case names call the Union and the Confederacy; places
        // below are owned by one or the other.
        army_test::addSide(world.sides, 1);
        army_test::addSide(world.sides, 2);
    }

public:  // for the cases' set-ups
    // ASSERT in a void helper only leaves the helper, so a refused level is reported but the
    // calling test carries on.
    void realism(RealismIndex index, uint8_t level) { ASSERT_TRUE(options.options.realism[index].set(level)); }

    // A city at the origin stocked with Rich, so cost never decides a case unless the case clears
    // the stores.
    City* richCity(const char* name, uint8_t owner) {
        City* c = addCity(world, name, owner, 0, 0);
        c->cityStores = Rich;
        return c;
    }
    // An order as a saved game brings it back.
    void queue(uint8_t kind, uint8_t days, uint8_t amount, Facility* place) {
        // The days are taken as given rather than from buildDays, so a case can set exactly how
        // long an order has left, even 0.
        queueBuildOrder(world, kind, days, amount, place);
    }
    // One day; the reports it showed.
    std::vector<std::string> day(GameTime now = {}) {
        // Runs one processDay and collects each report's text in the order shown; every report
        // must offer the single button "OK".
        std::vector<std::string> shown;
        // The time passed becomes the due time of fleets the day launches, as
        // ShipsSetOutFromThePlacesWaterNode checks.
        world.buildQueue.processDay(world, now, [&](const char* text, const char* button) {
            EXPECT_STREQ(button, "OK");
            shown.push_back(text);
        });
        return shown;
    }
    // The side's unassigned regiments in list order, so the names test can compare them position
    // by position.
    std::vector<Regiment*> unassigned(uint8_t side) const {
        std::vector<Regiment*> out;
        // Walks the nextSibling chain from firstUnassigned, casting each formation with
        // asRegiment.
        for (Formation* f = world.sides.find(side)->firstUnassigned; f; f = f->nextSibling) out.push_back(asRegiment(f));
        return out;
    }

    // Declared before world, so the options are constructed first and destroyed after it.
    WorldOptions options;
    CampaignWorld world;
};

// --- build days and availability -----------------------------------------------------------------

TEST_F(BuildQueueTest, ProductionImprovementsShortenOnlyTheScaledKinds) {
    // Kind, improvement flags of the place, and the build days expected.
    struct Case {
        uint8_t kind;
        uint16_t flags;
        uint8_t days;
    } cases[] = {
        {0, 0, 42},
        {0, PlaceWorkshops, 33},                 // 42 x 80 / 100
        {0, PlaceFactory, 29},                   // 42 x 70 / 100
        {0, PlaceWorkshops | PlaceFactory, 21},  // 42 x 50 / 100
        {7, PlaceWorkshops | PlaceFactory, 70},
        {12, PlaceWorkshops | PlaceFactory, 112},
        {17, PlaceWorkshops | PlaceFactory, 28},
    };
    // A fresh City for each case, so flags from one case never carry into the next.
    for (const Case& c : cases) {
        City city;
        // Workshops alone give 42 x 80 / 100 = 33.6, truncated to 33; both give half. Kind 7 (140
        // days) halves to 70, while kinds 12 and 17 keep their 112 and 28 days, as they are not
        // scaled.
        city.typeFlags |= c.flags;
        EXPECT_EQ(buildDays(c.kind, &city), c.days) << int(c.kind) << " " << c.flags;
    }
    // BuildKindCount is one past the last kind, and the error names it as id 26.
    EXPECT_EQ(errorOf([] { buildDays(BuildKindCount, nullptr); }), "Array out of range (id=26)");
}

// Each kind with the lowest production level at which it may be built.
TEST_F(BuildQueueTest, KindsExistFromTheirProductionLevel) {
    struct Case {
        uint8_t kind, lowest;
    } cases[] = {{0, 0}, {3, 3}, {13, 3}, {14, 1}, {16, 3}, {21, 1}, {22, 4}};
    // Allowed at its lowest level and refused one level below; a lowest level of 0 has no level
    // below to try.
    for (const Case& c : cases) {
        realism(RealismProduction, c.lowest);
        EXPECT_TRUE(buildKindAllowed(c.kind)) << int(c.kind);
        if (c.lowest == 0) continue;
        realism(RealismProduction, uint8_t(c.lowest - 1));
        EXPECT_FALSE(buildKindAllowed(c.kind)) << int(c.kind);
    }
}

// setUp gets both the city and the fixture, so a case can change the place, queue orders, add
// places or lower a realism level.
struct AvailabilityCase {
    const char* what;
    uint8_t kind;
    bool expected;
    std::function<void(Facility&, BuildQueueTest&)> setUp;
};

TEST_F(BuildQueueTest, WhatAPlaceMayOrder) {
    using T = BuildQueueTest;
    // A five-day fortification already queued at the same place, which makes a second one
    // unavailable.
    auto pending = [](Facility& p, T& t) { t.queue(17, 5, 1, &p); };
    const AvailabilityCase cases[] = {
        {"infantry at a rich city", 0, true, [](Facility&, T&) {}},
        {"a regiment beyond the production level", 3, false,
         [](Facility&, T& t) { t.realism(RealismProduction, 2); }},
        {"nothing to pay with", 0, false, [](Facility& p, T&) { p.stores()->clear(); }},
        {"the supplier pays", 0, true,
         [](Facility& p, T& t) {
             // Only the supplier, a fresh rich city of the same owner found by its index, is left
             // to pay.
             p.stores()->clear();
             p.supplierId = t.world.places.indexOf(t.richCity("Depot", p.owner()));
         }},
        {"a supplier across the front does not", 0, false,
         [](Facility& p, T& t) {
             // 3 - owner turns side 1 into 2 and back, so the supplier belongs to the enemy and
             // cannot pay.
             p.stores()->clear();
             p.supplierId = t.world.places.indexOf(t.richCity("Depot", 3 - p.owner()));
         }},
        {"regiments queue behind each other", 0, true, [](Facility& p, T& t) { t.queue(0, 5, 1, &p); }},
        {"a second fortification", 17, false, pending},
        {"a fortification pending elsewhere", 17, true,
         [](Facility&, T& t) { t.queue(17, 5, 1, t.richCity("Elsewhere", 1)); }},
        {"fortified to level 4", 17, false, [](Facility& p, T&) { p.setFortification(4); }},
        {"fortified to level 3", 17, true, [](Facility& p, T&) { p.setFortification(3); }},
        {"recruits without a training camp", 16, false, [](Facility&, T&) {}},
        {"recruits at a training camp", 16, true, [](Facility& p, T&) { p.typeFlags |= PlaceDepot; }},
        {"recruits with attrition low", 16, false,
         [](Facility& p, T& t) {
             // A training camp is there, but with attrition at 2 recruits are still refused.
             p.typeFlags |= PlaceDepot;
             t.realism(RealismAttrition, 2);
         }},
        {"a second training camp", 18, false, [](Facility& p, T&) { p.typeFlags |= PlaceDepot; }},
        {"workshops built", 19, false, [](Facility& p, T&) { p.typeFlags |= PlaceWorkshops; }},
        {"a factory with engineering 1", 20, false, [](Facility&, T& t) { t.realism(RealismEngineering, 1); }},
        {"a depot without rail links", 21, false, [](Facility&, T&) {}},
        {"a depot on the line", 21, true, [](Facility& p, T&) { p.railLinkCount = 2; }},
        {"station number 99", 21, false,
         [](Facility& p, T&) {
             // Rail links alone are not enough when the place's station number is 99.
             p.railLinkCount = 2;
             p.railStation = 99;
         }},
        {"engineers for the Union", 22, true, [](Facility& p, T&) { p.railLinkCount = 1; }},
        {"engineers for the Confederacy", 22, false,
         [](Facility& p, T&) {
             // The same rail link that lets the Union build engineers refuses them to the
             // Confederacy.
             p.railLinkCount = 1;
             p.setOwner(2);
         }},
        {"a hospital with engineering 2", 23, false, [](Facility&, T& t) { t.realism(RealismEngineering, 2); }},
        {"an arsenal", 24, true, [](Facility&, T&) {}},
        {"industry in a Confederate port", 25, true,
         [](Facility& p, T&) {
             // Industry needs both the Confederacy and a port.
             p.setOwner(2);
             p.typeFlags |= PlacePort;
         }},
        {"more industry while some is pending", 25, true,
         [](Facility& p, T& t) {
             // Unlike a fortification, industry may be ordered while another industry order is
             // pending.
             p.setOwner(2);
             p.typeFlags |= PlaceShipyard;
             t.queue(25, 5, 1, &p);
         }},
        {"industry inland", 25, false, [](Facility& p, T&) { p.setOwner(2); }},
        {"industry in a Union port", 25, false, [](Facility& p, T&) { p.typeFlags |= PlacePort; }},
        {"an unknown kind", BuildKindCount, false, [](Facility&, T&) {}},
    };
    // Places, queue and realism are reset for each case, so Richmond is always a fresh place 0
    // owned by side 1.
    for (const AvailabilityCase& c : cases) {
        world.places.clear();
        world.buildQueue.clear();
        realism(RealismProduction, 4);
        realism(RealismAttrition, 4);
        realism(RealismEngineering, 4);
        City* city = richCity("Richmond", 1);
        c.setUp(*city, *this);
        EXPECT_EQ(buildKindAvailable(world, city, c.kind), c.expected) << c.what;
    }
}

// A plain facility with one rail link and empty stores.
TEST_F(BuildQueueTest, PlainFacilitiesBuildOnlyWhatIsNotForCitiesAndPayThroughTheirSupplier) {
    City* supplier = richCity("Supplier", 1);
    Facility* fort = addPlace(world, "Fort", 1);
    fort->railLinkCount = 1;
    std::set<int> available;
    for (uint8_t kind = 0; kind < BuildKindCount; ++kind)
        if (buildKindAvailable(world, fort, kind)) available.insert(kind);
    // With nothing to pay with, every kind is refused.
    EXPECT_TRUE(available.empty());
    fort->supplierId = world.places.indexOf(supplier);
    for (uint8_t kind = 0; kind < BuildKindCount; ++kind)
        if (buildKindAvailable(world, fort, kind)) available.insert(kind);
    // Paid through the supplier, only kinds 17, 18 and 21 remain open; the rest are for cities
    // only. The set was empty before, so it holds only this second pass.
    EXPECT_EQ(available, (std::set<int>{17, 18, 21}));
}

// --- placing orders ------------------------------------------------------------------------------

TEST_F(BuildQueueTest, AnOrderIsPaidByThePlaceFirstAndItsSupplierForTheRest) {
    // The city has workshops, so infantry takes 33 days instead of 42.
    City* supplier = richCity("Supplier", 1);
    City* city = addCity(world, "Richmond", 1, 0, 0);
    city->cityStores = storesOf(300, 7, 0, 500);
    city->supplierId = world.places.indexOf(supplier);
    city->typeFlags |= PlaceWorkshops;

    // Two infantry cost (400, 0, 0, 800). The city pays its 300 and 500, the supplier the
    // remaining 100 and 300, leaving it 3900 and 3700; the city keeps its 7 of the second kind,
    // which infantry does not use.
    EXPECT_EQ(world.buildQueue.placeOrder(world, 0, city, 2), 2);  // (400, 0, 0, 800)
    EXPECT_EQ(city->cityStores, storesOf(0, 7, 0, 0));
    EXPECT_EQ(supplier->cityStores, storesOf(3900, 4000, 4000, 3700));
    const BuildOrder* order = world.buildQueue.first();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->kind, 0);
    EXPECT_EQ(order->daysLeft, 33);
    EXPECT_EQ(order->amount, 2);
    EXPECT_EQ(order->place, city);

    // New orders go to the front; nothing is queued or paid for an unknown kind or no amount.
    EXPECT_EQ(world.buildQueue.placeOrder(world, 17, city, 1), 1);
    EXPECT_EQ(world.buildQueue.first()->kind, 17);
    const StoresVector before = supplier->cityStores;
    // An unknown kind and an amount of 0 return 0, add nothing to the two orders and take nothing
    // from the supplier.
    EXPECT_EQ(world.buildQueue.placeOrder(world, BuildKindCount, city, 1), 0);
    EXPECT_EQ(world.buildQueue.placeOrder(world, 0, city, 0), 0);
    EXPECT_EQ(world.buildQueue.count(), 2);
    EXPECT_EQ(supplier->cityStores, before);
}

// Every order here has amount 1, so these counts cannot tell orders from units.
TEST_F(BuildQueueTest, QueriesCountByPlaceAndBySide) {
    City* a = richCity("A", 1);
    City* b = richCity("B", 1);
    City* c = richCity("C", 2);
    queue(0, 30, 1, a);
    queue(0, 12, 1, a);
    queue(0, 20, 1, a);
    queue(17, 4, 1, a);
    queue(0, 9, 1, b);
    queue(0, 3, 1, c);
    const BuildQueue& q = world.buildQueue;
    // Of a's infantry orders with 30, 12 and 20 days left, daysLeft gives the soonest, 12; a kind
    // with no order there gives 0.
    EXPECT_EQ(q.daysLeft(a, 0), 12);
    EXPECT_EQ(q.daysLeft(a, 17), 4);
    EXPECT_EQ(q.daysLeft(a, 1), 0);
    EXPECT_EQ(q.countAt(a, 0), 3);
    EXPECT_EQ(q.countAt(b, 17), 0);
    // Side 1's infantry is a's three orders and b's one; c belongs to side 2.
    EXPECT_EQ(q.countBySide(1, 0), 4);
    EXPECT_EQ(q.countBySide(2, 0), 1);
    EXPECT_EQ(q.countBySide(2, 17), 0);
}

TEST_F(BuildQueueTest, ACapturedPlaceLosesItsOrdersAndItsStoresStayPaid) {
    City* a = richCity("A", 1);
    City* b = richCity("B", 1);
    world.buildQueue.placeOrder(world, 0, a, 1);
    world.buildQueue.placeOrder(world, 4, b, 1);
    world.buildQueue.placeOrder(world, 17, a, 1);
    const StoresVector paid = a->cityStores;
    // Both of a's orders go and b's stays; what a paid is not given back.
    world.buildQueue.removeOrdersOf(a);
    EXPECT_EQ(world.buildQueue.count(), 1);
    EXPECT_EQ(world.buildQueue.first()->place, b);
    EXPECT_EQ(a->cityStores, paid);
}

// A side's pool of unassigned regiments never passes what a saved game counts: what its places
// may raise counts the regiments already on the way, a build message beyond it is refused, and
// a finished order the pool cannot take (it filled meanwhile) waits a day more.
TEST_F(BuildQueueTest, RegimentsRaisedNeverOverfillTheirSidesPool) {
    // The South gets MaxUnassigned - 5 waiting regiments; three more on order leave room for 2,
    // while the empty North has room for MaxUnassigned.
    City* richmond = richCity("Richmond", 2);
    City* boston = richCity("Boston", 1);
    SideRoot* south = world.sides.find(2);
    for (int i = 0; i < MaxUnassigned - 5; ++i) army_test::addUnassignedRegiment(south, "Waiting", 500);
    queue(4, 3, 3, richmond);
    EXPECT_EQ(regimentRoom(world, 2), 2);
    EXPECT_EQ(regimentRoom(world, 1), MaxUnassigned);
    EXPECT_EQ(buildAmountLimit(world, 0, richmond), 2u);
    EXPECT_GT(buildAmountLimit(world, 0, boston), 2u);
    // Ships do not join the regiment pool, so both sides may order the same number.
    EXPECT_EQ(buildAmountLimit(world, BuildFirstShips, richmond), buildAmountLimit(world, BuildFirstShips, boston));
    // A city build message as the other player sends it: the place index little-endian in payload
    // bytes 1 and 2, the amount in byte 3.
    auto build = [&](uint8_t amount) {
        LinkMessage m;
        m.type = CityBuild;
        m.length = CityBuildSize;
        m.fromPeer = 1;  // the other player's: the South's
        bytes::putLe16(m.payload + 1, world.places.indexOf(richmond));
        m.payload[3] = amount;
        return applyCityBuildMessage(world, m);
    };
    // 3 exceeds the room of 2 and is refused, 2 fits, and then no room is left for 1.
    EXPECT_FALSE(build(3));
    EXPECT_TRUE(build(2));
    EXPECT_FALSE(build(1));
    EXPECT_EQ(buildAmountLimit(world, 0, richmond), 0u);

    // One more waiting regiment leaves room for 4; two one-day orders for 3 and 2 units together
    // need 5.
    world.buildQueue.clear();
    army_test::addUnassignedRegiment(south, "Detached", 500);  // 251 waiting
    queue(0, 1, 3, richmond);
    queue(4, 1, 2, richmond);
    // Only the order for 3 fits: the pool reaches MaxUnassigned - 1 and the order for 2 waits with
    // one day left.
    day();
    EXPECT_EQ(south->unassignedUnitCount(), MaxUnassigned - 1);
    ASSERT_EQ(world.buildQueue.count(), 1);
    EXPECT_EQ(world.buildQueue.first()->daysLeft, 1);
    Formation* assigned = south->firstUnassigned;
    // Once removed from the pool the regiment is the test's to delete; the room it frees lets the
    // waiting order finish the next day.
    ASSERT_TRUE(south->removeUnassignedUnit(assigned));
    delete assigned;
    day();
    EXPECT_EQ(south->unassignedUnitCount(), MaxUnassigned);
    EXPECT_EQ(world.buildQueue.count(), 0);
}

// --- the daily step ------------------------------------------------------------------------------

TEST_F(BuildQueueTest, OrdersCountDownAndFinishOnTheirLastDay) {
    // Three orders with 1, 3 and 0 days left at one place.
    City* city = richCity("Richmond", 1);
    queue(17, 1, 1, city);
    queue(19, 3, 1, city);
    queue(23, 0, 1, city);  // a saved order without days left finishes at once
    // The first day finishes the fortification and the 0-day hospital and leaves the workshops
    // with 2 days.
    day();
    EXPECT_EQ(city->fortification(), 1);
    EXPECT_TRUE(city->typeFlags & PlaceHospital);
    ASSERT_EQ(world.buildQueue.count(), 1);
    EXPECT_EQ(world.buildQueue.first()->daysLeft, 2);
    day();
    EXPECT_FALSE(city->typeFlags & PlaceWorkshops);
    // Workshops appear only on the third day, not on the second.
    day();
    EXPECT_TRUE(city->typeFlags & PlaceWorkshops);
    EXPECT_EQ(world.buildQueue.count(), 0);
}

TEST_F(BuildQueueTest, ImprovementsChangeTheirPlace) {
    // What the place looks like before an order of each kind, and what must hold after it
    // finishes.
    struct Case {
        uint8_t kind, amount;
        std::function<void(City&)> before;
        std::function<bool(const City&)> after;
    } cases[] = {
        {16, 1, [](City& c) { c.reserve = 200; }, [](const City& c) { return c.reserve == 44; }},
        {17, 1, [](City& c) { c.setFortification(3); }, [](const City& c) { return c.fortification() == 4; }},
        {17, 1, [](City& c) { c.setFortification(7); }, [](const City& c) { return c.fortification() == 7; }},
        {18, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceDepot; }},
        {19, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceWorkshops; }},
        {20, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceFactory; }},
        {22, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceEngineers; }},
        {23, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceHospital; }},
        {24, 1, nullptr, [](const City& c) { return c.typeFlags & PlaceArsenal; }},
        {21, 1,
         [](City& c) {
             // The rail depot raises station 3 to 4 and trains from 1 to 2.
             c.railStation = 3;
             c.trainsAvailable = 1;
         },
         [](const City& c) { return c.railStation == 4 && c.trainsAvailable == 2; }},
        {25, 3, [](City& c) { c.productionBonus = 5; }, [](const City& c) { return c.productionBonus == 8; }},
        {25, 3, [](City& c) { c.productionBonus = 254; }, [](const City& c) { return c.productionBonus == 255; }},
    };
    // Each kind is checked on a fresh Confederate city with a one-day order, which must leave the
    // queue empty.
    for (const Case& c : cases) {
        world.places.clear();
        City* city = richCity("Richmond", 2);
        if (c.before) c.before(*city);
        queue(c.kind, 1, c.amount, city);
        day();
        EXPECT_TRUE(c.after(*city)) << int(c.kind);
        EXPECT_EQ(world.buildQueue.count(), 0);
    }
}

TEST_F(BuildQueueTest, RegimentsAreRaisedWithTheirStatesNumbers) {
    // Virginia's next regiment number is 13, and Richmond, state 0, raises its regiments under it.
    UsState* virginia = addState(world, "Virginia");
    virginia->nextRegimentNumber = 13;
    City* richmond = richCity("Richmond", 2);
    richmond->stateId = 0;
    richmond->position = at(700, 400);
    City* camp = richCity("Camp", 2);  // in no state
    // Three regiments of kind 5 at Richmond, then two infantry at a camp in no state.
    queue(5, 1, 3, richmond);
    queue(0, 1, 2, camp);
    day();

    // Richmond's three come first in the pool, then the camp's two.
    const std::vector<Regiment*> raised = unassigned(2);
    ASSERT_EQ(raised.size(), 5u);
    // State regiments count on from 13 and take the city's name; the camp's, with no state, are
    // each "1st Camp".
    const char* names[] = {"13th Richmond", "14th Richmond", "15th Richmond", "1st Camp", "1st Camp"};
    std::set<uint16_t> strengths;
    for (size_t i = 0; i < raised.size(); ++i) {
        const Regiment& r = *raised[i];
        EXPECT_EQ(r.regimentName, names[i]);
        // Kind 5 is arm 5 / 4 = 1, cavalry, and kind 5 % 4 = 1; infantry is kind 0.
        EXPECT_EQ(r.arm(), i < 3 ? ArmCavalry : ArmInfantry);
        EXPECT_EQ(r.kind(), i < 3 ? 1 : 0);
        // Strengths are drawn between 500 and 999, and more than one distinct value is expected
        // among the five.
        EXPECT_GE(r.menPresent, 500);
        EXPECT_LE(r.menPresent, 999);
        strengths.insert(r.menPresent);
        EXPECT_EQ(r.menAbsent, 0);
        EXPECT_EQ(r.fatigue, 0);
        EXPECT_EQ(r.morale, 255);
        EXPECT_EQ(r.supply, 255);
        EXPECT_EQ(r.position, i < 3 ? at(700, 400) : MapPoint{});
    }
    EXPECT_GT(strengths.size(), 1u);
    // Three numbers were used, so Virginia's counter moves from 13 to 16.
    EXPECT_EQ(virginia->nextRegimentNumber, 16);
    EXPECT_TRUE(unassigned(1).empty());
}

TEST_F(BuildQueueTest, ShipsSetOutFromThePlacesWaterNode) {
    // Three bare water nodes, so node 2 exists for the port to point at.
    for (int i = 0; i < 3; ++i) world.waterNetwork.nodes.push_back(std::make_unique<WaterNode>());
    City* port = richCity("Norfolk", 2);
    port->waterNode = 2;
    // Three ships of kind 14 land in ship class 2 of the fleet, as the expected mix shows.
    queue(14, 1, 3, port);
    const GameTime now(500, 2520000);
    day(now);
    const WaterNode& node = world.waterNetwork.nodeAt(2);
    ASSERT_EQ(node.fleets.size(), 1u);
    const Fleet& fleet = *node.fleets[0];
    // The new fleet starts and ends at the port's node, of the port's side, due at the time the
    // day was run.
    EXPECT_EQ(fleet.ships, (ShipMix{{0, 0, 3, 0}}));
    EXPECT_EQ(fleet.side, 2);
    EXPECT_EQ(fleet.from, 2);
    EXPECT_EQ(fleet.to, 2);
    EXPECT_EQ(fleet.due, now);

    // This city's water node is left unset, and launching its ships fails with id 65535.
    City* inland = richCity("Lynchburg", 2);
    queue(12, 1, 1, inland);
    EXPECT_EQ(errorOf([&] { day(); }), "Array out of range (id=65535)");
}

// Every kind through the queue: an order pays its cost for every unit, at a place and its
// supplier together, finishes on its last day and not a day earlier (half as long with
// workshops and a factory where the time is scaled), and gives its regiments or ships.
TEST_F(BuildQueueTest, EveryKindCostsAndTakesWhatItsRowSays) {
    // Per kind: cost of one unit, build days, whether two units may be ordered, and whether
    // workshops and a factory halve the time.
    struct Row {
        uint8_t kind;
        StoresVector cost;
        int days;
        bool several, scaled;
    } rows[] = {
        {0, storesOf(200, 0, 0, 400), 42, true, true},       {1, storesOf(200, 0, 0, 200), 28, true, true},
        {2, storesOf(200, 0, 0, 800), 56, true, true},       {3, storesOf(100, 20, 0, 300), 84, true, true},
        {4, storesOf(200, 200, 0, 2400), 112, true, true},   {5, storesOf(200, 200, 0, 1600), 56, true, true},
        {6, storesOf(200, 200, 0, 4000), 168, true, true},   {7, storesOf(200, 200, 0, 3600), 140, true, true},
        {8, storesOf(20, 20, 0, 300), 56, true, true},       {9, storesOf(20, 20, 0, 200), 56, true, true},
        {10, storesOf(20, 20, 0, 400), 84, true, true},      {11, storesOf(100, 0, 0, 1000), 140, true, true},
        {12, storesOf(40, 0, 0, 1600), 112, true, false},    {13, storesOf(40, 0, 0, 2400), 126, true, false},
        {14, storesOf(20, 0, 0, 1000), 56, true, false},     {15, storesOf(20, 0, 0, 1600), 84, true, false},
        {16, storesOf(20, 100, 160, 40), 14, false, false},  {17, storesOf(20, 0, 0, 800), 28, false, false},
        {18, storesOf(20, 300, 0, 800), 28, false, false},   {19, storesOf(20, 0, 0, 800), 14, false, false},
        {20, storesOf(20, 100, 200, 800), 28, false, false}, {21, storesOf(20, 0, 0, 800), 28, false, false},
        {22, storesOf(100, 20, 0, 400), 56, false, false},   {23, storesOf(20, 0, 0, 800), 28, false, false},
        {24, storesOf(20, 0, 0, 800), 28, false, false},     {25, storesOf(0, 0, 0, 1000), 28, false, false},
    };
    // One water node shared by every pass; its fleets are cleared each time.
    world.waterNetwork.nodes.push_back(std::make_unique<WaterNode>());
    for (const Row& r : rows) {
        for (bool improved : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << (improved ? " with workshops and a factory" : ""));
            world.places.clear();
            world.buildQueue.clear();
            world.waterNetwork.nodeAt(0).fleets.clear();
            // Sides are torn down and rebuilt so regiments from earlier passes do not stay in the
            // pool.
            SideList::deleteTree(world.sides.first);
            world.sides.first = nullptr;
            army_test::addSide(world.sides, 1);
            army_test::addSide(world.sides, 2);
            City* supplier = richCity("Depot", 2);
            City* city = richCity("Richmond", 2);
            city->supplierId = world.places.indexOf(supplier);
            city->waterNode = 0;
            if (improved) city->typeFlags |= PlaceWorkshops | PlaceFactory;

            const uint8_t amount = r.several ? 2 : 1;
            // placeOrder must queue the full amount: two units where several are allowed, else
            // one.
            ASSERT_EQ(world.buildQueue.placeOrder(world, r.kind, city, amount), amount);
            // Place and supplier start with 2 x Rich between them, so what they lack together is
            // amount times the unit cost.
            for (int k = 0; k < StoreKindCount; ++k)
                EXPECT_EQ(2 * Rich.amount[k] - city->cityStores.amount[k] - supplier->cityStores.amount[k],
                          amount * r.cost.amount[k])
                    << "store kind " << k;

            // Integer halving, for example 42 days to 21 and 140 to 70.
            const int days = improved && r.scaled ? r.days / 2 : r.days;
            // After days - 1 days the order is still queued and nothing has been raised; the final
            // day finishes it.
            for (int d = 1; d < days; ++d) day();
            EXPECT_EQ(world.buildQueue.count(), 1) << "the day before";
            EXPECT_TRUE(unassigned(2).empty());
            day();
            EXPECT_EQ(world.buildQueue.count(), 0);

            const std::vector<Regiment*> raised = unassigned(2);
            // Regiment kinds give amount regiments with arm kind / 4 and kind kind % 4; ship kinds
            // give one fleet at node 0 with amount ships in their class; other kinds give neither.
            if (r.kind < BuildFirstShips) {
                ASSERT_EQ(raised.size(), amount);
                for (const Regiment* regiment : raised) {
                    EXPECT_EQ(regiment->arm(), r.kind / 4);
                    EXPECT_EQ(regiment->kind(), r.kind % 4);
                }
            } else {
                EXPECT_TRUE(raised.empty());
            }
            const auto& fleets = world.waterNetwork.nodeAt(0).fleets;
            if (r.kind >= BuildFirstShips && r.kind < BuildRecruits) {
                ShipMix ships;
                ships.ships[r.kind - BuildFirstShips] = amount;
                ASSERT_EQ(fleets.size(), 1u);
                EXPECT_EQ(fleets[0]->ships, ships);
            } else {
                EXPECT_TRUE(fleets.empty());
            }
        }
    }
}

TEST_F(BuildQueueTest, ThePlayersSideHearsOfFinishedOrdersNineLinesAndOnePlaceToAReport) {
    City* richmond = richCity("Richmond", 1);
    City* norfolk = richCity("Norfolk", 1);
    City* enemy = richCity("Boston", 2);
    // Ten one-day fortifications at Richmond, and one at the enemy's Boston that the player must
    // not hear of.
    for (int i = 0; i < 10; ++i) queue(17, 1, 1, richmond);
    queue(17, 1, 1, enemy);
    std::vector<std::string> shown = day();
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "Fortifications completed at Richmond.\r";
    // The first report holds nine lines and the tenth comes in a second report.
    EXPECT_EQ(shown, (std::vector<std::string>{nine, "Fortifications completed at Richmond.\r"}));

    // Richmond, Norfolk and Richmond give three reports in that order: a report never holds two
    // places, so the two Richmond orders are not joined.
    queue(0, 1, 1, richmond);
    queue(0, 1, 1, norfolk);
    queue(0, 1, 1, richmond);
    shown = day();
    EXPECT_EQ(shown, (std::vector<std::string>{"Infantry completed at Richmond.\r", "Infantry completed at Norfolk.\r",
                                               "Infantry completed at Richmond.\r"}));

    queue(0, 1, 1, enemy);
    // An order of the enemy's alone finishes without any report.
    EXPECT_TRUE(day().empty());
}

TEST_F(BuildQueueTest, WithoutAReportTheDayTellsNobodyAndStillBuilds) {
    // A rule opens no box of its own: before the graphics start one would throw its message.
    City* richmond = richCity("Richmond", 1);
    const uint8_t before = richmond->fortification();
    queue(17, 1, 1, richmond);
    // With no report callback processDay raises no error, and the order is still built.
    EXPECT_EQ(errorOf([&] { world.buildQueue.processDay(world, {}, nullptr); }), "<no error>");
    EXPECT_EQ(world.buildQueue.count(), 0);
    EXPECT_EQ(richmond->fortification(), before + 1);
}

TEST_F(BuildQueueTest, ALongQueueIsFreedWithoutRecursion) {
    Facility* fort = addPlace(world, "Fort", 1);
    // Three hundred thousand orders, enough that freeing the list node by node through recursion
    // would likely exhaust the stack.
    for (int i = 0; i < 300000; ++i) world.buildQueue.placeOrder(world, 17, fort, 1);
    EXPECT_EQ(world.buildQueue.countAt(fort, 17), 300000);
    world.buildQueue.clear();
    EXPECT_EQ(world.buildQueue.count(), 0);
}

// --- the amount question -------------------------------------------------------------------------

// The question box answered by keys: Enter presses the first button, Esc the second, any other
// key the first further button whose label starts with it.
class BuildAmount : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // A fatal failure in the toolkit set-up leaves nothing to test, so the rest is skipped.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(buildTexts())));
        resetLanguageForTest();
        city = addCity(world, "Richmond", 1, 0, 0);
    }
    // The keys are queued before the box opens, and chooseBuildAmount reads them as answers.
    uint8_t answer(uint8_t kind, std::initializer_list<const char*> keys, Dialog* parent = nullptr) {
        for (const char* k : keys) key(k);
        return chooseBuildAmount(world, kind, city, parent);
    }

    WorldOptions options;
    CampaignWorld world;
    City* city = nullptr;
};

TEST_F(BuildAmount, TheAmountsStopAtWhatThePlaceCanPay) {
    // Exactly seven infantry regiments: 1, 2 and 5 are offered, 10 is not.
    city->cityStores = storesOf(1400, 0, 0, 2800);
    EXPECT_EQ(answer(0, {"Enter"}), 1);
    EXPECT_EQ(answer(0, {"Esc"}), 2);
    EXPECT_EQ(answer(0, {"5"}), 5);
    // No further button starts with "1", so that key is ignored and "C" cancels, giving 0.
    EXPECT_EQ(answer(0, {"1", "C"}), 0);
    // Rich enough for fifty and more.
    city->cityStores = storesOf(4000, 4000, 4000, 4000);
    // Now that 10 is offered, "1" picks it, as the first further button that starts with 1.
    EXPECT_EQ(answer(0, {"1"}), 10);
    EXPECT_EQ(answer(0, {"5"}), 5);
    EXPECT_EQ(answer(0, {"C"}), 0);
}

TEST_F(BuildAmount, AKindBuiltOnceOffersOnlyOne) {
    city->cityStores = storesOf(4000, 4000, 4000, 4000);
    // A kind that can be built only once offers 1 and Cancel, so Esc answers 0.
    EXPECT_EQ(answer(17, {"Enter"}), 1);
    EXPECT_EQ(answer(17, {"Esc"}), 0);  // the second button is already Cancel
}

TEST_F(BuildAmount, APlaceThatCannotPaySaysSoOnlyToAParent) {
    city->cityStores.clear();
    key("Enter");
    // Without a parent the refusal opens no box: 0 comes back and the Enter key is still waiting.
    EXPECT_EQ(chooseBuildAmount(world, 0, city, nullptr), 0);
    EXPECT_TRUE(platform::keyAvailable());  // no box took the key
    Dialog parent;
    // With a parent the box is shown and takes the Enter key.
    EXPECT_EQ(chooseBuildAmount(world, 0, city, &parent), 0);
    EXPECT_FALSE(platform::keyAvailable());
}

} // namespace
