/*
 * Tests how the planner turns targets into queued orders, using one own brigade at the origin and
 * four enemy brigades. They cover issueOrder's chase, hold and skip rules, pickEnemy's three
 * modes, the geometry of axisChildOffset and slotOffset, and openingOrders for holding, marching
 * and retreating postures. Tests that read planner->command(0) call deploySide first, so the
 * command list exists before slotOffset or openingOrders use it. Each result is read from the back
 * of a unit's order queue, which grows across calls and is never cleared.
 */
#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

// Side 1: one brigade at the centre. Side 2: four brigades of one division, the last off the
// field.
class OrdersTest : public PlannerTest {
protected:
    // The base SetUp must run first because it creates the battle and the planner, which every
    // formation added here uses.
    void SetUp() override {
        PlannerTest::SetUp();
        Command own = addArmy(1, {0, 0}, 600);
        ownBrigade = own.division->firstChild;
        Command enemy = addCommand(sides(), 2, {100000, 0});
        // The fourth brigade, at x 600000, is the one the class comment calls off the field. So
        // pickEnemy's "last on the field" expects enemies[2], not enemies[3].
        const MapPoint at[4] = {{100000, 0}, {50000, 200000}, {300000, -100000}, {600000, 0}};
        for (MapPoint p : at) enemies.push_back(addBrigade(sides(), enemy.division, p, {infantry(400)}));
        // Battle units are made only after all five commands exist. Brigades added later in a test
        // need createBattleUnit of their own.
        makeUnits(sides());
    }
    FormationUnit& own() { return unit(ownBrigade); }
    // This reads back() without a check, so the caller must have queued at least one order.
    const BattleOrder& lastQueued() { return own().queue.back().order; }

    Formation* ownBrigade = nullptr;
    std::vector<Formation*> enemies;
};

TEST_F(OrdersTest, IssueOrderChasesOrMeetsAMovingEnemy) {
    Formation* e = enemies[0];
    struct Case {
        const char* name;
        int8_t enemyType;
        MapPoint enemyTarget;
        MapPoint want;
    };
    // The unit stands 100000 west of the enemy, which it is sent at; the axis is due east.
    const Case cases[] = {
        {"standing enemy", 1, {100000, 0}, {100000, 0}},
        {"moving away: chased to its goal", 1, {200000, 30000}, {200000, 30000}},
        {"coming on from further than us: its goal", 0, {-150000, 0}, {-150000, 0}},
        {"coming on: met along the axis", 2, {50000, 0}, {200000, 0}},
        {"holding while it moves: the point itself", 4, {200000, 0}, {100000, 0}},
    };
    // Each case overwrites the enemy's own order before reissuing, so cases do not depend on one
    // another. Only the newest queued order is compared, and plannerTarget must name the enemy
    // every time.
    for (const Case& c : cases) {
        unit(e).order.set(OrderType(c.enemyType), c.enemyTarget);
        planner->issueOrder(OrderAdvance, unit(e).position, *ownBrigade, e);
        EXPECT_EQ(lastQueued(), BattleOrder(OrderAdvance, c.want)) << c.name;
        EXPECT_EQ(own().plannerTarget, e) << c.name;
    }
}

