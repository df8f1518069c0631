/*
 * Tests the daily rules of the campaign world: supply drawn from the nearest friendly depot or
 * railhead, morale and fatigue changed by order, terrain, leader and supply, men moving between
 * present and absent, commander experience after a battle, enemy spotting, terrain speed, and
 * prepareDay's whole sequence. A fixture writes a four-cell terrain strip into the data directory
 * and loads it, and setRealism sets the realism settings that turn each rule on. Most cases build
 * a fresh world, place one regiment, run dailyPass with a month, and compare one field with a
 * worked value. The men's rule uses the shared random stream, so tests predict it from a copy.
 */
#include <gtest/gtest.h>

#include "campaign/world/campaign_world.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

using namespace world_test;

namespace {

// A terrain strip of four cells: woods (3), code 2, beyond the map (10), open ground (7).
constexpr uint8_t StripCodes[] = {3, 2, 10, 7};
// The centre of the given cell in the strip's only row, so a point falls well inside that cell's
// terrain.
MapPoint inCell(int cell) { return {cell * TerrainCellSize + TerrainCellSize / 2, TerrainCellSize / 2}; }

class DailyRulesTest : public DataDirTest {
protected:
    // Writes the terrain file before any world loads it; the member world and the per-case worlds
    // load the same strip.
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories("art");
        ASSERT_TRUE(writeHostFile("art/terrmap.ter",
                                  kit::writeTerrainFile(kit::encodeTerrain(4, 1, {std::begin(StripCodes),
                                                                                  std::end(StripCodes)}))));
        // Loaded here for the member world; per-case worlds that need terrain call loadTerrain
        // themselves.
        world.loadTerrain();
        setRealism({});
    }

    // Settings 1 (supply), 5 (fatigue), 6 (terrain and leaders), 7 (morale); the rest 0 but
    // the store pools.
    struct Realism {
        uint8_t supply = 0, fatigue = 0, terrain = 0, morale = 0;
    };
    // Zeroes every realism setting first, so a case changes only the settings it names.
    void setRealism(Realism r) {
        for (auto& s : options.options.realism) s.set(0);
        // Always 4 whatever the case, as the comment above requires.
        options.options.realism[RealismSupplies].set(4);
        options.options.realism[RealismAttrition].set(r.supply);
        options.options.realism[RealismFatigue].set(r.fatigue);
        options.options.realism[RealismMovement].set(r.terrain);
        options.options.realism[RealismCommand].set(r.morale);
    }

    // A side-1 brigade of one regiment at the point with that order.
    Regiment* oneRegiment(MapPoint at, int8_t type = OrderHold, uint8_t transport = TransportRoad) {
        // Adds the whole chain of formations for side 1 with one brigade at the point; only the
        // brigade's order is set here.
        Forces f = addForces(world.sides, 1, {at});
        Formation* brigade = f.brigades[0];
        brigade->currentOrder.type = OrderType(type);
        brigade->currentOrder.transport = transport;
        return asRegiment(brigade->firstChild);
    }

    // The men's draw the pass will make for the next regiment.
    uint8_t nextMenDraw() {
        // Drawn from a copy so the real stream is untouched and the pass still makes this same
        // draw: 1 when the next byte is even, 2 when odd.
        Random copy = options.options.random1;
        return uint8_t(1 + (copy.nextByte() & 1));
    }

    WorldOptions options;
    CampaignWorld world;
};

