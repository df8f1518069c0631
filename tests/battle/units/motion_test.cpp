// The march of battle units: the brigade's line and each regiment's slot in it, turning and
// changes of shape, the figure block, the ground's effect on speed, reloading, and the long
// steps a stalled clock can make.
#include <gtest/gtest.h>

#include <limits>

#include "battle/combat/morale.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "tests/battle/battle_fixture.h"

using namespace battle_test;

namespace {

// Tests battle-unit movement through a fixture that builds one side-1 brigade under a fresh
// command and makes its units, so each test can read and set regiment and brigade units directly.
// Table-driven tests that need a different mix build their own SideList per case, create the
// army's units and delete them at the end of the case, so no case sees another's units. Tests that
// depend on time move the battle clock with later() and then hand the new clock to advanceTo on a
// unit. Many cases set position, facing, control flags or the order by hand before calling the
// method under test, so each expected value follows from those inputs alone.
class MotionTest : public BattleTest {
protected:
    // A side 1 brigade at the point with the regiments, its units made and placed.
    Formation* brigadeOf(std::initializer_list<RegimentSpec> regiments, MapPoint at = {0, 0}) {
        Command c = addCommand(sides(), 1, at);
        // The brigade goes under the new command's division, and makeUnits runs only after it, so
        // its regiments get units as well.
        Formation* b = addBrigade(sides(), c.division, at, regiments);
        makeUnits(sides());
        return b;
    }
};

TEST_F(MotionTest, TheBrigadePlacesEachRegimentBesideItsGuideByThePatternOfItsMix) {
    // The expected placement of one regiment: the sibling it forms on and on which side of it. A
    // regiment with no guide has side 0.
    struct Slot {
        int guide, side;  // guide's index among the brigade's children, -1 for none
    };
    const struct Case {
        const char* name;
        std::vector<RegimentSpec> regiments;
        // Mirroring swaps sides 1 and 2, as the two a2i cases show for the same mix.
        bool mirror;
        std::vector<Slot> slots;  // by child order
    } cases[] = {
        // One gun and two foot: start[1] + 2 = 9, row 0. The guns lead.
        {"a2i", {infantry(), artillery(), infantry()}, false, {{1, 1}, {-1, 0}, {1, 2}}},
        {"a2i mirrored", {infantry(), artillery(), infantry()}, true, {{1, 2}, {-1, 0}, {1, 1}}},
        // Four foot: row 0, the last behind the first.
        {"4i", {infantry(), infantry(), infantry(), infantry()}, false, {{-1, 0}, {0, 1}, {0, 2}, {0, 3}}},
        // Two guns, two foot, two horse: start[2] + 2 = 15, row 1.
        {"2a2i2c",
         {cavalry(), infantry(), artillery(), cavalry(), infantry(), artillery()},
         false,
         {{1, 3}, {2, 1}, {-1, 0}, {4, 3}, {5, 2}, {2, 2}}},
        // Seven: only six get a place.
        {"7i", {infantry(), infantry(), infantry(), infantry(), infantry(), infantry(), infantry()}, false,
         {{-1, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {-1, 0}}},
    };
    // Each case uses its own SideList rather than the fixture's sides, so the cases do not add to
    // one tree.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SideList list;
        Command c = addCommand(list, 1, {0, 0});
        Formation* b = army_test::addChild(c.division, {0, 0});
        // Regiments are added directly with the spec's men and the type from its arm and kind, so
        // the brigade holds exactly the case's mix in child order.
        for (const RegimentSpec& r : k.regiments) army_test::addRegiment(b, "R", r.men, 0, regimentType(r.arm, r.kind));
        c.army->createBattleUnits();
        BrigadeUnit& brigade = unit<BrigadeUnit>(b);
        // Mirror is set before arrange so that the placement reads it.
        brigade.mirror = k.mirror;
        brigade.arrange(false);
        const std::vector<Regiment*> r = regimentsOf(b);
        for (size_t i = 0; i < r.size(); ++i) {
            const RegimentUnit& u = regimentUnit(r[i]);
            // The guide index becomes the regiment it names, so the check compares pointers.
            const Formation* guide = k.slots[i].guide < 0 ? nullptr : r[size_t(k.slots[i].guide)];
            EXPECT_EQ(u.slotGuide, guide) << i;
            EXPECT_EQ(u.slotSide, k.slots[i].side) << i;
        }
        // Units are deleted so the next case starts with none from this one.
        list.deleteBattleUnits();
    }
}

TEST_F(MotionTest, ARegimentStandsBesideOrBehindItsGuideAcrossThePairedFootprints) {
    Formation* b = brigadeOf({infantry(400), infantry(400), infantry(400), infantry(400)});
    const std::vector<Regiment*> r = regimentsOf(b);
    RegimentUnit& guide = regimentUnit(r[0]);
    guide.position = {10000, 20000};
    guide.facing = 0x2000;
    // 400 men in line: 4 files of 2 ranks.
    ASSERT_EQ(guide.files, 4);
    ASSERT_EQ(guide.ranks, 2);
    // Widths come from the guide's block at 1536 a figure: 4 files give 6144 across and 2 ranks
    // give 3072 deep. The first two followers stand one width to either side, and the third stands
    // one depth behind along the facing.
    const int32_t across = 4 * 1536, deep = 2 * 1536;
    const MapPoint expected[3] = {
        {10000 - fixedSin(across, 0x2000), 20000 + fixedCos(across, 0x2000)},
        {10000 + fixedSin(across, 0x2000), 20000 - fixedCos(across, 0x2000)},
        {10000 - fixedCos(deep, 0x2000), 20000 - fixedSin(deep, 0x2000)},
    };
    // With the new-order flag cleared, the slots follow the guide's own facing of 0x2000.
    guide.control &= uint8_t(~ControlNewOrder);
    for (int i = 1; i <= 3; ++i) {
        MapPoint slot;
        // slotTarget reports whether to go slowly, and it does not for a follower in its slot.
        EXPECT_FALSE(regimentUnit(r[size_t(i)]).slotTarget(slot));
        EXPECT_EQ(slot, expected[i - 1]) << i;
    }
    // While the guide carries a new order the slot follows the brigade's facing.
    guide.control |= ControlNewOrder;
    unit(b).facing = 0;
    MapPoint slot;
    regimentUnit(r[1]).slotTarget(slot);
    // With the brigade facing 0, fixedSin gives 0 and fixedCos the full 6144, so the slot is
    // straight up the y axis from the guide.
    EXPECT_EQ(slot, (MapPoint{10000, 20000 + across}));
}

TEST_F(MotionTest, TheGuideKeepsWithinReachOfItsBrigade) {
    Formation* b = brigadeOf({infantry()});
    RegimentUnit& lead = regimentUnit(regimentsOf(b)[0]);
    FormationUnit& brigade = unit(b);
    lead.order = BattleOrder(OrderAdvance, {0, 99999});
    brigade.position = {0, 0};
    // Band edges are multiples of 1536: within 30720 (20) the guide heads for the order point at
    // full pace. Up to 46080 (30) it heads there slowly, up to 61440 (40) it holds its own
    // position slowly, and beyond that it turns back to the brigade. At 200000, types 2 and 8
    // still head for the order point.
    const struct {
        int32_t distance;
        int8_t type;
        bool slow;
        char goal;  // o order point, s own position, b brigade
    } cases[] = {
        {30720, 1, false, 'o'}, {30721, 1, true, 'o'}, {46080, 1, true, 'o'}, {46081, 1, true, 's'},
        {61440, 1, true, 's'},  {61441, 1, false, 'b'}, {200000, 2, false, 'o'}, {200000, 8, false, 'o'},
    };
    for (const auto& k : cases) {
        lead.position = {k.distance, 0};
        lead.order.type = OrderType(k.type);
        MapPoint goal;
        EXPECT_EQ(lead.slotTarget(goal), k.slow) << k.distance;
        const MapPoint expected = k.goal == 'o' ? lead.order.point : k.goal == 's' ? lead.position : brigade.position;
        EXPECT_EQ(goal, expected) << k.distance << " " << int(k.type);
    }
}

TEST_F(MotionTest, TurnsTakeTheShorterWayWithinTheirLimit) {
    const struct {
        uint16_t from, to;
        uint64_t limit;
        uint16_t result;
    } cases[] = {
        {0, 0x1000, 0x1000, 0x1000}, {0, 0x1000, 0x0FFF, 0x0FFF}, {0, 0xF000, 0x0800, 0xF800},
        {0xF000, 0x1000, 0x1000, 0x0000}, {0x1000, 0x9000, 0x100, 0x0F00}, {5, 5, 0, 5},
        {0, 0x7FFF, std::numeric_limits<uint64_t>::max(), 0x7FFF},
    };
    // Turns wrap round the circle: 0xF000 to 0x1000 with limit 0x1000 lands on 0. A turn from 0 to
    // 0xF000 goes back through 0xF800, not forward. The exact half turn 0x1000 to 0x9000 goes the
    // negative way to 0x0F00.
    for (const auto& k : cases) EXPECT_EQ(battlegeo::turnToward(k.from, k.to, k.limit), k.result) << k.from << ">" << k.to;
}

TEST_F(MotionTest, AWideTurnJumpsAQuarterOrAHalfAtOnce) {
    Formation* b = brigadeOf({infantry(400)});
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    // Turns of 0x3600 to 0x49FF jump a quarter and swap files with ranks. From 0x4A00 to 0xB5FF
    // they jump a half with no swap, and from 0xB600 to 0xCA00 three quarters with a swap. Beyond
    // 0xCA00 there is no jump.
    const struct {
        uint16_t turn;
        uint16_t jump;   // added to the facing at once
        bool swapped;    // files and ranks exchanged
    } cases[] = {
        {0x35FF, 0, false},      {0x3600, 0x4000, true}, {0x49FF, 0x4000, true}, {0x4A00, 0x8000, false},
        {0xB5FF, 0x8000, false}, {0xB600, 0xC000, true}, {0xCA00, 0xC000, true}, {0xCA01, 0, false},
    };
    for (const auto& k : cases) {
        r.facing = 0x1000;
        // The facing, shape and full layout are reset each case, so every case starts from 4 files
        // in line.
        r.wantedShape = r.shape = ShapeLine;
        r.layoutFigures(true);
        const uint8_t files = r.files, ranks = r.ranks;
        const uint16_t wanted = uint16_t(0x1000 + k.turn);
        r.faceToward(wanted, 1);
        const uint16_t jumped = uint16_t(0x1000 + k.jump);
        // After the jump the facing moves at most 0x400 on toward the wanted one, as turnToward
        // computes from the jumped facing.
        EXPECT_EQ(r.facing, battlegeo::turnToward(jumped, wanted, 0x400)) << std::hex << k.turn;
        // A swapped block then starts back toward its line a file at a time.
        EXPECT_EQ(r.files != files, k.swapped) << std::hex << k.turn;
        static_cast<void>(ranks);
    }
}

TEST_F(MotionTest, FigureBlocksFollowTheMenAndTheShapeWithinTheirBytes) {
    // The expected blocks follow the men: 1000 foot make 10 by 2 in line and 4 by 5 in column. No
    // men give no files, and counts past a byte stop at 255.
    const struct {
        RegimentSpec regiment;
        uint8_t shape;
        int files, ranks;
    } cases[] = {
        {infantry(120), ShapeLine, 2, 2},     {infantry(120), ShapeColumn, 4, 1},  {infantry(1000), ShapeLine, 10, 2},
        {infantry(1000), ShapeColumn, 4, 5},  {cavalry(300), ShapeLine, 11, 1},    {cavalry(300), ShapeColumn, 4, 3},
        {artillery(120), ShapeLine, 3, 1},    {artillery(120), ShapeColumn, 3, 1}, {infantry(0), ShapeLine, 0, 2},
        // Blocks too big for a byte are cut at 255, never wrapped.
        {infantry(30000), ShapeLine, 255, 2}, {cavalry(8000), ShapeLine, 255, 1}, {infantry(60000), ShapeColumn, 4, 255},
    };
    for (const auto& k : cases) {
        SideList list;
        Command c = addCommand(list, 1, {0, 0});
        Formation* b = addBrigade(list, c.division, {0, 0}, {k.regiment});
        c.army->createBattleUnits();
        RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
        r.wantedShape = k.shape;
        r.layoutFigures(true);
        EXPECT_EQ(r.files, k.files) << int(k.regiment.arm) << " " << k.regiment.men << " " << int(k.shape);
        EXPECT_EQ(r.ranks, k.ranks) << int(k.regiment.arm) << " " << k.regiment.men << " " << int(k.shape);
        list.deleteBattleUnits();
    }
}

TEST_F(MotionTest, AGradualLayoutMovesAFileAPassAndAColumnKeepsItsRanks) {
    Formation* b = brigadeOf({infantry(1000)});
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    ASSERT_EQ(r.files, 10);
    r.wantedShape = ShapeColumn;
    r.layoutFigures(false);
    EXPECT_EQ(r.files, 9);
    EXPECT_EQ(r.ranks, 3);  // (20 - 1 + 9) / 9
    // Ten more passes bring the files down only to the column's 4, and the 20 figures then fill 5
    // ranks.
    for (int i = 0; i < 10; ++i) r.layoutFigures(false);
    EXPECT_EQ(r.files, 4);
    EXPECT_EQ(r.ranks, 5);
    // Losses do not reshape a column whose files are right.
    r.regiment().menPresent = 300;
    r.layoutFigures(false);
    EXPECT_EQ(r.ranks, 5);
}

TEST_F(MotionTest, TheGroundSlowsUnitsOnlyWithItsRealismSetting) {
    Formation* b = brigadeOf({infantry(), cavalry(), artillery()});
    levelGround(*battle->terrain, tile::Water);
    const std::vector<Regiment*> r = regimentsOf(b);
    struct Probe {
        // terrainSpeed is const and changes only the speed passed to it, so the probe returns that
        // argument.
        static int32_t speedOf(const FormationUnit& u, int32_t s) {
            u.terrainSpeed(s);
            return s;
        }
    };
    // At realism 2, water cuts 400 to a quarter for foot, a half for horse and the command, and an
    // eighth for guns. Realism 1, roads at 4 and open ground leave 400 whole.
    const struct {
        uint8_t realism;
        uint8_t code;
        int32_t infantry, cavalry, artillery, command;
    } cases[] = {
        {1, tile::Water, 400, 400, 400, 400},      {2, tile::Water, 100, 200, 50, 200},
        {4, tile::Road, 400, 400, 400, 400},       {2, tile::OpenGround, 400, 400, 400, 400},
    };
    for (const auto& k : cases) {
        options.realism[RealismMovement].set(k.realism);
        levelGround(*battle->terrain, k.code);
        EXPECT_EQ(Probe::speedOf(unit(r[0]), 400), k.infantry) << int(k.code);
        EXPECT_EQ(Probe::speedOf(unit(r[1]), 400), k.cavalry) << int(k.code);
        EXPECT_EQ(Probe::speedOf(unit(r[2]), 400), k.artillery) << int(k.code);
        EXPECT_EQ(Probe::speedOf(unit(b), 400), k.command) << int(k.code);
    }
    // A speed that the ground brings to nothing still moves.
    options.realism[RealismMovement].set(2);
    levelGround(*battle->terrain, tile::Water);
    // An eighth of 3 is 0 in integers, yet the result is 10, a floor on a slowed speed.
    EXPECT_EQ(Probe::speedOf(unit(r[2]), 3), 10);
}

TEST_F(MotionTest, AnHourLongStepReloadsFullyWithoutWrapping) {
    Formation* b = brigadeOf({cavalry(300, 2)});
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    r.combat &= uint8_t(~CombatMounted);  // on foot, ready
    r.order = BattleOrder(OrderDefend, r.position);
    ASSERT_TRUE(r.readyToFire());
    // This first call brings the unit to the current clock, so the next call spans the whole hour.
    r.advanceTo(battle->clock);
    ASSERT_FALSE(r.isMoving());
    // 100 x 360000 x 256 is past 32 bits.
    later(CentisecondsPerHour);
    r.advanceTo(battle->clock);
    EXPECT_EQ(r.reload, ReloadFull);
}

TEST_F(MotionTest, ALongStepMovesTheWholeWayWithoutWrapping) {
    Formation* b = brigadeOf({infantry()});
    FormationUnit& brigade = unit(b);
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    r.advanceTo(battle->clock);
    brigade.advanceTo(battle->clock);
    // Ten days at 262: 2.26e10 units, far past 32 bits; the regiment arrives.
    r.order = BattleOrder(OrderAttack, {400000, 0});
    later(10 * CentisecondsPerDay);
    r.advanceTo(battle->clock);
    EXPECT_EQ(r.position, (MapPoint{400000, 0}));
}

TEST_F(MotionTest, ARoutedRegimentRetreatsItsFullDistanceHoweverFarItHadMarched) {
    Formation* b = brigadeOf({infantry(500)});
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    r.advanceTo(battle->clock);
    // The preset distance makes sure the rout's own distance is not taken from the earlier march.
    r.distanceWalked = 500000;  // a long march before
    r.heading = 0;
    const MapPoint start = r.position;
    // A morale failure routs it; it walks on its heading and rallies only after 34909 units.
    markRouted(r);
    later(1000);
    r.advanceTo(battle->clock);
    EXPECT_TRUE(r.isRouted());
    // The bound of 1000 passes ends the loop for a regiment that never rallies.
    for (int i = 0; i < 1000 && r.isRouted(); ++i) {
        later(1000);
        r.advanceTo(battle->clock);
    }
    EXPECT_FALSE(r.isRouted());
    // The regiment rallied only after covering more than 34909 units along heading 0, even though
    // it had walked 500000 before.
    EXPECT_GT(r.position.x - start.x, 34909);
}

} // namespace