TEST_F(OrdersTest, IssueOrderCloseByHoldsAndSkipsNoPoint) {
    // The own brigade stands at the origin. An advance to a point 1999 away becomes a defend
    // there, while an attack at 2000 is queued unchanged. The close-by limit therefore lies
    // between these two distances.
    planner->issueOrder(OrderAdvance, {1999, 0}, *ownBrigade, nullptr);
    EXPECT_EQ(lastQueued(), BattleOrder(OrderDefend, {1999, 0}));
    planner->issueOrder(OrderAttack, {2000, 0}, *ownBrigade, nullptr);
    EXPECT_EQ(lastQueued(), BattleOrder(OrderAttack, {2000, 0}));
    // The two calls that follow use a point with a -1 coordinate, and the test expects them to
    // queue nothing.
    const size_t queued = own().queue.size();
    planner->issueOrder(OrderAdvance, {-1, 5000}, *ownBrigade, enemies[0]);
    planner->issueOrder(OrderAdvance, {5000, -1}, *ownBrigade, enemies[0]);
    EXPECT_EQ(own().queue.size(), queued);
    // An enemy whose unit is gone is no enemy: no chase, no target.
    unit(enemies[1]).order.set(OrderAdvance, {200000, 200000});
    // The enemy's order still points far away, so a chase would queue that point. Instead the
    // plain target is expected and plannerTarget stays null.
    enemies[1]->battleUnit.reset();
    planner->issueOrder(OrderAdvance, {60000, 0}, *ownBrigade, enemies[1]);
    EXPECT_EQ(lastQueued(), BattleOrder(OrderAdvance, {60000, 0}));
    EXPECT_EQ(own().plannerTarget, nullptr);
}

TEST_F(OrdersTest, PickEnemyByMode) {
    EXPECT_EQ(planner->pickEnemy(ownBrigade, 0, nullptr), enemies[0]) << "the nearest";
    EXPECT_EQ(planner->pickEnemy(ownBrigade, 1, nullptr), enemies[2]) << "the last on the field";
    EXPECT_EQ(planner->pickEnemy(ownBrigade, 2, nullptr), enemies[1]) << "the flank one nearer";
    EXPECT_EQ(planner->pickEnemy(ownBrigade, 2, enemies[2]), enemies[2]) << "nearer to the one given";
    // With no own formation given, distances are measured from planner->anchor. From there
    // enemies[3], at 600000, is the nearest.
    planner->anchor = {600000, 10000};
    EXPECT_EQ(planner->pickEnemy(nullptr, 0, nullptr), enemies[3]) << "from the anchor";
    for (Formation* e : enemies) e->battleUnit.reset();
    // Once every enemy unit is gone, all three modes return null.
    for (int mode : {0, 1, 2}) EXPECT_EQ(planner->pickEnemy(ownBrigade, mode, nullptr), nullptr) << mode;
}

TEST_F(OrdersTest, AxisChildOffsetPutsTheChildFacingTheAxisOnThePoint) {
    Formation* division = ownBrigade->parent;
    Formation* east = addBrigade(sides(), division, {0, 0}, {infantry(300)});
    Formation* north = addBrigade(sides(), division, {0, 0}, {infantry(300)});
    // These formations are added after the fixture's makeUnits, so each needs its own battle unit.
    division->createBattleUnit();
    east->createBattleUnit();
    north->createBattleUnit();
    unit(division).position = {1000, 1000};
    unit(ownBrigade).position = {1000, 9000};
    unit(east).position = {9000, 1500};
    unit(north).position = {1000, -7000};
    planner->axis = 0;
    // The result is the point minus the offset of the child facing the axis. Axis 0 picks east:
    // the offset is {9000-1000, 1500-1000} = {8000, 500}, giving {42000, 49500}. At 0xc000,
    // north's offset {0, -8000} gives {50000, 58000}.
    EXPECT_EQ(planner->axisChildOffset(*division, {50000, 50000}), (MapPoint{42000, 49500}));
    planner->axis = 0xc000;
    EXPECT_EQ(planner->axisChildOffset(*division, {50000, 50000}), (MapPoint{50000, 58000}));
    north->battleUnit.reset();
    // Without north's unit, ownBrigade is picked; its offset {0, 8000} gives {50000, 42000}. With
    // no child unit left, the point comes back unchanged.
    EXPECT_EQ(planner->axisChildOffset(*division, {50000, 50000}), (MapPoint{50000, 42000})) << "no unit, no choice";
    for (Formation* c = division->firstChild; c; c = c->nextSibling) c->battleUnit.reset();
    EXPECT_EQ(planner->axisChildOffset(*division, {50000, 50000}), (MapPoint{50000, 50000}));
}