// In every case the regiment and the one place lie on one horizontal line, so the distance is
// exactly the case's x offset. The cases show that supply from a place adds to what the regiment
// had and stops at 255: 10 plus 128 at 30.0 is 138. With no supply, May takes 10 (100 to 90),
// August holds at 50 and October does not.
TEST_F(DailyRulesTest, SupplyComesFromTheNearestDepotOrRailPlaceByDistance) {
    struct Case {
        const char* what;
        uint8_t setting;
        uint8_t owner;       // of the one place
        uint16_t flags;      // its type flags
        uint8_t railLinks;
        int32_t distance;    // raw, along x
        uint8_t month;
        uint8_t supply;      // the regiment's before
        uint8_t kind;        // the regiment's class
        int expected;
    } cases[] = {
        {"own depot 1.0 away", 2, 1, PlaceDepot, 0, MapUnit, 4, 100, 1, 255},
        {"a depot of nobody", 2, 0, PlaceDepot, 0, MapUnit, 4, 100, 1, 255},
        {"an enemy depot", 2, 2, PlaceDepot, 0, MapUnit, 4, 100, 1, 90},
        {"30.0 away: 128", 2, 1, PlaceDepot, 0, 30 * MapUnit, 4, 10, 1, 138},
        {"30.0 away, class 3 gets 2 more", 2, 1, PlaceDepot, 0, 30 * MapUnit, 4, 10, 3, 140},
        {"the simple rule: full anywhere in range", 1, 1, PlaceDepot, 0, 30 * MapUnit, 4, 10, 1, 255},
        {"at the supply radius: none", 2, 1, PlaceDepot, 0, supplyRadius, 4, 100, 1, 90},
        {"a rail place below setting 3", 2, 1, 0, 2, MapUnit, 4, 100, 1, 255},
        {"a rail place at setting 3", 3, 1, 0, 2, MapUnit, 4, 100, 1, 90},
        {"a plain place", 2, 1, 0, 0, MapUnit, 4, 100, 1, 90},
        {"May: supply - 10", 2, 2, PlaceDepot, 0, MapUnit, 4, 40, 1, 30},
        {"August: the harvest floor", 2, 2, PlaceDepot, 0, MapUnit, 7, 40, 1, 50},
        {"August, far from supply but above 50", 2, 2, PlaceDepot, 0, MapUnit, 7, 70, 1, 60},
        {"October: no floor", 2, 2, PlaceDepot, 0, MapUnit, 9, 40, 1, 30},
        {"down to 0, not a wrap", 2, 2, PlaceDepot, 0, MapUnit, 4, 5, 1, 0},
    };
    // A new world for each case, so places and regiments from one case never reach another.
    for (const Case& c : cases) {
        CampaignWorld w;
        // Only the supply setting varies; the rest stay 0 apart from the store pools.
        setRealism({.supply = c.setting});
        Forces f = addForces(w.sides, 1, {at(100, 100)});
        Regiment* r = asRegiment(f.brigades[0]->firstChild);
        r->supply = c.supply;
        r->type = regimentType(ArmInfantry, c.kind);
        // Placed due east of the regiment by the case's distance.
        Facility* place = addPlace(w, "Depot", c.owner, {at(100, 100).x + c.distance, at(100, 100).y});
        place->typeFlags = c.flags;
        place->railLinkCount = c.railLinks;
        // The month drives the seasonal rule: 4 is the plain month, 7 raises to the harvest floor,
        // 9 has none.
        w.dailyPass(c.month);
        EXPECT_EQ(r->supply, c.expected) << c.what;
    }
}

// Far gives 128 and Near about 173, so the larger, nearer value must win; Same is as near as Near
// but added later and must not change the result.
TEST_F(DailyRulesTest, TheNearestPlaceSuppliesAndTheFirstWinsATie) {
    setRealism({.supply = 2});
    Regiment* r = oneRegiment(at(100, 100));
    addPlace(world, "Far", 1, at(130, 100))->typeFlags = PlaceDepot;      // 128
    addPlace(world, "Near", 1, at(100, 120))->typeFlags = PlaceDepot;     // 20.0: 168
    // The tie: 20.0 west, the same distance as Near.
    addPlace(world, "Same", 1, at(80, 100))->typeFlags = PlaceDepot;      // tie, found later
    r->supply = 0;
    // Supply starts at 0 so the result is just the nearest place's value.
    world.dailyPass(4);
    // 255 - (20.0 - 1.875) x 255 / 56.25 = 172.8..., truncated.
    EXPECT_EQ(r->supply, 255 - int((20 * MapUnit - 122880) * int64_t(255) / supplyRadius));

    // With no places at all supply is left alone; with setting 0 everyone is full.
    CampaignWorld empty;
    // A side-2 regiment in a world with no places at all.
    Regiment* lone = asRegiment(addForces(empty.sides, 2, {at(0, 0)}).brigades[0]->firstChild);
    lone->supply = 77;
    // With no place in reach, month 7 and supply 77 give no harvest floor and no loss: the value
    // stays 77.
    empty.dailyPass(7);
    EXPECT_EQ(lone->supply, 77);
    // All settings 0 except the store pools: supply is then topped up to 255 whatever the places.
    setRealism({});
    empty.dailyPass(7);
    EXPECT_EQ(lone->supply, 255);
}

