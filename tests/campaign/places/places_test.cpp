// Facilities, cities and states: production and its share for the supplier, suppliers across
// the front, regiment numbers, owner changes with their victory points, the id table, the
// nearest place, layers, and what becomes of the formations when places go.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "campaign/screens/map_view.h"
#include "campaign/world/campaign_world.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/campaign/rules/stores_fixture.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/error_of.h"
#include "tools/kit/files/language_writer.h"

using namespace world_test;

namespace {

// Each test gets a fresh world and options; the tests change `options.options` (its random
// generator, realism and player count), and the places' behaviour follows, as
// `ReserveByteOnlyWithAttrition` shows.
class Places : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // Written before the language reset below, so an unnamed place reads as "Nowhere" in
        // `AnUnnamedPlaceIsNeverDrawn`.
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile({{texts::UnnamedPlace, "Nowhere"}})));
        resetLanguageForTest();
    }
    WorldOptions options;
    CampaignWorld world;
};

// --- daily production ------------------------------------------------------------------------

constexpr int NoSupplier = -1;
// `supplierOwner` carries three meanings: `NoSupplier` adds none, `PlainSupplier` adds a plain
// facility of the city's own side, and any other value is the owner of a supplier city of kind 0,
// level 0.
constexpr int PlainSupplier = 3;  // a facility without stores, of the city's side

// One day's production for a city of that kind and level. `port` gives it a water node, `bonus` is
// its production bonus, and `city` and `supplier` are the stores expected on each after the day.
struct ProductionCase {
    const char* what;
    uint8_t kind, level;
    bool port;
    uint8_t bonus;
    uint8_t owner;
    int supplierOwner;
    StoresVector city, supplier;
};

class CityProduction : public Places, public ::testing::WithParamInterface<ProductionCase> {};

// A single `updateAllFacilities` call is made, so each expected store is the result of exactly one
// day.
TEST_P(CityProduction, SharesWithItsSupplier) {
    const ProductionCase& c = GetParam();
    City* city = addCity(world, "Mill", c.owner, c.kind, c.level);
    city->productionBonus = c.bonus;
    if (c.port) city->waterNode = 4;
    Facility* supplier = nullptr;
    if (c.supplierOwner == PlainSupplier)
        supplier = addPlace(world, "Camp", c.owner);
    else if (c.supplierOwner != NoSupplier)
        supplier = addCity(world, "Depot", uint8_t(c.supplierOwner), 0, 0);
    // `supplierId` is the supplier's index in the places table, not a pointer.
    if (supplier) city->supplierId = world.places.indexOf(supplier);
    updateAllFacilities(world.places);
    EXPECT_EQ(city->cityStores, c.city);
    // A plain facility has no stores, so only a supplier city's stores are compared.
    if (supplier && supplier->stores()) {
        EXPECT_EQ(*supplier->stores(), c.supplier);
    }
}

