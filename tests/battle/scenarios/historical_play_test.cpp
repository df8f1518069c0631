// Each historical battle played headless by the pure simulation from its start to its end, the
// units on the orders the sources give them (independents off the field marching in): twice, with
// the same battle hash after every pass; made afresh, and as the game reads its written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle/files/battle_chunks.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tests/shell/link/machine_turns.h"
#include "tools/scenario/historical_battle.h"

using namespace battle_test;

namespace {

const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

class HistoricalPlayTest : public BattleTest, public ::testing::WithParamInterface<std::string> {
protected:
    void TearDown() override {
        BattleTest::TearDown();  // the battle gives the units back before their formations go
        made.reset();
    }

    // The battle made afresh from its sources and handed to a running battle: its field, its
    // sides, its clock, and every formation the battle's own unit with its start.
    void setUpBattle(const std::string& name) {
        currentBattle = nullptr;
        battle.reset();
        made = kit::battle::makeHistoricalBattle(paths, name);
        options.seedGenerators(1863);
        battle = std::move(made->game);
        currentBattle = battle.get();
        battle->clock.rate = 240;
        ASSERT_TRUE(takeHistoricalStarts(*made));
    }

    LinkTestEnvironment env;
    std::unique_ptr<kit::battle::HistoricalBattle> made;
};

TEST_P(HistoricalPlayTest, PlaysToItsEndAlikeTwice) {
    PlayedBattle runs[2];
    for (PlayedBattle& run : runs) {
        setUpBattle(GetParam());
        if (HasFatalFailure()) return;
        // A day from dawn to nightfall is some 2,300 passes of 24 game seconds.
        run = playToTheEnd(*battle, nullptr, 8, 4000);
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone) << runs[0].passes << " passes";
    EXPECT_EQ(runs[0].result, runs[1].result);
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    // The armies the sources set against each other meet.
    EXPECT_GT(runs[0].killed, 0u);
}

TEST_P(HistoricalPlayTest, PlaysFromItsWrittenFileAlikeTwice) {
    const kit::battle::BattleSource source = kit::battle::readBattleSource(
        paths.battles + "/" + GetParam(), paths.campaign + "/states.txt", paths.battles + "/states.txt");
    const std::string file = std::string(MRK_DATA_DIR) + "/gamedata/" + source.fileName + ".BTL";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the data tree has not been built";
    PlayedBattle runs[2];
    for (PlayedBattle& run : runs) {
        currentBattle = nullptr;
        battle.reset();
        options.seedGenerators(1863);
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        readBattleScenario(file.c_str(), *battle);
        battle->clock.rate = 240;
        run = playToTheEnd(*battle, nullptr, 8, 4000);
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone) << runs[0].passes << " passes";
    EXPECT_EQ(runs[0].result, runs[1].result);
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    EXPECT_GT(runs[0].killed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Battles, HistoricalPlayTest, ::testing::ValuesIn(kit::battle::readBattleList(paths.battles)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