// Each case starts at morale 200 with supply setting 2, morale setting 1 and terrain setting as
// given. Worked: order 6 on road loses 20 percent, 200 to 160; in woods with terrain setting 2 the
// loss grows by half to 60, so 140; cavalry's loss grows by 40 percent, 40 x 1.4 = 56, so 144.
TEST_F(DailyRulesTest, MoraleFollowsTheOrderTerrainLeaderAndSupply) {
    struct Case {
        const char* what;
        uint8_t terrain;  // setting 6
        int8_t type;
        uint8_t transport;
        int cell;
        uint8_t arm;
        int rating2;      // of the brigade's commander; -1 none
        uint8_t supply;
        uint8_t morale;
        int expected;
    } cases[] = {
        {"attack: -10 percent", 0, 0, TransportRoad, 0, ArmInfantry, -1, 100, 200, 180},
        {"by water: +5", 0, 4, TransportWater, 0, ArmInfantry, -1, 100, 200, 210},
        {"by rail: +10", 0, 4, TransportRail, 0, ArmInfantry, -1, 100, 200, 220},
        {"held at 255", 0, 3, TransportRoad, 0, ArmInfantry, -1, 100, 250, 255},
        {"setting 6 below 2 ignores the woods", 1, 6, TransportRoad, 0, ArmInfantry, -1, 100, 200, 160},
        {"woods: half as much again", 2, 6, TransportRoad, 0, ArmInfantry, -1, 100, 200, 140},
        {"cavalry in the woods: 40 percent", 2, 6, TransportRoad, 0, ArmCavalry, -1, 100, 200, 144},
        {"arm 3 on code 2: a tenth less", 2, 0, TransportRoad, 1, 3, -1, 100, 200, 182},
        {"a poor leader: 2 less", 3, 6, TransportRoad, 0, ArmInfantry, 0, 100, 200, 142},
        {"no leader, no change", 3, 6, TransportRoad, 0, ArmInfantry, -1, 100, 200, 140},
        {"a good leader and full supply", 4, 6, TransportRoad, 0, ArmInfantry, 250, 250, 200, 138},
        {"open ground", 4, 6, TransportRoad, 3, ArmInfantry, 100, 100, 200, 160},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        w.loadTerrain();
        // Morale setting 1 turns the rule on; supply setting 2 is kept so supply can play its
        // part.
        setRealism({.supply = 2, .terrain = c.terrain, .morale = 1});
        Forces f = addForces(w.sides, 1, {inCell(c.cell)});
        Formation* brigade = f.brigades[0];
        brigade->currentOrder.type = OrderType(c.type);
        brigade->currentOrder.transport = c.transport;
        // A commander is given only when the case names a rating; slot 1 of the ratings is the one
        // the morale rule reads here.
        if (c.rating2 >= 0) army_test::giveGeneral(w.sides, brigade, "Leader", 1)->ratings[1] = uint8_t(c.rating2);
        Regiment* r = asRegiment(brigade->firstChild);
        // Arm chosen by the case, class 1 fixed.
        r->type = regimentType(c.arm, 1);
        r->supply = c.supply;
        r->morale = c.morale;
        // Month 4, so the supply rule's seasonal floor does not disturb the morale result.
        w.dailyPass(4);
        EXPECT_EQ(r->morale, c.expected) << c.what;
    }
    // Setting 7 at 0 leaves morale alone.
    setRealism({});
    // The member world, with morale setting 0: order type 0 would cost 10 percent if the rule were
    // on.
    Regiment* r = oneRegiment(inCell(0), 0);
    r->morale = 200;
    world.dailyPass(4);
    EXPECT_EQ(r->morale, 200);
}

