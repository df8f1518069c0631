#include "battle/combat/contact.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/regiment_unit.h"
#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

// Side 1: two armies listed as the planner's commands (nobody moved); side 2: one brigade.
class ReactionTest : public PlannerTest {
protected:
    void SetUp() override {
        PlannerTest::SetUp();
        first = addArmy(1, {-100000, -60000}, 900).army;
        second = addArmy(1, {-100000, 60000}, 600).army;
        enemy = addArmy(2, {150000, 0}, 700).division->firstChild;
        makeUnits(sides());
        planner->topCommand = first;
        planner->deploySide(1, 1);
        ASSERT_EQ(planner->commands(), (std::vector<Formation*>{first, second}));
    }
    static bool queued(const Formation* f) { return !unit(f).queue.empty(); }
    // Every division out of an engagement: nobody is free to support.
    void noSupport() {
        unit(first->firstChild->firstChild).disengaged = 1;
        unit(second->firstChild->firstChild).disengaged = 1;
    }

    Formation* first = nullptr;
    Formation* second = nullptr;
    Formation* enemy = nullptr;
};

TEST_F(ReactionTest, TheLastArrivalOfAWaveRunsThePlaybookAgain) {
    planner->posture = 6;
    planner->setFlag(PlannerAttacking, true);
    unit(first).flags |= UnitSentByPlanner;
    unit(second).flags |= UnitSentByPlanner;
    planner->replanCommand(*second, 0, 0);
    EXPECT_FALSE(unit(second).flags & UnitSentByPlanner);
    EXPECT_FALSE(queued(first) || queued(second)) << "the first to arrive only clears its marks";
    planner->replanCommand(*first, 0, 0);
    ASSERT_TRUE(queued(first) && queued(second));
    EXPECT_EQ(unit(second).queue.front().order, BattleOrder(OrderDefend, unit(enemy).position));
}

TEST_F(ReactionTest, ADisengagedCommandSetsItsOwnReplanTime) {
    planner->posture = 1;
    planner->setFlag(PlannerAttacking, true);
    unit(second).disengaged = 1;
    // The units pass index 0 whichever command arrived.
    planner->replanCommand(*second, 0, 0);
    EXPECT_EQ(planner->replanTime(0), GameTime{});
    EXPECT_NE(planner->replanTime(1), GameTime{});
    EXPECT_EQ(unit(second).queue.back().order.type, 4);
    // A group that is no command has no time to set.
    Formation* brigade = first->firstChild->firstChild->firstChild;
    unit(brigade).disengaged = 1;
    planner->replanCommand(*brigade, 0, 0);
    EXPECT_EQ(planner->replanTime(0), GameTime{});
}

TEST_F(ReactionTest, CommitReservesStopsOnceTheyOutweighTheAttacker) {
    Formation* division = first->firstChild->firstChild;
    std::vector<Formation*> brigades{division->firstChild};
    for (int i = 0; i < 3; ++i) brigades.push_back(addBrigade(sides(), division, {-100000, -60000}, {infantry(500), infantry(500)}));
    for (Formation* b : brigades) {
        b->createBattleUnit();
        for (Formation* r = b->firstChild; r; r = r->nextSibling) r->createBattleUnit();
        unit(b).order.set(OrderHold, unit(b).position);
    }
    Formation* attacker = addBrigade(sides(), enemy->parent, {150000, 0}, {infantry(1200), infantry(1100)});
    attacker->createBattleUnit();
    for (Formation* r = attacker->firstChild; r; r = r->nextSibling) r->createBattleUnit();
    ASSERT_GT(combatValue(attacker), combatValue(brigades[0]));
    ASSERT_LT(combatValue(attacker), combatValue(brigades[0]) + combatValue(brigades[1]));
    EXPECT_TRUE(planner->commitReserves(*division, *attacker, OrderAdvance));
    EXPECT_TRUE(queued(brigades[0]) && queued(brigades[1]));
    EXPECT_FALSE(queued(brigades[2]) || queued(brigades[3])) << "no more than needed";
    EXPECT_EQ(unit(brigades[1]).plannerTarget, attacker);
    // One on the march is no reserve; a brigade has none at all.
    unit(brigades[2]).order.set(OrderAdvance, {0, 0});
    unit(brigades[3]).order.set(OrderWithdrawMedium, {0, 0});
    EXPECT_FALSE(planner->commitReserves(*brigades[2], *enemy, OrderAdvance));
    EXPECT_FALSE(queued(brigades[2]) || queued(brigades[3]));
}

