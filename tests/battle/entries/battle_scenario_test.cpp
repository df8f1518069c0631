// The stand-alone battle from its file to its end: a damaged file and every other way out leave
// no battle behind; only a battle that ended shows the end screen, and the computer commands
// the side the player does not.
#include "battle/entries/battle_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle/ai/battle_planner.h"
#include "battle/game/battle_loop.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/core/idle_task.h"
#include "shell/program/game_exceptions.h"
#include "tests/battle/screens/battle_screen_fixture.h"

using namespace battle_screen_test;

namespace scenario_entry_test {

constexpr uint8_t EndPictureInk = 131;

struct PlannerWatch : IdleTask {
    bool run() override {
        if (currentBattle && currentBattle->screen) {
            ++passes;
            if (currentBattle->aiPlanner && currentBattle->plannerOf(2) == currentBattle->aiPlanner.get() &&
                !currentBattle->plannerOf(1))
                ++commanded;
        }
        return false;
    }
    int passes = 0, commanded = 0;
};

class BattleScenarioEntry : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        kit::LbmPicture end = screenPicture();
        end.pixels.assign(end.pixels.size(), EndPictureInk);
        for (const char* name : {"victoryu", "victoryc", "victoryn"})
            ASSERT_TRUE(writeHostFile(std::string("art/screens/") + name + ".lbm", kit::writeLbm(end)));
        std::map<int, std::string> t = battleTexts();
        t[texts::ConfederateForces] = "C %s";
        t[texts::UnionForces] = "U %s";
        t[texts::Versus] = "vs";
        for (int n = texts::CsaViewUnevenLost; n <= texts::OwnLostNone; ++n)
            if (!t.count(n)) t[n] = "R";
        for (int n : {texts::YankeeLosses, texts::RebelLosses, texts::OwnLosses}) t[n] = "L %ld";
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(t)));
        resetLanguageForTest();
        idleTaskList.add(&watch);
    }
    void TearDown() override {
        idleTaskList.remove(&watch);
        BattleScreenTest::TearDown();
    }
    // Pixels of the whole screen in the end pictures' colour.
    static int endInk() {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += pixel(x, y) == EndPictureInk;
        return n;
    }

    Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
    PlannerWatch watch;
};

// Cut short anywhere, or missing: the reader's Error names the file, and neither the battle nor
// its formations are left (the sanitizer build finds what leaks).
TEST_F(BattleScenarioEntry, ADamagedFileLeavesNoBattle) {
    namespace fs = std::filesystem;
    const uintmax_t whole = fs::file_size("gamedata/duel.btl");
    for (uintmax_t size : {uintmax_t(0), uintmax_t(12), whole / 3, whole / 2, whole - 1}) {
        SCOPED_TRACE(size);
        fs::copy_file("gamedata/duel.btl", "gamedata/cut.btl", fs::copy_options::overwrite_existing);
        fs::resize_file("gamedata/cut.btl", size);
        try {
            playBattleScenario("gamedata/cut.btl", arena);
            ADD_FAILURE() << "read a damaged file";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.message()).find("cut.btl"), std::string::npos) << e.message();
        }
        EXPECT_EQ(currentBattle, nullptr);
    }
    EXPECT_THROW(playBattleScenario("gamedata/none.btl", arena), Error);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_EQ(watch.passes, 0);
}

// Leaving shows no end screen; nightfall ends the battle with its outcome on the end screen,
// closed by one key (an extended key taken whole); abandoning the game passes on. In each the
// computer commanded the other side, and no battle is left.
TEST_F(BattleScenarioEntry, OnlyAnEndedBattleShowsTheEndScreenAndNoWayOutLeavesABattle) {
    writeDuelScenario("gamedata/late.btl", Nightfall);
    struct Case {
        const char* file;
        const char* input;
        int result;  // 0: AbandonGame
        bool endScreen;
    } cases[] = {
        // A key after leaving, which an end screen would take.
        {"gamedata/duel.btl", "wait 300\nclick 60 420\nwait 300\nkey Enter\nwait 1500\nkey F1\n", BattleLeft, false},
        {"gamedata/late.btl", "wait 1500\nkey F1\nwait 300\n", BattleNightfall, true},
        {"gamedata/duel.btl", "wait 300\nkey Esc\nwait 200\nkey Enter\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        watch.passes = watch.commanded = 0;
        // A campaign ended before is still current: the stand-alone battle is not its.
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        ASSERT_TRUE(platform::loadInputScript(c.input));
        if (c.result == 0) {
            EXPECT_THROW(playBattleScenario(c.file, arena), AbandonGame);
        } else {
            EXPECT_EQ(playBattleScenario(c.file, arena), c.result);
            // The end picture fills the screen but for its two boxes of text.
            EXPECT_EQ(endInk() > 640 * 480 / 2, c.endScreen);
            if (c.endScreen) {
                EXPECT_FALSE(platform::keyAvailable());
            }
        }
        EXPECT_EQ(currentBattle, nullptr);
        EXPECT_EQ(currentCampaign, nullptr);
        EXPECT_GT(watch.passes, 0);
        EXPECT_EQ(watch.commanded, watch.passes);
    }
}

} // namespace scenario_entry_test