// Each case first takes 10 off fatigue, then adds what the day's march costs. Worked: order 2 on
// road costs 40, so 130 - 10 + 40 = 160; order 0 costs 20, so 120; a hungry regiment pays 20 more,
// 160; woods raise the 20 by half, 150. A halted brigade or one that did not march rests to 90
// instead.
TEST_F(DailyRulesTest, FatigueFallsByTenThenTakesTheMarch) {
    struct Case {
        const char* what;
        uint8_t terrain;
        int8_t type;
        uint8_t transport;
        bool halted;
        uint8_t supply;
        uint8_t morale;
        uint8_t fatigue;
        int expected;
        bool stood = false;  // did not march today
    } cases[] = {
        {"130 and a change of 40 is 160", 0, 2, TransportRoad, false, 255, 200, 130, 160},
        {"rested to 0, not a wrap", 0, 3, TransportRoad, false, 255, 200, 5, 0},
        {"held at 255", 0, 8, TransportRoad, false, 255, 200, 250, 255},
        {"a halted brigade rests", 0, 0, TransportRoad, true, 255, 200, 130, 90},
        {"carried by rail: only the rest", 0, 0, TransportRail, false, 0, 200, 130, 120},
        {"hungry: 20 more", 0, 0, TransportRoad, false, 0, 200, 130, 160},
        {"woods: half as much again", 2, 0, TransportRoad, false, 255, 200, 130, 150},
        {"woods and low morale", 4, 0, TransportRoad, false, 255, 0, 130, 149},
        {"attacking where it stands rests as a halted brigade does", 0, 2, TransportRoad, false, 255, 200, 130, 90, true},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        w.loadTerrain();
        // Fatigue setting 1 turns the rule on; terrain setting as the case gives.
        setRealism({.supply = 2, .fatigue = 1, .terrain = c.terrain});
        Forces f = addForces(w.sides, 2, {inCell(0)});
        Formation* brigade = f.brigades[0];
        brigade->currentOrder.type = OrderType(c.type);
        brigade->currentOrder.transport = c.transport;
        // A reference into the brigade's state byte, so flags set here are seen by the pass and
        // its clearing can be checked after.
        uint8_t& state = static_cast<Brigade*>(brigade)->state;
        if (c.halted) state |= BrigadeHaltedFromExhaustion;
        // Marks the brigade as having marched, the normal case; the stood case leaves the flag
        // clear.
        if (!c.stood) state |= BrigadeMarchedToday;
        Regiment* r = asRegiment(brigade->firstChild);
        r->supply = c.supply;
        r->morale = c.morale;
        r->fatigue = c.fatigue;
        w.dailyPass(4);
        EXPECT_EQ(r->fatigue, c.expected) << c.what;
        EXPECT_FALSE(state & BrigadeMarchedToday) << c.what;  // a new day starts it afresh
    }
}

