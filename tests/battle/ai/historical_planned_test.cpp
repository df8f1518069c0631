// Each historical battle fought headless by two computer sides from its start to its end, twice,
// with the same battle hash after every pass.
#include <array>
#include <string>

#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/scenario/historical_battle.h"

namespace planner_test {
namespace {

const kit::battle::BattleSourcePaths plannedPaths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

class HistoricalPlannedTest : public BattleTest, public ::testing::WithParamInterface<std::string> {
protected:
    void TearDown() override {
        BattleTest::TearDown();  // the battle gives the units back before their formations go
        made.reset();
    }
    LinkTestEnvironment env;
    std::unique_ptr<kit::battle::HistoricalBattle> made;
};

TEST_P(HistoricalPlannedTest, TwoComputerSidesFightItAlikeTwice) {
    PlayedBattle runs[2];
    std::array<int32_t, 2> postures[2];
    int ordered[2] = {};
    for (int r = 0; r < 2; ++r) {
        currentBattle = nullptr;
        battle.reset();
        made = kit::battle::makeHistoricalBattle(plannedPaths, GetParam());
        options.seedGenerators(1866);
        battle = std::move(made->game);
        currentBattle = battle.get();
        battle->clock.rate = 240;
        ASSERT_TRUE(takeHistoricalStarts(*made));
        for (uint8_t side = 1; side <= 2; ++side) {
            auto planner = std::make_unique<BattlePlanner>(*battle);
            // A scenario's battle keeps the positions its sources give.
            ASSERT_TRUE(planner->openingPlan(side, 1)) << int(side);
            postures[r][side - 1] = planner->posture;
            battle->drivenPlanners[side - 1] = std::move(planner);
        }
        runs[r] = playToTheEnd(*battle, nullptr, 8, 4000);
        if (r == 0)
            for (Formation* f : army_test::everyFormation(sides()))
                if (const FormationUnit* u = unitOf(f); u && (u->plannerTarget || (u->control & ControlPlannerValue)))
                    ++ordered[f->side() - 1];
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone) << runs[0].passes << " passes";
    EXPECT_EQ(runs[0].result, runs[1].result);
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    EXPECT_EQ(postures[0], postures[1]);
    // Both sides gave orders; whether they meet is the postures' business (two sides that both
    // wait may never fight).
    for (int side = 0; side < 2; ++side) EXPECT_GT(ordered[side], 0) << side + 1;
}

INSTANTIATE_TEST_SUITE_P(Battles, HistoricalPlannedTest, ::testing::ValuesIn(kit::battle::readBattleList(plannedPaths.battles)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace planner_test