TEST_F(ReactionTest, FallBackGoesTheWayNoEnemyComesFrom) {
    noSupport();
    Formation* t = second->firstChild->firstChild->firstChild;
    FormationUnit& tu = unit(t);
    tu.order.set(OrderHold, tu.position);
    std::vector<Formation*> enemies{enemy};
    for (int i = 0; i < 7; ++i) {
        Formation* b = addBrigade(sides(), enemy->parent, {150000, 0}, {infantry(300)});
        b->createBattleUnit();
        enemies.push_back(b);
    }
    struct Case {
        const char* name;
        std::vector<uint16_t> from;  // the bearings from the enemies' targets to the group
        uint16_t direction;
    };
    const Case cases[] = {
        {"nothing from sector 7", {0x0000, 0x2000, 0x4000, 0x6000, 0x8000, 0xa000, 0xc000}, 0xe000},
        {"sectors 6 and 7 marked", {0xc000, 0xe000}, 0xa000},
        {"sector 0 is both sides of north", {0xf800, 0x0800, 0xe000, 0xc000, 0xa000, 0x8000, 0x6000}, 0x4000},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < enemies.size(); ++i) {
            const uint16_t a = c.from[std::min(i, c.from.size() - 1)];
            unit(enemies[i]).order.set(OrderHold, tu.position - MapPoint{fixedCos(200000, a), fixedSin(200000, a)});
        }
        tu.queue.clear();
        planner->holdOrFallBack(*t, 100000);
        ASSERT_EQ(tu.queue.size(), 1u) << c.name;
        const BattleOrder o = tu.queue.back().order;
        EXPECT_GE(o.type, 6) << c.name;
        const MapPoint want = tu.position - MapPoint{fixedSin(90763, c.direction), fixedCos(90763, c.direction)};
        const int32_t turn = int16_t(uint16_t(battlegeo::bearing(tu.position, o.point) - battlegeo::bearing(tu.position, want)));
        EXPECT_LE(std::abs(turn), 0x40) << c.name;
    }
}

// The planner's calls from the units of side 1 reach the fixture's planner.
class CallsTo : public PlannerCalls {
public:
    explicit CallsTo(BattlePlanner& p) : p_(p) {}
    void reactToThreat(Formation& x, Formation& t) override { p_.reactToThreat(x, t); }
    void replanCommand(Formation& c, int32_t i, uint8_t n) override { p_.replanCommand(c, i, n); }
    void reactToFallBack(Formation& g) override { p_.reactToFallBack(g); }

private:
    BattlePlanner& p_;
};

// A hold is done once given, so the group that holds has no order pending. The chain that then
// pulls a beaten group back is the rules' own: a regiment whose morale gives way takes a
// withdrawal (the contact rules' change of order type), which calls the planner's fall-back
// reaction for its group; in the postures of retreat (11 and 12) that orders the whole group
// back, in the others it brings support. While the hold stayed pending, the reaction did nothing.
TEST_F(ReactionTest, AHoldingGroupCompletesItsOrderAndFallsBackWhenBeaten) {
    battle->drivenPlanners[0] = std::make_unique<CallsTo>(*planner);
    planner->posture = 11;
    Formation* t = second->firstChild->firstChild->firstChild;
    FormationUnit& tu = unit(t);
    tu.queueOrder(TimedBattleOrder(OrderHold, tu.position, battle->clock));
    later(100);
    for (Formation* f : army_test::everyFormation(sides()))
        if (FormationUnit* u = unitOf(f); u && f->side() == 1) u->advanceTo(battle->clock);
    later(100);
    tu.advanceTo(battle->clock);
    ASSERT_TRUE(t->isIndependent()) << "an ordered brigade is a group of its own";
    for (const Regiment* r : regimentsOf(t)) EXPECT_FALSE(regimentUnit(r).hasNewOrder());
    EXPECT_FALSE(tu.hasNewOrder()) << "the hold is complete";
    EXPECT_TRUE(tu.queue.empty()) << "a hold that completes asks for no new plan";

    changeOrderType(regimentUnit(regimentsOf(t)[0]), OrderWithdrawMedium);
    ASSERT_EQ(tu.queue.size(), 1u) << "the beaten group is ordered back";
    EXPECT_EQ(tu.queue.front().order.type, 6);
    battle->drivenPlanners[0].reset();
}

TEST_F(ReactionTest, AnOverwhelmingAttackMakesTheGroupGiveWay) {
    Formation* t = second->firstChild->firstChild->firstChild;
    FormationUnit& tu = unit(t);
    tu.order.set(OrderHold, tu.position);
    planner->posture = 3;
    // Four times the group's value and more: with its division free the division is sent in and
    // the group holds; with nobody to support it, it falls back.
    Formation* big = addBrigade(sides(), enemy->parent, {150000, 0}, {infantry(2000), infantry(2000), infantry(2000)});
    big->createBattleUnit();
    for (Formation* r = big->firstChild; r; r = r->nextSibling) r->createBattleUnit();
    unit(big).order.set(OrderAdvance, tu.position);
    planner->reactToThreat(*big, *t);
    ASSERT_FALSE(tu.queue.empty());
    EXPECT_EQ(tu.queue.back().order.type, 3);
    EXPECT_EQ(unit(t->parent).queue.back().order.point, tu.order.point) << "the division goes where the group stands";
    tu.queue.clear();
    noSupport();
    planner->reactToThreat(*big, *t);
    ASSERT_FALSE(tu.queue.empty());
    EXPECT_GE(tu.queue.back().order.type, 6);
    // Nothing when either side has no unit.
    tu.queue.clear();
    big->battleUnit.reset();
    planner->reactToThreat(*big, *t);
    EXPECT_TRUE(tu.queue.empty());
}

} // namespace
} // namespace planner_test
