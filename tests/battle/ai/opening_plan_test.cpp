/*
 * Tests the opening plan. They cover posturePair's table lookup, how choosePosture combines the
 * table with odds rows and the commander's offset, and the order of random draws. They also cover
 * a withdrawal reaching the campaign destination, the choice of top command, lending independent
 * commands under it and returning them, and whether a run can be repeated. Most tests reseed the
 * option generators before each call, so a posture depends only on the seed and the inputs given.
 */
#include <map>
#include <set>
#include <tuple>

#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

class OpeningPlanTest : public PlannerTest {};

TEST(PostureTable, EveryPairIncludingTheOneBefore) {
    // {base, range} by row, then f = 0 k = 0..2, f = 1 k = 0..2.
    const uint8_t table[9][6][2] = {
        {{1, 1}, {2, 4}, {2, 4}, {2, 6}, {1, 8}, {1, 1}},   {{2, 4}, {2, 6}, {1, 6}, {1, 8}, {1, 9}, {1, 0}},
        {{1, 1}, {3, 4}, {2, 1}, {2, 4}, {3, 6}, {1, 4}},   {{2, 6}, {1, 8}, {1, 6}, {1, 8}, {1, 9}, {1, 6}},
        {{1, 7}, {1, 8}, {1, 7}, {1, 8}, {1, 9}, {1, 6}},   {{1, 7}, {1, 8}, {1, 7}, {1, 8}, {1, 9}, {1, 7}},
        {{1, 8}, {1, 9}, {1, 8}, {1, 9}, {1, 10}, {1, 8}},  {{1, 9}, {1, 10}, {1, 9}, {1, 10}, {1, 11}, {1, 9}},
        {{1, 10}, {1, 11}, {1, 10}, {1, 11}, {1, 12}, {1, 2}},
    };
    for (int row = 0; row < 9; ++row)
        for (int f = 0; f < 2; ++f)
            for (int k = -1; k < 3; ++k) {
                uint8_t want[2] = {0, 3};  // ahead of the table
                // k of -1 reads the entry just before. For example, row 1, f 0, k -1 gives flat
                // index 5, which is row 0's last pair {1, 1}. Only row 0 with f 0 gives a negative
                // index, which the test expects to read as {0, 3}.
                const int flat = row * 6 + f * 3 + k;
                if (flat >= 0) want[0] = table[flat / 6][flat % 6][0], want[1] = table[flat / 6][flat % 6][1];
                uint8_t base = 0, range = 0;
                BattlePlanner::posturePair(row, f, k, base, range);
                EXPECT_EQ(base, want[0]) << row << " " << f << " " << k;
                EXPECT_EQ(range, want[1]) << row << " " << f << " " << k;
            }
}

TEST_F(OpeningPlanTest, TheOddsOverrideTheTableRow) {
    // Row 0, f = 0, q = 1 (k = 0) gives posture 1 alone; the ratio rows reach further.
    struct Case {
        const char* name;
        int32_t own, enemy;
        std::set<int> allowed;
        // The rows here are picked from enemy / own in whole numbers: 2999 / 1000 is 2, 3000 /
        // 1000 is 3, 4999 / 1000 is 4, and 5000 / 1000 is 5.
        int mustReach;  // a posture only the overriding rows give
    };
    const Case cases[] = {
        {"own strength 0: the table alone", 0, 5000, {1}, 1},
        {"below three to one", 1000, 2999, {1}, 1},
        {"three to one: row 3 or 5", 1000, 3000, {1, 2, 3, 4, 5, 6, 7}, 7},
        {"four to one: row 6 or 7", 1000, 4999, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9},
        {"five to one: 11 or 12", 1000, 5000, {11, 12}, 12},
    };
    for (const Case& c : cases) {
        std::set<int> reached;
        // Running 199 seeds gathers every posture one input can give. mustReach shows that the
        // overriding row was drawn at least once.
        for (uint32_t seed = 1; seed < 200; ++seed) {
            options.seedGenerators(seed);
            reached.insert(BattlePlanner::choosePosture(0, 0, 1, c.own, c.enemy));
        }
        for (int p : reached) EXPECT_TRUE(c.allowed.count(p)) << c.name << ": " << p;
        EXPECT_TRUE(reached.count(c.mustReach)) << c.name;
    }
    // Without a commander k may be -1: on row 0 with f = 0 that reads 0 and 3 ahead of the table.
    std::set<int> reached;
    for (uint32_t seed = 1; seed < 100; ++seed) {
        options.seedGenerators(seed);
        // Here q is 0, so k is (0 - 1) >> 1 = -1. That reads the {0, 3} pair, whose range of 3
        // yields postures 0 to 2.
        reached.insert(BattlePlanner::choosePosture(0, 0, 0, 1000, 1000));
    }
    EXPECT_EQ(reached, (std::set<int>{0, 1, 2}));
}