// The pass draws 1 or 2 and adds the case's change to get r. A positive r returns r percent of the
// absent men, rounded up and capped at all of them; a negative r sends -r percent of those present
// away, rounded down. Worked: holding with draw 1 gives r = 16, so 16 of 100 absent return and
// present becomes 1016.
TEST_F(DailyRulesTest, MenStraggleAndReturnByOrderAndFatigue) {
    struct Case {
        const char* what;
        uint8_t fatigueSetting;
        int8_t type;
        uint8_t transport;
        uint16_t present, absent;
        uint8_t fatigue;
        int change;  // r less the draw (1 or 2)
        bool stood = false;  // did not march today
    } cases[] = {
        {"holding: 15 percent come back", 0, 3, TransportRoad, 1000, 100, 0, 15},
        {"attacking: 10 percent fall out", 0, 0, TransportRoad, 1000, 0, 0, -10},
        {"by rail: only the draw", 0, 0, TransportRail, 1000, 300, 0, 0},
        {"worn out: 2 fewer", 2, 3, TransportRoad, 1000, 100, 255, 15 - 2},
        {"fresh: 3 more", 2, 3, TransportRoad, 1000, 100, 0, 15 + 3},
        {"attacking on its own ground: none fall out", 0, 2, TransportRoad, 1000, 100, 0, 15, true},
    };
    for (const Case& c : cases) {
        CampaignWorld w;
        setRealism({.fatigue = c.fatigueSetting});
        Forces f = addForces(w.sides, 1, {at(0, 0)});
        f.brigades[0]->currentOrder.type = OrderType(c.type);
        f.brigades[0]->currentOrder.transport = c.transport;
        if (!c.stood) static_cast<Brigade*>(f.brigades[0])->state |= BrigadeMarchedToday;
        Regiment* reg = asRegiment(f.brigades[0]->firstChild);
        reg->menPresent = c.present;
        reg->menAbsent = c.absent;
        reg->fatigue = c.fatigue;
        reg->supply = 255;
        // Predicted before the pass, since the pass consumes the draw.
        const int r = nextMenDraw() + c.change;
        w.dailyPass(4);
        // Mirrors the rounding described above.
        const int moved = r < 0 ? c.present * -r / 100 : std::min<int>(c.absent, (c.absent * r + 99) / 100);
        const int sign = r < 0 ? -1 : 1;
        EXPECT_EQ(reg->menPresent, c.present + sign * moved) << c.what;
        EXPECT_EQ(reg->menAbsent, c.absent - sign * moved) << c.what;
        EXPECT_EQ(reg->menPresent + reg->menAbsent, c.present + c.absent) << c.what;
    }
}

// Both regiments hold, so their r is about 15 plus the draw; 16 percent of 500 absent would return
// to the empty one if it had men.
TEST_F(DailyRulesTest, ARegimentWithoutMenGetsNoneBackAndNoCountLeaves16Bits) {
    Regiment* empty = oneRegiment(at(0, 0));
    empty->menPresent = 0;
    empty->menAbsent = 500;
    Regiment* full = asRegiment(addBrigade(world.sides.find(1)->firstChild->firstChild->firstChild, at(0, 0))->firstChild);
    full->menPresent = 65000;
    full->menAbsent = 65000;
    // A copy stepped past two draws, one for each regiment, to check how many the pass took.
    Random copy = options.options.random1;
    copy.nextByte();
    copy.nextByte();
    // Month 4 with the fixture's settings: supply, fatigue and morale rules off.
    world.dailyPass(4);
    EXPECT_EQ(empty->menPresent, 0);
    EXPECT_EQ(empty->menAbsent, 500);
    // Present stops at 65535, and only the 535 men that fit leave the absent count, so the total
    // stays 130000.
    EXPECT_EQ(full->menPresent, 65535);
    EXPECT_EQ(full->menAbsent, 65000 - 535);
    // One draw for each regiment, the empty one too.
    EXPECT_EQ(copy.nextByte(), options.options.random1.nextByte());
}

// Both sides in one pass, the same places in reach: each side is supplied from its own (the
// other's depot nearer to it counts for nothing), a railhead as well as a depot.
TEST_F(DailyRulesTest, EachSideIsSuppliedFromItsOwnPlacesInOnePass) {
    // Only the supply rule at setting 2 is on; every regiment starts empty, so each result is
    // exactly the value of the place that supplied it.
    setRealism({.supply = 2});
    Forces north = addForces(world.sides, 1, {at(100, 100), at(300, 100)});
    Forces south = addForces(world.sides, 2, {at(100, 100)});
    addPlace(world, "North", 1, at(100, 110))->typeFlags = PlaceDepot;  // 10.0 from both at 100
    addPlace(world, "South", 2, at(100, 130))->typeFlags = PlaceDepot;  // 30.0
    addPlace(world, "Junction", 1, at(300, 105))->railLinkCount = 1;    // 5.0, a railhead
    std::vector<Regiment*> regiments = {asRegiment(north.brigades[0]->firstChild),
                                        asRegiment(north.brigades[1]->firstChild),
                                        asRegiment(south.brigades[0]->firstChild)};
    for (Regiment* r : regiments) {
        r->supply = 0;
        r->type = regimentType(ArmInfantry, 1);
    }
    // One pass covers both sides.
    world.dailyPass(4);
    // The same distance formula as the tie test, truncated toward zero.
    auto value = [](int32_t d) { return 255 - int((d - 122880) * int64_t(255) / supplyRadius); };
    EXPECT_EQ(regiments[0]->supply, value(10 * MapUnit));
    EXPECT_EQ(regiments[1]->supply, value(5 * MapUnit));
    EXPECT_EQ(regiments[2]->supply, value(30 * MapUnit));
}

