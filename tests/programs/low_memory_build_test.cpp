// The low-memory build in-process: its installation, and its Encyclopedia button's exception
// going through the loop's handlers to `main` after the loop's clean-up, while an Error and
// anything else still end in the loop as in the full game.
#include "programs/mrk_4m/low_memory_build.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "battle/game/battle_game.h"
#include "campaign/army/army_services.h"
#include "campaign/game/battle_services.h"
#include "campaign/rules/combat_strength.h"
#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/sound/music_jukebox.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "programs/mrk/game_entries.h"
#include "shell/options/game_options.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"

namespace {

namespace fs = std::filesystem;

// The globals the installations set, put back after each test.
struct SavedEntries {
    decltype(encyclopediaEntry) encyclopedia = encyclopediaEntry;
    BattleServices battle = battleServices;
    OrderOfBattleServices orderOfBattle = orderOfBattleServices;
    BattleGroundServices ground = battleGroundServices;
    uint8_t depthBytes = battleDepthBytes;
    ~SavedEntries() {
        encyclopediaEntry = encyclopedia;
        battleServices = battle;
        orderOfBattleServices = orderOfBattle;
        battleGroundServices = ground;
        battleDepthBytes = depthBytes;
    }
};

int lowMemoryScreen() { return 0; }

TEST(LowMemoryBuild, InstallsEveryEntryWithTheSmallArenaTheOneByteDepthAndALeavingButton) {
    SavedEntries saved;
    GameScreens screens{lowMemoryScreen, lowMemoryScreen, lowMemoryScreen, nullptr, nullptr, nullptr};
    installGame(screens, lowMemoryBuild);
    EXPECT_EQ(emptyGameEntry(screens), nullptr);
    EXPECT_EQ(lowMemoryBuild.arenaSize, 151632u);
    EXPECT_EQ(battleDepthBytes, 1);
    ASSERT_NE(encyclopediaEntry, nullptr);
    EXPECT_THROW(encyclopediaEntry(), LeaveForEncyclopedia);
    // The full game installed after it has its own again.
    installGame(screens);
    EXPECT_EQ(battleDepthBytes, 2);
    EXPECT_EQ(fullGameBuild.arenaSize, 303264u);
    EXPECT_NE(encyclopediaEntry, nullptr);
    EXPECT_NE(encyclopediaEntry, leaveForEncyclopedia);
}

int lowMenuPasses = 0;
int lowMenuPressesEncyclopedia() {
    ++lowMenuPasses;
    leaveForEncyclopedia();
    return -1;
}
void lowCampaign() {}
void lowBattle() {}
void lowLoad() {}
int lowMenuStartsCampaign() { return 0; }
void lowCampaignFails() { throw Error::format("Broken %d", 9); }
void lowCampaignThrowsOther() { throw 7; }

// What a battle saw of the music while it stood and once it was gone, and the campaign's flag.
uint8_t lowPausedInBattle = 0, lowPausedAfterBattle = 0, lowCampaignMemoryFlag = 0;
int lowMenuChoosesBattle() {
    gameOptions->mode = 1;
    return 0;
}
void lowBattleHearsTheMusic() {
    {
        BattleGame battle(nullptr);
        lowPausedInBattle = gameOptions->jukebox->pauseCount();
    }
    lowPausedAfterBattle = gameOptions->jukebox->pauseCount();
    lowCampaignMemoryFlag = gameOptions->memory15;
    gameOptions->flags |= OptionQuit;
}

class LowMemoryLoop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(MRK_DATA_DIR "/art/game.SPR")) GTEST_SKIP() << "the data tree has no game art yet";
        std::string pattern = ::testing::TempDir() + "mrk_4m_loop_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = fs::current_path();
        fs::copy_file(MRK_DATA_DIR "/install.dat", dir_ / "install.dat");
        fs::current_path(dir_);
        platform::resetHeadless();
        resetLanguageForTest();
        lowMenuPasses = 0;
        out_ = std::tmpfile();
    }
    void TearDown() override {
        if (!out_) return;
        std::fclose(out_);
        graphicsSystem.shutDown();
        soundSystem.stop();
        resetLanguageForTest();
        platform::resetHeadless();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    int run(const GameScreens& screens) {
        const char* args[] = {"mrk_4m"};
        return runGameProgram(1, args, screens, LowMemoryWorkArenaSize, out_, leavingForEncyclopedia);
    }
    std::string printed() {
        std::string text;
        std::rewind(out_);
        for (int c; (c = std::fgetc(out_)) != EOF;) text += char(c);
        return text;
    }

    fs::path dir_;
    fs::path previous_;
    FILE* out_ = nullptr;
};

TEST_F(LowMemoryLoop, TheEncyclopediaLeavesThroughMainAfterTheCleanUpWithNothingPrinted) {
    GameScreens screens{lowMenuPressesEncyclopedia, lowMenuStartsCampaign, lowMenuStartsCampaign, lowCampaign, lowBattle,
                        lowLoad};
    EXPECT_THROW(run(screens), LeaveForEncyclopedia);
    EXPECT_EQ(lowMenuPasses, 1);
    EXPECT_EQ(printed(), "");
    // The loop's clean-up ran on the way: options and arena gone; the display is main's.
    EXPECT_EQ(gameOptions, nullptr);
    EXPECT_EQ(workArena, nullptr);
}

TEST_F(LowMemoryLoop, AnErrorOrAnythingElseStillEndsInTheLoopWithItsStatus) {
    const struct {
        void (*campaign)();
        int status;
        const char* text;
    } cases[] = {
        {lowCampaignFails, ExitFatalError, "\n\nError:\n\nBroken 9\n"},
        {lowCampaignThrowsOther, ExitUnknownError, "Unknown Error\n"},
    };
    for (const auto& c : cases) {
        std::fclose(out_);
        out_ = std::tmpfile();
        GameScreens screens{lowMenuStartsCampaign, lowMenuStartsCampaign, lowMenuStartsCampaign, c.campaign, lowBattle,
                            lowLoad};
        EXPECT_EQ(run(screens), c.status) << c.text;
        EXPECT_EQ(printed(), c.text);
        EXPECT_FALSE(graphicsSystem.started);
        EXPECT_EQ(workArena, nullptr);
    }
}

// The free memory the machine reports at start-up (MRK_FREE_MEMORY headless) decides whether a
// battle silences the music: under 2.5 MiB it is paused for the battle's life and resumed when
// the battle goes; a campaign keeps playing above 1.5 MiB.
TEST_F(LowMemoryLoop, AMachineStartedShortOfMemoryPausesTheMusicForEachBattlesLife) {
    const struct {
        uint32_t bytes;
        uint8_t paused;
    } cases[] = {{2097152, 1}, {2621439, 1}, {2621440, 0}, {16u << 20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        platform::setLargestFreeBlock(c.bytes);
        lowPausedInBattle = lowPausedAfterBattle = lowCampaignMemoryFlag = 9;
        GameScreens screens{lowMenuChoosesBattle, lowMenuStartsCampaign, lowMenuStartsCampaign,
                            lowCampaign,          lowBattleHearsTheMusic, lowLoad};
        EXPECT_EQ(run(screens), ExitNormal);
        // As the program's end does after a normal quit.
        graphicsSystem.shutDown();
        soundSystem.stop();
        EXPECT_EQ(lowPausedInBattle, c.paused);
        EXPECT_EQ(lowPausedAfterBattle, 0);
        EXPECT_EQ(lowCampaignMemoryFlag, 1);
    }
}

} // namespace