namespace {

TEST_F(MotionTest, ARegimentOrderedOnItsOwnLeavesItsPlaceInTheLine) {
    Formation* b = brigadeOf({infantry(), infantry(), infantry()});
    RegimentUnit& second = regimentUnit(regimentsOf(b)[1]);
    ASSERT_NE(second.slotGuide, nullptr);
    const MapPoint start = second.position;
    // The order goes to the regiment itself, not the brigade, so its first pass drops its guide
    // and marks the regiment independent.
    second.queueOrder(TimedBattleOrder(OrderAdvance, {start.x + 20000, start.y}, battle->clock));
    second.advanceTo(battle->clock);
    EXPECT_EQ(second.slotGuide, nullptr);
    EXPECT_TRUE(regimentsOf(b)[1]->isIndependent());
    for (int i = 0; i < 20; ++i) {
        later(100);
        second.advanceTo(battle->clock);
    }
    // Twenty passes of 100 carry it well over 1000 units toward a point 20000 ahead.
    EXPECT_GT(second.position.x - start.x, 1000);
}

} // namespace

namespace {

// However long its passes, a regiment that reaches its point has arrived: its new order is done.
TEST_F(MotionTest, ARegimentArrivesAtItsPointWhateverTheLengthOfItsSteps) {
    Formation* b = brigadeOf({infantry()});
    RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
    const MapPoint start = r.position;
    // Pass lengths of 10, 137 and 1000 test arrival whether the last step is short of or past the
    // goal.
    for (uint32_t pass : {10u, 137u, 1000u}) {
        SCOPED_TRACE(pass);
        // Each pass length starts from the same place, so every run covers the same 5000 by 1234
        // offset.
        r.position = start;
        const MapPoint goal{start.x + 5000, start.y + 1234};
        r.queueOrder(TimedBattleOrder(OrderAdvance, goal, battle->clock));
        later(pass);
        r.advanceTo(battle->clock);
        ASSERT_TRUE(r.hasNewOrder());
        // The loop stops once the order is done, and after 5000 passes at most, so a regiment that
        // never arrives fails here.
        for (int i = 0; i < 5000 && r.hasNewOrder(); ++i) {
            later(pass);
            r.advanceTo(battle->clock);
        }
        EXPECT_FALSE(r.hasNewOrder());
        // Arrival is measured by octagonal distance, and it must fall within
        // march::RegimentArrival.
        EXPECT_LT(octagonalDistance(goal.x - r.position.x, goal.y - r.position.y), march::RegimentArrival);
    }
}

} // namespace