TEST_F(OpeningPlanTest, EveryPostureIsReachedOverRowsOddsAndCommanders) {
    std::set<int> reached;
    for (int row = 0; row < 9; ++row)
        for (int f = 0; f < 2; ++f)
            for (int q : {0, 1, 3, 5})
                for (int32_t enemy : {1000, 3000, 4000, 5000})
                    for (uint32_t seed = 1; seed < 8; ++seed) {
                        options.seedGenerators(seed);
                        reached.insert(BattlePlanner::choosePosture(row, f, q, 1000, enemy));
                    }
    std::set<int> all;
    for (int p = 0; p <= 12; ++p) all.insert(p);
    EXPECT_EQ(reached, all);
}

// With the enemy more than twice as strong the odds row draws first, then the commander: the
// posture of each seed is the one those draws give in that order (and in the other order some
// seeds would give another).
TEST_F(OpeningPlanTest, TheOddsRowDrawsBeforeTheCommander) {
    // Here own is 500 and the enemy 1500, so the quotient 3 puts choosePosture on the row-3-or-5
    // draw.
    Command north = addArmy(1, {-200000, 0}, 500);
    addArmy(2, {200000, 0}, 1500);
    makeUnits(sides());
    const int32_t own = planner->sideStrength(1), enemy = planner->sideStrength(2);
    ASSERT_EQ(enemy / own, 3) << "row 3 or 5, by a draw";
    // The posture of the seed with the row's draw before the commander's, or after it.
    auto replay = [&](uint32_t seed, bool rowFirst) {
        options.seedGenerators(seed);
        const uint8_t threshold = options.random1.nextByte();
        const uint8_t d = AiPlayer::oddsDecision(north.army->commander.get(), own, enemy, threshold, 0);
        const int f = d == DecideWithdraw || d == DecideHold ? 1 : 0;
        int q = 0;
        if (!rowFirst) q = AiPlayer::topCommanderDecision(north.army);
        const int r = options.random1.next() % 3 <= 1 ? 3 : 5;
        if (rowFirst) q = AiPlayer::topCommanderDecision(north.army);
        uint8_t base = 0, range = 0;
        // q maps to the table's k as (q - 1) >> 1, so q 1 and 2 give 0, q 3 and 4 give 1, and q 0
        // gives -1.
        BattlePlanner::posturePair(r, f, (q - 1) >> 1, base, range);
        return int(base + (range ? options.random1.next() % range : 0));
    };
    int differ = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const int wanted = replay(seed, true);
        differ += wanted != replay(seed, false);
        // The replay has used up the generators, so the fixture is rebuilt. north is reassigned
        // because its old army went with the battle, and the seed is set again before openingPlan
        // so the planner sees the same draws.
        TearDown();
        SetUp();
        north = addArmy(1, {-200000, 0}, 500);
        addArmy(2, {200000, 0}, 1500);
        makeUnits(sides());
        options.seedGenerators(seed);
        ASSERT_TRUE(planner->openingPlan(1, 1));
        EXPECT_EQ(planner->posture, wanted) << "seed " << seed;
    }
    // If no seed in 1 to 40 differed between the two orders, the check above could not tell them
    // apart.
    EXPECT_GT(differ, 0) << "the seeds must tell the two orders apart";
}