// Both sides hold and use one shared random stream, so the draws come out in the order the
// regiments are visited: side 1's first although added last, then side 2's in the order added.
TEST_F(DailyRulesTest, EveryRegimentOfBothSidesTakesThePassSideOneFirst) {
    setRealism({.morale = 1});
    Forces south = addForces(world.sides, 2, {at(0, 0), at(1, 0)});
    Forces north = addForces(world.sides, 1, {at(2, 0)});
    std::vector<Regiment*> order = {asRegiment(north.brigades[0]->firstChild), asRegiment(south.brigades[0]->firstChild),
                                    asRegiment(south.brigades[1]->firstChild)};
    Random copy = options.options.random1;
    std::vector<int> expected;
    for (Regiment* r : order) {
        r->menPresent = 1000;
        r->menAbsent = 100;
        r->morale = 100;
        // 15 of the 100 absent return, plus the draw of 1 or 2.
        expected.push_back(1000 + 15 + 1 + (copy.nextByte() & 1));
    }
    world.dailyPass(4);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->menPresent, expected[i]) << i;
        EXPECT_EQ(order[i]->morale, 115) << i;
    }
}

// Rating slot 3 rises after a battle. As the rows show: a participant stays below 255 (250
// unchanged, 249 to 254), a formation under a participant may reach 255, a brigade at 30 gains 20,
// and regiments and formations outside the battle keep their rating.
TEST_F(DailyRulesTest, CommandersGainExperienceAfterABattle) {
    Forces north = addForces(world.sides, 1, {at(0, 0)});
    Forces south = addForces(world.sides, 2, {at(0, 0)});
    struct Rated {
        Formation* unit;
        int before, after;
    } rated[] = {
        {north.corps, 250, 250},               // a participant: stays below 255
        {north.division, 250, 255},            // a subordinate may reach 255
        {north.brigades[0], 30, 50},
        {south.brigades[0], 249, 254},         // a participant
        {north.brigades[0]->firstChild, 10, 10},  // regiments are not raised
        {south.army, 40, 40},                  // not in the battle
    };
    // Each listed formation gets its own general with the given slot 3 rating.
    for (const Rated& r : rated) army_test::giveGeneral(world.sides, r.unit, "G", r.unit->side())->ratings[3] = uint8_t(r.before);
    Encounter e;
    e.appendParticipant(north.corps, GameTime());
    e.appendParticipant(south.brigades[0], GameTime());
    // Reads the encounter's participant list; the commanders under the participating corps are
    // raised too.
    raiseBattleCommanderRatings(world, e);
    for (const Rated& r : rated) EXPECT_EQ(r.unit->commander->ratings[3], r.after) << int(r.unit->level);
    // A sub-commander at 251 would pass 255 and stays.
    north.division->commander->ratings[3] = 251;
    // A second call with the same encounter, after setting 251 so the next rise would pass 255.
    raiseBattleCommanderRatings(world, e);
    EXPECT_EQ(north.division->commander->ratings[3], 251);
}

