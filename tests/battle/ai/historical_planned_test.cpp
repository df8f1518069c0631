// Each historical battle fought headless by two computer sides from its start to its end, twice,
// with the same battle hash after every pass; both sides give orders, and where their postures
// bring them together both fire and lose men.
#include <array>
#include <map>
#include <string>

#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/scenario/historical_battle.h"

namespace planner_test {
namespace {

const kit::battle::BattleSourcePaths plannedPaths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

// What one side did, seen between passes.
struct FoughtSide {
    bool ordered = false;  // a unit aimed by its planner or given a control value
    bool fired = false;    // a regiment fired a volley in the pass before
    uint32_t lost = 0;     // killed, wounded and missing: what the fight took from it
};

// Per side, the men killed and absent of its regiments.
std::array<uint32_t, 2> menLost(const SideList& sides) {
    std::array<uint32_t, 2> lost{};
    for (Formation* f : army_test::everyFormation(sides))
        if (const Regiment* reg = asRegiment(f); reg && f->side() >= 1 && f->side() <= 2)
            lost[size_t(f->side() - 1)] += uint32_t(reg->menKilled) + reg->menAbsent;
    return lost;
}

// The battles in which both sides keep apart all day, and why: their postures allow it.
const std::map<std::string, const char*> holdingBattles{
    // The Union's first command stands in place until its wave has arrived, and the wave holds
    // the Army of the Ohio, marching on from far off the field until 19:40; the Confederacy's
    // one command, threatened, takes the high ground behind it and its posture keeps it short
    // of the enemy.
    {"shiloh", "the Union waits for its second army; the Confederacy's only command stands off"},
};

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
    std::array<FoughtSide, 2> fought[2];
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
        const auto watch = [&](BattleLoop&) {
            for (Formation* f : army_test::everyFormation(sides())) {
                const FormationUnit* u = unitOf(f);
                if (!u || f->side() < 1 || f->side() > 2) continue;
                FoughtSide& s = fought[r][size_t(f->side() - 1)];
                if (u->plannerTarget || (u->control & ControlPlannerValue)) s.ordered = true;
                if (const RegimentUnit* reg = regimentUnitOf(f); reg && (reg->fired & 1)) s.fired = true;
            }
        };
        const std::array<uint32_t, 2> before = menLost(sides());
        runs[r] = playToTheEnd(*battle, watch, 8, 4000);
        const std::array<uint32_t, 2> after = menLost(sides());
        for (size_t side = 0; side < 2; ++side) fought[r][side].lost = after[side] - before[side];
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone) << runs[0].passes << " passes";
    EXPECT_EQ(runs[0].result, runs[1].result);
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    EXPECT_EQ(postures[0], postures[1]);
    const auto holding = holdingBattles.find(GetParam());
    for (size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side + 1);
        EXPECT_TRUE(fought[0][side].ordered);
        EXPECT_EQ(fought[0][side].lost, fought[1][side].lost);
        if (holding == holdingBattles.end()) {
            EXPECT_TRUE(fought[0][side].fired);
            EXPECT_GT(fought[0][side].lost, 0u);
        } else {
            // Should they ever meet, the table above is out of date.
            EXPECT_EQ(fought[0][side].lost, 0u) << holding->second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Battles, HistoricalPlannedTest, ::testing::ValuesIn(kit::battle::readBattleList(plannedPaths.battles)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace planner_test