const StoresVector none = storesOf(0, 0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Cases, CityProduction,
    ::testing::Values(
        ProductionCase{"level 0 makes nothing", 3, 0, true, 40, 1, 1, none, none},
        // 4 + 4 x 40 is held at 128: twice the profile row.
        ProductionCase{"port held at 128", 0, 3, true, 40, 1, NoSupplier, storesOf(510, 128, 200, 510), none},
        // (128 x 64 + 32) / 64 = 128; the supplier takes 128 / 10.
        ProductionCase{"level 63 supplied", 3, 63, false, 0, 1, 1, storesOf(116, 116, 116, 116),
                       storesOf(12, 12, 12, 12)},
        ProductionCase{"supplier of the enemy", 3, 63, false, 0, 1, 2, storesOf(128, 128, 128, 128), none},
        ProductionCase{"supplier of nobody", 3, 63, false, 0, 2, 0, storesOf(116, 116, 116, 116),
                       storesOf(12, 12, 12, 12)},
        ProductionCase{"own city unowned, supplier enemy-less", 3, 63, false, 0, 0, 2, storesOf(116, 116, 116, 116),
                       storesOf(12, 12, 12, 12)},
        // n = 64 + 40 = 104: 208 made; the share is 1 in (10 + 11 / 2) = 15.
        ProductionCase{"port bonus 10", 3, 63, true, 10, 1, 1, storesOf(195, 195, 195, 195),
                       storesOf(13, 13, 13, 13)},
        // The bonus raises only a port; its share 1 in 30 still applies.
        ProductionCase{"bonus away from water", 3, 63, false, 40, 1, 1, storesOf(124, 124, 124, 124),
                       storesOf(4, 4, 4, 4)},
        ProductionCase{"supplier without stores", 1, 63, false, 0, 1, PlainSupplier, storesOf(64, 128, 255, 96),
                       none}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "own city unowned, supplier enemy-less" becomes
        // "own_city_unowned__supplier_enemy_less". The `what` strings must stay distinct or the
        // instantiation fails.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A level-0 city makes nothing, and it must not consume a draw either. Its bonus, 9, is left as it
// was.
TEST_F(Places, LevelZeroDrawsNoRandomNumber) {
    City* city = addCity(world, "Farm", 1, 0, 0);
    city->productionBonus = 9;
    city->supplierId = world.places.indexOf(addCity(world, "Depot", 1, 0, 0));
    const Random before = options.options.random1;
    updateAllFacilities(world.places);
    // Only the first 6 bytes of the generator state are compared.
    EXPECT_EQ(std::memcmp(before.state(), options.options.random1.state(), 6), 0);
    EXPECT_EQ(city->productionBonus, 9);
}

// The copy replays the same draws as the world's generator. This holds only if each day draws
// exactly one number here: the depot is level 0 and draws none. A draw under 2 in 100 costs a
// point, about 8 over 400 days.
TEST_F(Places, ASuppliedBonusDecaysTwiceInAHundredDraws) {
    City* city = addCity(world, "Port", 1, 3, 10);
    city->productionBonus = 200;
    City* depot = addCity(world, "Depot", 0, 0, 0);
    city->supplierId = world.places.indexOf(depot);
    Random copy = options.options.random1;
    int expected = 200;
    constexpr int Days = 400;
    for (int day = 0; day < Days; ++day) {
        updateAllFacilities(world.places);
        if (copy.next() % 100 < 2) --expected;
    }
    // Guards against a run with no decay at all, which would make the equality below prove
    // nothing.
    ASSERT_LT(expected, 200);
    EXPECT_EQ(city->productionBonus, expected);
    // Across the front the bonus stays.
    depot->setOwner(2);
    // With the depot on side 2 the supplier is across the front, and the bonus must hold for
    // another 400 days.
    const uint8_t bonus = city->productionBonus;
    for (int day = 0; day < Days; ++day) updateAllFacilities(world.places);
    EXPECT_EQ(city->productionBonus, bonus);
}

// --- suppliers ---------------------------------------------------------------------------------

TEST_F(Places, SupplierAndItsStores) {
    // `supplier()` resolves `supplierId` through the table. It is null when unset, and null again
    // once the supplier's owner differs from the city's. A plain camp is a valid supplier without
    // stores. A city supplier hands out its own `cityStores`.
    City* city = addCity(world, "A", 1, 0, 1);
    Facility* camp = addPlace(world, "B", 1);
    City* depot = addCity(world, "C", 0, 0, 1);
    EXPECT_EQ(city->supplier(world.places), nullptr);
    EXPECT_EQ(city->supplierStores(world.places), nullptr);
    city->supplierId = world.places.indexOf(camp);
    EXPECT_EQ(city->supplier(world.places), camp);
    EXPECT_EQ(city->supplierStores(world.places), nullptr);
    city->supplierId = world.places.indexOf(depot);
    EXPECT_EQ(city->supplierStores(world.places), &depot->cityStores);
    depot->setOwner(2);
    EXPECT_EQ(city->supplier(world.places), nullptr);
    // The table holds three places, ids 0 to 2, so id 3 raises the range error rather than
    // returning null.
    city->supplierId = 3;
    EXPECT_EQ(errorOf([&] { city->supplier(world.places); }), "Array out of range (id=3)");
}

// --- regiment numbers --------------------------------------------------------------------------

TEST_F(Places, RegimentNumbersCountPerState) {
    // Ohio gets state id 0 and Maine id 1. `a` and `b` draw from Maine's shared counter in turn:
    // 1, 2, 3. The stateless place gets 1 each time and advances nothing.
    addState(world, "Ohio");
    UsState* maine = addState(world, "Maine");
    Facility* a = addPlace(world, "A", 1);
    Facility* b = addPlace(world, "B", 1);
    Facility* stateless = addPlace(world, "C", 1);
    a->stateId = b->stateId = 1;
    EXPECT_EQ(a->takeRegimentNumber(world.states), 1);
    EXPECT_EQ(b->takeRegimentNumber(world.states), 2);
    EXPECT_EQ(a->takeRegimentNumber(world.states), 3);
    EXPECT_EQ(stateless->takeRegimentNumber(world.states), 1);
    EXPECT_EQ(stateless->takeRegimentNumber(world.states), 1);
    // An 8-bit counter.
    maine->nextRegimentNumber = 255;
    // The counter is 8 bits, so after handing out 255 it wraps and the next number is 0.
    EXPECT_EQ(a->takeRegimentNumber(world.states), 255);
    EXPECT_EQ(a->takeRegimentNumber(world.states), 0);
    stateless->stateId = 2;
    // Only two states exist, so state id 2 is out of range.
    EXPECT_EQ(errorOf([&] { stateless->takeRegimentNumber(world.states); }), "Array out of range (id=2)");
}

// --- owners and victory points -------------------------------------------------------------

struct OwnerCase {
    // The owner before and after `changeOwner`. `owner` is the one expected afterwards, which
    // differs from `to` when the change is refused.
    uint8_t from, to;
    int32_t csa, usa;  // the totals afterwards, from 1000 each
    uint8_t owner;
};

// Worth 10 objective points, a change between sides moves 160. For 1 to 2, csa becomes 1000 + 160
// and usa 1000 − 160. Owner 3 is refused: both owner and points stay. Keeping the same owner moves
// nothing.
TEST_F(Places, ChangingOwnerMovesTheVictoryPoints) {
    const OwnerCase cases[] = {
        {1, 2, 1160, 840, 2},
        {2, 1, 840, 1160, 1},
        // Side 1 gains an unowned place's worth on top; side 2 takes it from side 1.
        {0, 1, 840, 1160, 1},
        {0, 2, 1160, 840, 2},
        {1, 1, 1000, 1000, 1},
        {2, 3, 1000, 1000, 2},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Facility place;
        place.objectiveValue = 10;
        // The high bits, 0xA0, are scratch bits stored beside the owner in the low bits. The last
        // check proves that the owner change leaves them as they were.
        place.ownerByte = uint8_t(0xA0 | c.from);
        place.setFortification(5);
        VictoryPoints points{1000, 1000};
        place.changeOwner(c.to, points);
        EXPECT_EQ(points.csa, c.csa);
        EXPECT_EQ(points.usa, c.usa);
        EXPECT_EQ(place.owner(), c.owner);
        EXPECT_EQ(place.fortification(), 5);
        EXPECT_EQ(place.ownerByte & OwnerScratchMask, 0xA0);
    }
}

// Both `setPlaceOwner` and the queue start from empty points, so the expected 160 and −160 are the
// whole transfer.
TEST_F(Places, ATakenPlaceLosesItsStationAndThreeQuartersOfItsStores) {
    City* city = addCity(world, "Port", 1, 0, 1);
    city->objectiveValue = 10;
    city->cityStores = storesOf(1000, 0, 0, 1001);
    city->railStation = 2;
    city->trainsAvailable = 3;
    Facility* elsewhere = addPlace(world, "Elsewhere", 1);
    // The city is queued twice with another place between them, so removal has to skip a survivor
    // in the middle of the queue.
    for (Facility* at : {static_cast<Facility*>(city), elsewhere, static_cast<Facility*>(city)}) {
        auto order = std::make_unique<BuildOrder>();
        order->kind = 17;
        order->place = at;
        world.buildQueue.append(std::move(order));
    }
    VictoryPoints points;
    setPlaceOwner(world, city, 2, points);
    // Its build orders go with it; those of other places stay.
    ASSERT_EQ(world.buildQueue.count(), 1);
    EXPECT_EQ(world.buildQueue.first()->place, elsewhere);
    EXPECT_EQ(city->owner(), 2);
    // A quarter is kept with integer division: 1000 / 4 = 250 and 1001 / 4 = 250.
    EXPECT_EQ(city->cityStores, storesOf(250, 0, 0, 250));
    EXPECT_EQ(city->railStation, 0);
    EXPECT_EQ(city->trainsAvailable, 0);
    EXPECT_EQ(points.csa, 160);
    EXPECT_EQ(points.usa, -160);
    // Taking it again from nobody keeps what it holds.
    city->setOwner(0);
    city->railStation = 1;
    // Taken from owner 0, the city keeps its stores and station. Usa gains 160, bringing it from
    // −160 back to 0. A second call with the same owner changes nothing.
    setPlaceOwner(world, city, 1, points);
    EXPECT_EQ(city->cityStores, storesOf(250, 0, 0, 250));
    EXPECT_EQ(city->railStation, 1);
    EXPECT_EQ(points.usa, 0);
    setPlaceOwner(world, city, 1, points);
    EXPECT_EQ(city->cityStores, storesOf(250, 0, 0, 250));
    EXPECT_EQ(points.usa, 0);
}

// `setFortification(9)` stores 7, and the owner set before it is kept.
TEST_F(Places, FortificationIsHeldAtSeven) {
    Facility place;
    place.setOwner(2);
    place.setFortification(9);
    EXPECT_EQ(place.fortification(), 7);
    EXPECT_EQ(place.owner(), 2);
}

// Without the attrition realism option, `reserveByte()` reports 255 whatever the reserve holds.
// With it on, the byte is the reserve itself.
TEST_F(Places, ReserveByteOnlyWithAttrition) {
    Facility place;
    place.reserve = 100;
    EXPECT_EQ(place.reserveByte(), 255);
    options.options.realism[RealismAttrition].set(1);
    EXPECT_EQ(place.reserveByte(), 100);
}

// --- the id table and the nearest place ----------------------------------------------------

TEST_F(Places, IdTableLookUps) {
    // Id 1 is an empty slot. It counts toward `count()`, `at(1)` yields null, and any place not in
    // the table, or null, gets 0xFFFF from `indexOf`.
    Facility* a = addPlace(world, "A", 1);
    world.places.append(nullptr);
    Facility* c = addPlace(world, "C", 1);
    Facility stranger;
    EXPECT_EQ(world.places.count(), 3);
    EXPECT_EQ(world.places.indexOf(a), 0);
    EXPECT_EQ(world.places.indexOf(c), 2);
    EXPECT_EQ(world.places.indexOf(&stranger), 0xFFFF);
    EXPECT_EQ(world.places.indexOf(nullptr), 0xFFFF);
    EXPECT_EQ(world.places.at(1), nullptr);
    EXPECT_EQ(errorOf([&] { world.places.at(3); }), "Array out of range (id=3)");
    EXPECT_EQ(errorOf([&] { world.places.at(-1); }), "Array out of range (id=-1)");
    // Unlike `at()`, `placeAt()` answers an out-of-range id with null instead of an error.
    EXPECT_EQ(world.places.placeAt(3), nullptr);
    // Nothing of the table is touched by a day with an empty slot.
    updateAllFacilities(world.places);
}

// The distance is the larger offset plus half the smaller, so (106, 106) lies 6 + 3 = 9 away. A
// place counts only when strictly under the limit, and a limit of 0 finds nothing. The null slot
// at id 2 is skipped.
TEST_F(Places, NearestPlaceBelowTheLimit) {
    Facility* east = addPlace(world, "East", 1, at(110, 100));
    Facility* south = addPlace(world, "South", 2, at(100, 110));
    world.places.append(nullptr);
    Facility* diagonal = addPlace(world, "Diagonal", 1, at(106, 106));  // 6 + 6 / 2 = 9
    const MapPoint p = at(100, 100);
    EXPECT_EQ(nearestFacility(world.places, p, 0), nullptr);
    EXPECT_EQ(nearestFacility(world.places, p, 9 * MapUnit), nullptr);
    EXPECT_EQ(nearestFacility(world.places, p, 9 * MapUnit + 1), diagonal);
    diagonal->position = at(50, 50);
    // Equal distances: the lower id.
    EXPECT_EQ(nearestFacility(world.places, p, 94 * MapUnit), east);
    east->position = at(89, 100);  // 11
    EXPECT_EQ(nearestFacility(world.places, p, 94 * MapUnit), south);
}

// --- names and layers ----------------------------------------------------------------------

TEST_F(Places, AnUnnamedPlaceIsNeverDrawn) {
    // An unnamed place still has a name to show, the language text, but its layer is 0 in every
    // mode and pass, even when selected.
    Facility place;
    place.setSelected(true);
    EXPECT_STREQ(place.name(), "Nowhere");
    for (uint8_t mode : {MapWholeView, MapDetailView})
        for (uint8_t pass : {0, 1}) {
            MapView view(mode, {}, Point(486, 331));
            view.staticPass = pass;
            EXPECT_EQ(place.mapLayer(&view), 0) << int(mode) << int(pass);
        }
    place.placeName = "Fort Hill";
    EXPECT_STREQ(place.name(), "Fort Hill");
}

struct LayerCase {
    uint8_t mode, pass;
    bool selected;
    int8_t facility, city, state;
};

// The state's layer is 9 in pass 1 and 0 in pass 0 in both views. Selection matters only in pass
// 0, where it lifts the facility and city to layer 1. Otherwise an unselected facility is hidden
// (0) on the whole map and at 8 in detail, and a city sits at 7.
TEST_F(Places, LayersByPassZoomAndSelection) {
    const LayerCase cases[] = {
        {MapWholeView, 0, false, 0, 7, 0},  {MapWholeView, 0, true, 1, 1, 0},
        {MapWholeView, 1, false, 0, 7, 9},  {MapWholeView, 1, true, 0, 7, 9},
        {MapDetailView, 0, false, 8, 7, 0}, {MapDetailView, 0, true, 1, 1, 0},
        {MapDetailView, 1, false, 8, 7, 9}, {MapDetailView, 1, true, 8, 7, 9},
    };
    Facility facility;
    facility.placeName = "Landing";
    City city;
    city.placeName = "Town";
    UsState state;
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.pass) + std::to_string(c.selected));
        MapView view(c.mode, {}, Point(486, 331));
        view.staticPass = c.pass;
        for (MapItem* item : {static_cast<MapItem*>(&facility), static_cast<MapItem*>(&city), static_cast<MapItem*>(&state)})
            item->setSelected(c.selected);
        EXPECT_EQ(facility.mapLayer(&view), c.facility);
        EXPECT_EQ(city.mapLayer(&view), c.city);
        EXPECT_EQ(state.mapLayer(&view), c.state);
    }
}