// Player's side is 1, so side 2 is the computer's. spotEnemies clears the spotted flag on the
// computer's formations and sets it on those within spottingRadius of a player's brigade. Only the
// independent brigade just inside the radius is spotted; one at exactly the radius is not, and the
// higher formations lose their flag.
TEST_F(DailyRulesTest, TheComputersSideIsSpottedNearThePlayersBrigades) {
    options.options.ownSide = 1;
    Forces north = addForces(world.sides, 1, {at(0, 0)});
    Forces south = addForces(world.sides, 2, {});
    // One unit inside the radius.
    Formation* near = addBrigade(south.division, {spottingRadius - 1, 0});
    near->setIndependent(true);
    // Exactly at the radius, straight south of the player's brigade at the origin.
    Formation* edge = addBrigade(south.division, {0, spottingRadius});
    for (Formation* f : {south.army, south.corps, south.division, near, edge}) f->flags2 |= FormationSpotted;
    north.army->flags2 &= uint8_t(~FormationSpotted);
    // Every flag is set beforehand, so only the pass can clear it.
    world.spotEnemies();
    EXPECT_TRUE(near->flags2 & FormationSpotted);
    for (Formation* f : {south.army, south.corps, south.division, edge}) EXPECT_FALSE(f->flags2 & FormationSpotted);
    // The player's own side is left alone.
    EXPECT_FALSE(north.army->flags2 & FormationSpotted);
}

// Speed 436 is scaled by the cell's terrain: woods halve it under setting 1, code 2 gives 0 and is
// impassable, open ground keeps it all. Beyond the map is impassable at any setting, but keeps its
// speed when the rules are off.
TEST_F(DailyRulesTest, TerrainSpeedAndPassability) {
    struct Case {
        int cell;
        uint8_t setting;
        int32_t speed;
        int32_t expected;
        bool impassable;
    } cases[] = {
        {0, 0, 436, 436, false},       // rules off: woods do not slow
        {0, 1, 436, 218, false},       // woods 50 percent
        {1, 1, 436, 0, true},          // code 2
        {3, 1, 436, 436, false},       // open ground 100 percent
        {2, 0, 436, 436, true},        // beyond the map: impassable whatever the setting
    };
    // Runs on the member world; only the terrain setting changes between cases.
    for (const Case& c : cases) {
        setRealism({.terrain = c.setting});
        EXPECT_EQ(world.terrainSpeed(c.speed, inCell(c.cell)), c.expected) << c.cell;
        EXPECT_EQ(world.isImpassable(inCell(c.cell)), c.impassable) << c.cell;
    }
    // terrainSpeed already uses woods at setting 1, while terrainRulesOn needs setting 2; both
    // thresholds are checked.
    setRealism({.terrain = 1});
    EXPECT_FALSE(terrainRulesOn());
    setRealism({.terrain = 2});
    EXPECT_TRUE(terrainRulesOn());
}

// Production setting 4 and terrain setting 2 on, player on side 1, a port city whose build order
// for 10 finishes on this day, side 1 engaged and side 2 unspotted. One prepareDay then must
// finish the order, apply the bonus before counting the day's production, clear the engaged marks
// and spot side 2.
TEST_F(DailyRulesTest, TheDayIsPreparedInItsOrder) {
    setRealism({.terrain = 2});
    options.options.realism[RealismProduction].set(4);
    options.options.ownSide = 1;
    // A port city whose industry order finishes today: its production already counts the
    // bonus (n = 4 + 4 x 10 = 44 of 64).
    City* city = addCity(world, "Port", 2, 3, 3);
    city->waterNode = 0;
    queueBuildOrder(world, 25, 1, 10, city);
    Forces north = addForces(world.sides, 1, {at(0, 0)});
    Forces south = addForces(world.sides, 2, {at(1, 0)});
    markEngaged(north.army);
    south.army->flags2 &= uint8_t(~FormationSpotted);

    // The null arguments ask for no callbacks; day 500 at 07:00.
    world.prepareDay(GameTime(500, 7 * CentisecondsPerHour), nullptr, nullptr);
    EXPECT_EQ(world.buildQueue.count(), 0);
    EXPECT_EQ(city->productionBonus, 10);
    // Store 0 gets 128 times 44 of 64, rounded to the nearest, 88; it would differ if production
    // ran before the order finished.
    EXPECT_EQ(city->cityStores.amount[0], (128 * 44 + 32) / 64);
    EXPECT_FALSE(isEngaged(north.army) || isEngaged(north.brigades[0]));
    EXPECT_TRUE(south.army->flags2 & FormationSpotted);
}

} // namespace