// Four times outnumbered, the side withdraws: the top command's destination becomes a
// withdrawal, the battle's and the campaign's alike, through a save and after the battle.
TEST_F(OpeningPlanTest, AWithdrawalIsTheBattlesAndTheCampaignsToo) {
    Command north = addArmy(1, {-200000, 0}, 500);
    addArmy(2, {200000, 0}, 2000);
    makeUnits(sides());
    // Own 500 against 2000 is four to one. The plan is expected to withdraw, turning this advance
    // into type 6 while keeping its point.
    north.army->destinationOrder.set(OrderAdvance, 0, {-300000, 0});
    ASSERT_TRUE(planner->openingPlan(1, 0));
    EXPECT_FALSE(planner->hasFlag(PlannerAttacking));
    EXPECT_EQ(north.army->destinationOrder.type, 6);
    // The destination must stay type 6 through putLentBack, lendAgain and returnLentCommands. So a
    // save and the return after battle both carry the withdrawal.
    planner->putLentBack();
    EXPECT_EQ(north.army->destinationOrder.type, 6) << "put back for a save";
    planner->lendAgain();
    EXPECT_EQ(north.army->destinationOrder.type, 6);
    planner->returnLentCommands();
    EXPECT_EQ(north.army->destinationOrder.type, 6);
    EXPECT_EQ(north.army->destinationOrder.point, (MapPoint{-300000, 0}));
}

TEST_F(OpeningPlanTest, TopCommandIsTheHighestWithABattleUnit) {
    EXPECT_FALSE(planner->openingPlan(1, 0)) << "no side";
    Command north = addCommand(sides(), 1, {-200000, 0});
    Formation* brigade = addBrigade(sides(), north.division, {-200000, 0}, {infantry(500)});
    addArmy(2, {200000, 0}, 600);
    // Formations that have no battle units give no plan and list no command.
    EXPECT_FALSE(planner->openingPlan(1, 0)) << "no battle units";
    EXPECT_EQ(planner->commandCount(), 0u);

    // An independent corps of an army that takes no part.
    north.corps->setIndependent(true);
    // Only the independent corps and one enemy path get battle units, so the army above the corps
    // takes no part. The corps is expected to be top command and the only command listed.
    north.corps->createBattleUnits();
    pathOf(sides(), 2, {1})->createBattleUnits();
    static_cast<BrigadeUnit&>(unit(brigade)).placeRegiments();
    ASSERT_TRUE(planner->openingPlan(1, 0));
    EXPECT_EQ(planner->topCommand, north.corps);
    EXPECT_EQ(planner->commands(), std::vector<Formation*>{north.corps});
    EXPECT_LE(planner->posture, 12);
}

// Parent, place among the siblings and campaign flags of every formation.
std::map<const Formation*, std::tuple<const Formation*, int, uint8_t, uint8_t>> treeShape(const SideList& sides) {
    std::map<const Formation*, std::tuple<const Formation*, int, uint8_t, uint8_t>> shape;
    for (Formation* f : army_test::everyFormation(sides))
        shape[f] = {f->parent, f->siblingIndex(), f->flags, f->childCount};
    return shape;
}

