// The same battle in any heap: historical battles fought by two computer sides from their start
// to their end, in this process and again in a child under the fresh-heap allocator
// (tests/support/fresh_heap.h), with the same battle hash after every pass.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tests/shell/link/machine_turns.h"
#include "tests/support/fresh_heap.h"
#include "tools/scenario/historical_battle.h"

namespace planner_test {
namespace {

class FreshHeapBattle : public BattleTest {
protected:
    void TearDown() override {
        BattleTest::TearDown();  // the battle gives the units back before their formations go
        made.reset();
    }

    // Every pass's hash of the battle, a line a pass, and how it ended.
    std::string fight(const char* name) {
        currentBattle = nullptr;
        battle.reset();
        made = kit::battle::makeHistoricalBattle({MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"}, name);
        options.seedGenerators(1866);
        battle = std::move(made->game);
        currentBattle = battle.get();
        battle->clock.rate = 240;
        if (!takeHistoricalStarts(*made)) return "no starts";
        for (uint8_t side = 1; side <= 2; ++side) {
            auto planner = std::make_unique<BattlePlanner>(*battle);
            if (!planner->openingPlan(side, 1)) return "no plan";
            battle->drivenPlanners[side - 1] = std::move(planner);
        }
        const PlayedBattle played = playToTheEnd(*battle, nullptr, 8, 4000);
        std::string lines;
        char line[80];
        for (size_t pass = 0; pass < played.hashes.size(); ++pass) {
            std::snprintf(line, sizeof line, "%s pass %zu %016" PRIx64 "\n", name, pass, played.hashes[pass]);
            lines += line;
        }
        std::snprintf(line, sizeof line, "%s result %d killed %u\n", name, int(played.result), unsigned(played.killed));
        return lines + line;
    }

    LinkTestEnvironment env;
    std::unique_ptr<kit::battle::HistoricalBattle> made;
};

TEST_F(FreshHeapBattle, EveryPassIsTheSameInAHeapThatNeverGivesAnAddressTwice) {
    if (!freshheap::available()) GTEST_SKIP() << "the fresh-heap allocator is built with the optimised build only";
    std::string fought;
    for (const char* name : {"bull_run", "franklin"}) fought += fight(name);
    EXPECT_GT(fought.size(), 1000u);
    freshheap::expectTheSameInAFreshHeap(fought);
}

} // namespace
} // namespace planner_test
