// The top-level loop in-process, with stand-ins for the screens: which screens run in which
// order, and what each way out (quit, an aborted campaign, Escape, an Error, anything else)
// cleans up and prints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "shell/program/game_exceptions.h"
#include "shell/program/game_main.h"
#include "shell/options/game_options.h"
#include "shell/link/null_link.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> events;
int menuPasses = 0;

// Notes whether the display was still up when the peer was told.
class RecordingLink : public NullLink {
public:
    // Records each HangUp along with whether the display was still started, so a test can check
    // that the peer is told before the display goes down.
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override {
        if (type == HangUp) events.push_back(graphicsSystem.started ? "hang-up, display up" : "hang-up, display down");
        return NullLink::transmit(type, payload, length, ackRequest, sequence);
    }
};

void note(const std::string& what) {
    events.push_back(what + " mode " + std::to_string(gameOptions->mode));
}

// The menu's first pass puts in the recording link and starts a campaign; the next quits.
int menuThenQuit() {
    // The first pass deletes the link gameOptions holds and puts in the recording one. It then
    // sets mode 0 and returns 0, which leads to the campaign realism screen. The second pass sets
    // OptionQuit and returns -1.
    note("menu");
    if (menuPasses++ == 0) {
        delete gameOptions->link;
        gameOptions->link = new RecordingLink;
        gameOptions->mode = 0;
        return 0;
    }
    gameOptions->flags |= OptionQuit;
    return -1;
}
int campaignRealism() {
    note("campaign realism");
    return 0;
}
int battleRealism() {
    note("battle realism");
    return -2;
}
void campaignAborted() {
    note("campaign");
    throw CampaignAborted();
}
void campaignFails() {
    note("campaign");
    throw Error::format("Broken %d", 7);
}
// Throws an int, which is none of the program's own types, so the run takes its catch-all path.
void campaignThrowsOther() { throw 42; }
void battle() { note("battle"); }
void load() { note("load"); }
// Throws AbandonGame from the menu, the path that Escape takes.
int menuAbandons() { throw AbandonGame(); }

class GameLoop : public ::testing::Test {
protected:
    // Each test runs in a fresh temporary directory, made current, holding a copy of install.dat.
    // TearDown returns to the previous directory and removes this one.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "mrk_loop_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = fs::current_path();
        fs::copy_file(MRK_DATA_DIR "/install.dat", dir_ / "install.dat");
        fs::current_path(dir_);
        platform::resetHeadless();
        resetLanguageForTest();
        events.clear();
        menuPasses = 0;
        // The program prints into this temporary file, and run reads it back.
        out_ = std::tmpfile();
    }
    // Shuts down the display and the sound here, because some runs end with the display still
    // started (the aborted campaign test expects it up).
    void TearDown() override {
        std::fclose(out_);
        graphicsSystem.shutDown();
        soundSystem.stop();
        resetLanguageForTest();
        platform::resetHeadless();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // What the program printed; its status is kept in status_.
    std::string run(const GameScreens& screens, std::vector<const char*> args = {}) {
        // Puts the program name in front as argv[0]. After every way out, gameOptions and
        // workArena must be null again.
        args.insert(args.begin(), "mrk");
        status_ = runGameProgram(int(args.size()), args.data(), screens, WorkArenaSize, out_);
        EXPECT_EQ(gameOptions, nullptr);
        EXPECT_EQ(workArena, nullptr);
        std::string text;
        // Reads the file from the start. In the Escape test the first run prints nothing, so the
        // second run's text is only its own.
        std::rewind(out_);
        for (int c; (c = std::fgetc(out_)) != EOF;) text += char(c);
        return text;
    }

    fs::path dir_;
    fs::path previous_;
    FILE* out_ = nullptr;
    int status_ = -1;
};

// Trace: the menu's first pass leads to the campaign realism screen and then the campaign, which
// throws CampaignAborted. Control returns to the menu, whose second pass quits. The hang-up goes
// out while the display is still up, and nothing is printed.
TEST_F(GameLoop, AnAbortedCampaignReturnsToTheMenuWithoutAMessage) {
    if (!fs::exists(MRK_DATA_DIR "/art/game.SPR")) GTEST_SKIP() << "the data tree has no game art yet";
    GameScreens screens{menuThenQuit, campaignRealism, battleRealism, campaignAborted, battle, load};
    EXPECT_EQ(run(screens), "");
    EXPECT_EQ(status_, ExitNormal);
    EXPECT_EQ(events, (std::vector<std::string>{"menu mode 0", "campaign realism mode 0", "campaign mode 0",
                                                "menu mode 0", "hang-up, display up"}));
    // The display stays up until the program's own end.
    EXPECT_TRUE(graphicsSystem.started);
}

// With /c -B, the first pass runs the battle in mode 1 and shows neither the menu nor the battle
// realism screen. The menu then starts in mode 1, sets it to 0, and the run goes on as in the
// aborted campaign test.
TEST_F(GameLoop, ADirectBattleSkipsTheMenuAndTheRealismScreenInTheFirstPassOnly) {
    if (!fs::exists(MRK_DATA_DIR "/art/game.SPR")) GTEST_SKIP() << "the data tree has no game art yet";
    GameScreens screens{menuThenQuit, campaignRealism, battleRealism, campaignAborted, battle, load};
    EXPECT_EQ(run(screens, {"/c", "-B"}), "");
    EXPECT_EQ(status_, ExitNormal);
    EXPECT_EQ(events, (std::vector<std::string>{"battle mode 1", "menu mode 1", "campaign realism mode 0",
                                                "campaign mode 0", "menu mode 0", "hang-up, display up"}));
}

// The Error's text is printed after blank lines and an "Error:" line, and the status is
// ExitFatalError. The last hang-up comes while the display is up, and the display is down by the
// end.
TEST_F(GameLoop, AnErrorInAGameCleansUpBeforeTheDisplayGoesDownIsPrintedAndFailsTheRun) {
    if (!fs::exists(MRK_DATA_DIR "/art/game.SPR")) GTEST_SKIP() << "the data tree has no game art yet";
    GameScreens screens{menuThenQuit, campaignRealism, battleRealism, campaignFails, battle, load};
    EXPECT_EQ(run(screens), "\n\nError:\n\nBroken 7\n");
    EXPECT_EQ(status_, ExitFatalError);
    EXPECT_EQ(events.back(), "hang-up, display up");
    EXPECT_FALSE(graphicsSystem.started);
}

// The two runs share the temporary directory, the output file and the events list. Only the
// printed text and the status are compared for the second run.
TEST_F(GameLoop, EscapeEndsSilentlyAndAnythingElseIsAnUnknownError) {
    if (!fs::exists(MRK_DATA_DIR "/art/game.SPR")) GTEST_SKIP() << "the data tree has no game art yet";
    GameScreens abandon{menuAbandons, campaignRealism, battleRealism, campaignAborted, battle, load};
    EXPECT_EQ(run(abandon), "");
    EXPECT_EQ(status_, ExitNormal);
    EXPECT_FALSE(graphicsSystem.started);
    GameScreens other{menuThenQuit, campaignRealism, battleRealism, campaignThrowsOther, battle, load};
    EXPECT_EQ(run(other), "Unknown Error\n");
    EXPECT_EQ(status_, ExitUnknownError);
}

} // namespace