class ReattachTest : public OpeningPlanTest {
protected:
    void SetUp() override {
        OpeningPlanTest::SetUp();
        north = addCommand(sides(), 1, {-200000, 0});
        addBrigade(sides(), north.division, {-200000, 0}, {infantry(500)});
        Formation* corps2 = army_test::addChild(north.army, {-200000, 80000});
        lone = addDivision(sides(), corps2, {-200000, 80000});
        addDivision(sides(), corps2, {-200000, 90000});
        addBrigade(sides(), lone, {-200000, 80000}, {infantry(400)});
        lone->setIndependent(true);
        addArmy(2, {200000, 0}, 900);
        makeUnits(sides());
        // lone's units are created here, after makeUnits, and its brigades' regiments placed.
        lone->createBattleUnits();
        for (Formation* b = lone->firstChild; b; b = b->nextSibling) static_cast<BrigadeUnit&>(unit(b)).placeRegiments();
        // The shape is taken before any plan runs, so it is the tree every return must restore.
        // from is lone's own corps.
        before = treeShape(sides());
        from = lone->parent;
    }
    Command north;
    Formation* lone = nullptr;
    Formation* from = nullptr;
    std::map<const Formation*, std::tuple<const Formation*, int, uint8_t, uint8_t>> before;
};

TEST_F(ReattachTest, LentCommandsFightUnderTheTopCommandAndGoBack) {
    ASSERT_TRUE(planner->openingPlan(1, 0));
    EXPECT_EQ(planner->topCommand, north.army);
    // Lending moves lone to be the last child of north.corps, records the old parent in lentFrom,
    // and keeps the independent flag.
    EXPECT_EQ(lone->parent, north.corps) << "under the corps of the first division";
    EXPECT_EQ(unit(lone).lentFrom, from);
    EXPECT_TRUE(lone->flags & FormationIndependent) << "the campaign's flag stays";
    EXPECT_EQ(north.corps->childAt(north.corps->childCount - 1), lone);
    planner->returnLentCommands();
    EXPECT_EQ(treeShape(sides()), before);
    EXPECT_EQ(unit(lone).lentFrom, nullptr);
    // A second return must change nothing.
    planner->returnLentCommands();
    EXPECT_EQ(treeShape(sides()), before) << "twice is once";
}

TEST_F(ReattachTest, PutBackForASaveAndLentAgainAsTheyWere) {
    ASSERT_TRUE(planner->openingPlan(1, 0));
    const auto lent = treeShape(sides());
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        if (destroyed) lone->deleteBattleUnits();
        // Each call is made twice because repeats must act as one. The same holds whether lone's
        // units exist or were deleted. lentFrom is checked only while the unit exists to be read.
        planner->putLentBack();
        planner->putLentBack();
        EXPECT_EQ(treeShape(sides()), before);
        if (!destroyed) {
            EXPECT_EQ(unit(lone).lentFrom, nullptr) << "the file keeps no lent mark";
        }
        planner->lendAgain();
        planner->lendAgain();
        EXPECT_EQ(treeShape(sides()), lent);
        if (!destroyed) {
            EXPECT_EQ(unit(lone).lentFrom, from);
        }
    }
    planner->putLentBack();
    // Returning while put back makes the later lendAgain a no-op.
    planner->returnLentCommands();
    EXPECT_EQ(treeShape(sides()), before) << "returned for good while put back";
    planner->lendAgain();
    EXPECT_EQ(treeShape(sides()), before);
}

TEST_F(ReattachTest, ADestroyedLentCommandStillGoesBack) {
    ASSERT_TRUE(planner->openingPlan(1, 0));
    lone->deleteBattleUnits();
    // Destroying the planner must return lent commands, even after their battle units are gone.
    planner.reset();
    EXPECT_EQ(treeShape(sides()), before);
}

TEST_F(OpeningPlanTest, TwoRunsOfOneOpeningAreAlike) {
    uint64_t hashes[2] = {};
    for (uint64_t& h : hashes) {
        TearDown();
        SetUp();
        buildDivisions(sides());
        ASSERT_TRUE(planner->openingPlan(2, 0));
        EXPECT_GT(planner->commandCount(), 0u);
        // Each run rebuilds the fixture and plans side 2 from the same divisions. Equal battle
        // hashes show that planning draws nothing outside the reseeded generators.
        h = battleHash(*battle);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
} // namespace planner_test