// A city is a place like any facility and is told apart only by `isCity()` or `asCity()`. A new
// state starts numbering regiments at 1.
TEST_F(Places, KindsAndTheCityFlag) {
    City city;
    Facility facility;
    UsState state;
    EXPECT_EQ(city.kind(), MapItemPlace);
    EXPECT_EQ(facility.kind(), MapItemPlace);
    EXPECT_EQ(state.kind(), MapItemState);
    EXPECT_TRUE(city.isCity());
    EXPECT_FALSE(facility.isCity());
    EXPECT_EQ(city.asCity(), &city);
    EXPECT_EQ(facility.asCity(), nullptr);
    EXPECT_EQ(facility.stores(), nullptr);
    EXPECT_EQ(state.nextRegimentNumber, 1);
}

// --- places that go ----------------------------------------------------------------------------

class PlacesThatGo : public Places {
protected:
    // Builds a division three levels under side 1 with two independent children, and an
    // independent formation three levels under side 2. All three are tied to one fort of side 1:
    // one holds it, one is halted there and one besieges it. The division's AI targets the fort.
    void SetUp() override {
        Places::SetUp();
        // Computer records for the formations of a one-player game.
        options.options.players = 1;
        SideRoot* root = army_test::addSide(world.sides, 1);
        division = army_test::addChild(army_test::addChild(army_test::addChild(root)));
        holder = army_test::addChild(division);
        halted = army_test::addChild(division);
        besieger = army_test::addChild(army_test::addChild(army_test::addChild(army_test::addSide(world.sides, 2))));
        for (Formation* f : {holder, halted, besieger}) f->setIndependent(true);
        fort = addPlace(world, "Fort", 1);
        attachToPlace(fort, holder, AttachedGarrison);
        attachToPlace(fort, besieger, AttachedBesieging);
        setAttachment(halted, fort, AttachedHalted, false);
        division->aiState->target = fort;
    }
    Formation *division = nullptr, *holder = nullptr, *halted = nullptr, *besieger = nullptr;
    Facility* fort = nullptr;
};