TEST_F(OrdersTest, SlotOffsetStepsBackOrAsideByPosture) {
    planner->deploySide(1, 1);  // lists the one command, moves nothing
    Formation* army = planner->command(0);
    int32_t fw = 0, fd = 0;
    unit(army->firstChild).footprint(fw, fd);
    planner->axis = 0x2000;
    const MapPoint p{10000, 20000};
    planner->posture = 3;
    // Posture 3 steps back along the axis by 69818. Posture 8 instead steps aside by the first
    // child's footprint width fw.
    EXPECT_EQ(planner->slotOffset(0, p), (p - MapPoint{fixedCos(69818, 0x2000), fixedSin(69818, 0x2000)}));
    planner->posture = 8;
    EXPECT_EQ(planner->slotOffset(0, p), (p + MapPoint{fixedCos(fw, 0x2000), -fixedSin(fw, 0x2000)}));
    // Without a child with a unit the command's own footprint spaces it.
    army->firstChild->battleUnit.reset();
    unit(army).footprint(fw, fd);
    EXPECT_EQ(planner->slotOffset(0, p), (p + MapPoint{fixedCos(fw, 0x2000), -fixedSin(fw, 0x2000)}));
    // Only one command is listed, so index 1 is out of range and throws.
    EXPECT_THROW(planner->slotOffset(1, p), Error);
}

TEST_F(OrdersTest, HoldingPosturesWaitForTheSecondPass) {
    planner->deploySide(1, 1);
    planner->setFlag(PlannerAttacking, true);
    planner->posture = 9;
    // On the first pass posture 9 queues nothing for either the brigade or the army. The second
    // pass queues a defend on enemies[0]'s position and sets the control value bits to 1 << 1.
    planner->openingOrders(true);
    EXPECT_TRUE(own().queue.empty() && unit(planner->command(0)).queue.empty());
    planner->openingOrders(false);
    FormationUnit& army = unit(planner->command(0));
    ASSERT_EQ(army.queue.size(), 1u);
    EXPECT_EQ(army.queue.back().order, BattleOrder(OrderDefend, unit(enemies[0]).position));
    EXPECT_EQ(army.control & ControlPlannerValue, 1 << 1);
}

// A campaign battle's positions are measured from the site of the encounter: so is the top
// command's campaign destination, where the marching postures send it (or it marches off).
TEST_F(OrdersTest, TheCampaignDestinationIsMeasuredFromTheSite) {
    planner->deploySide(1, 1);
    Formation* army = planner->command(0);
    planner->topCommand = army;
    battle->campaignSite = {90000000, 40000000};
    // The destination is given in campaign terms, as the site plus an offset. The test expects the
    // queued advance at the offset alone, {-150000, 30000}.
    army->destinationOrder.set(OrderMarch, 0, battle->campaignSite + MapPoint{-150000, 30000});
    planner->posture = 7;
    planner->setFlag(PlannerAttacking, false);
    planner->openingOrders(false);
    ASSERT_FALSE(unit(army).queue.empty());
    EXPECT_EQ(unit(army).queue.back().order, BattleOrder(OrderAdvance, {-150000, 30000}));
}

TEST_F(OrdersTest, RetreatingPosturesLeaveTheField) {
    for (int8_t posture : {11, 12}) {
        // deploySide is called again on each pass so that each posture starts from a fresh command
        // list.
        planner->deploySide(1, 1);
        planner->posture = posture;
        planner->setFlag(PlannerAttacking, true);
        planner->openingOrders(false);
        FormationUnit& army = unit(planner->command(0));
        ASSERT_FALSE(army.queue.empty()) << int(posture);
        const BattleOrder o = army.queue.back().order;
        EXPECT_EQ(o.type, posture == 11 ? 6 : 7);
        // The exit point must be at least half of 614400 from the nearest enemy by octagonal
        // distance, and not strictly inside the 128 border.
        EXPECT_GE(octagonalDistance(o.point.x - unit(enemies[0]).position.x, o.point.y - unit(enemies[0]).position.y), 614400 / 2);
        EXPECT_FALSE(planner::strictlyInside(o.point, 128)) << int(posture);
    }
}

} // namespace
} // namespace planner_test