// Freeing the table must clear every link into it: each formation's place and attachment, and the
// division's AI target.
TEST_F(PlacesThatGo, FreedPlacesLeaveNoLinkBehind) {
    ASSERT_EQ(fort->garrison, holder);
    ASSERT_EQ(fort->besieger, besieger);
    world.freePlaces();
    EXPECT_EQ(world.places.count(), 0);
    for (Formation* f : {holder, halted, besieger}) {
        EXPECT_EQ(f->place, nullptr);
        EXPECT_EQ(f->attachment, AttachedNone);
    }
    EXPECT_EQ(division->aiState->target, nullptr);
    // The formations go afterwards without touching the places (the sanitizer build checks).
}

// `holder` and `besieger` leave the fort's slots when attached to `lone`. Destroying `lone` then
// clears their place and the besieger's attachment.
TEST_F(PlacesThatGo, ADestroyedPlaceReleasesItsGarrisonAndBesieger) {
    auto lone = std::make_unique<Facility>();
    attachToPlace(lone.get(), holder, AttachedGarrison);
    attachToPlace(lone.get(), besieger, AttachedBesieging);
    lone.reset();
    EXPECT_EQ(holder->place, nullptr);
    EXPECT_EQ(besieger->place, nullptr);
    EXPECT_EQ(besieger->attachment, AttachedNone);
    // The fort still names neither: both gave its slots up when they moved.
    EXPECT_EQ(fort->garrison, nullptr);
    EXPECT_EQ(fort->besieger, nullptr);
}

} // namespace
