// The sound set-up end to end: `tonecheck` run headless in a fresh game directory with a
// scripted session, checked by its exit status, its screens, the "sndsetup.dat" it writes and
// what it plays (MRK_AUDIO); then `mrk` started in the same directory, heard the same way.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "platform/machine.h"
#include "programs/tonecheck/sound_setup_dialog.h"
#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;

using RunResult = ProgramRun;

std::string setupFile(int id, const char* version, const char* name, const char* port, int dma, int irq,
                      int minRate, int maxRate, int stereo, int sampleSize, int rate, int quality) {
    char text[400];
    snprintf(text, sizeof text,
             "[SoundCard]\r\nID=%d\r\nVERSION=%s\r\nNAME=%s\r\nI/O=%s\r\nDMA=%d\r\nIRQ=%d\r\nMINRATE=%d\r\n"
             "MAXRATE=%d\r\nSTEREO=%d\r\nMIXER=0\r\nSAMPLESIZE=%d\r\nEXTRA=0,0,0,0,0,0,0,0\r\nRATE=%d\r\n"
             "QUALITY=%d\r\n",
             id, version, name, port, dma, irq, minRate, maxRate, stereo, sampleSize, rate, quality);
    return text;
}

const std::string NoCardFile = setupFile(0, "0.00", "No Sound", "0000", 0, 0, 0, 0, 0, 0, 21000, 1);
const std::string DetectedFile = setupFile(6, "4.05", "Sound Blaster 16", "0220", 1, 5, 4000, 44100, 1, 2, 21000, 1);

class TonecheckSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
        dir_ = freshRunDirectory("tonecheck_session");
        ASSERT_FALSE(dir_.empty());
        fs::remove(dir_ / "sndsetup.dat");
        // Where the panel is: measured with the game's own fonts.
        const fs::path previous = fs::current_path();
        fs::current_path(dir_);
        resetLanguageForTest();
        fontSet = new FontSet();
        layout_ = soundSetupLayout();
        delete fontSet;
        fontSet = nullptr;
        resetLanguageForTest();
        fs::current_path(previous);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    RunResult run(const char* program, const std::string& script, const std::string& environment = "",
                  const std::string& args = "") {
        return runHeadless(dir_, program, script, args, environment);
    }

    std::string shot(const char* name) { return readFile(dir_ / (std::string(name) + ".png")); }
    std::string setup() { return readFile(dir_ / "sndsetup.dat"); }

    // A click on a box of the panel.
    std::string click(Box b) const {
        return "click " + std::to_string(layout_.panel.x + b.x + b.w / 2) + " " +
               std::to_string(layout_.panel.y + b.y + b.h / 2) + "\n";
    }
    std::string clickOk() const { return click(layout_.okButton()); }
    Area panelArea() const { return Area{layout_.panel.x, layout_.panel.y, layout_.panel.w, layout_.panel.h}; }

    fs::path dir_;
    SoundSetupLayout layout_;
};

// Without a file or a card: card "None" named by text 284, rate 21000, high quality. OK writes
// it and ends without a sound; the game then starts silent.
TEST_F(TonecheckSession, WithoutAFileOrACardNothingIsFoundAndNothingPlays) {
    RunResult r = run("tonecheck", "wait 1500\nshot dialog\n" + clickOk() + "wait 1000\n", "MRK_AUDIO=setup.wav");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(setup(), NoCardFile);
    EXPECT_FALSE(shot("dialog").empty());
    EXPECT_EQ(hear(dir_ / "setup.wav").loudFrames, 0u);

    // The same dialog with a card found differs in the panel's values only.
    fs::remove(dir_ / "sndsetup.dat");
    fs::rename(dir_ / "dialog.png", dir_ / "none.png");
    run("tonecheck", "wait 1500\nshot dialog\n", DetectedCard);
    ScreenDifference d = compareScreens(shot("none"), shot("dialog"), panelArea());
    EXPECT_GT(d.inside, 0);
    EXPECT_EQ(d.elsewhere, 0);

    std::ofstream(dir_ / "sndsetup.dat", std::ios::binary) << NoCardFile;
    r = run("mrk", "wait 3000\nkey Esc\nwait 1000\nkey Enter\nwait 1000\n", "MRK_AUDIO=game.wav");
    EXPECT_EQ(r.status, 0) << r.errors;
    const Recording game = hear(dir_ / "game.wav");
    EXPECT_GT(game.frames, 0u);
    EXPECT_EQ(game.loudFrames, 0u);
}

// A card found: OK plays the test tune at the rate and asks whether it is heard; "Yes" writes
// the file again and ends. The game started there plays its menu music at that rate.
TEST_F(TonecheckSession, ACardFoundPlaysTheTuneAndYesWritesTheFileAgain) {
    RunResult r = run("tonecheck", "wait 1500\n" + clickOk() + "wait 2000\nshot question\nkey Enter\nwait 1000\n",
                      std::string(DetectedCard) + " MRK_AUDIO=setup.wav");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(setup(), DetectedFile);
    EXPECT_FALSE(shot("question").empty());
    // Written again once the question was answered.
    EXPECT_GT(fs::last_write_time(dir_ / "sndsetup.dat"), fs::last_write_time(dir_ / "question.png"));
    const Recording tune = hear(dir_ / "setup.wav");
    EXPECT_EQ(tune.rate, 21000u);
    EXPECT_GT(tune.loudFrames, 21000u / 2);

    r = run("mrk", "wait 3000\nkey Esc\nwait 1000\nkey Enter\nwait 1000\n", "MRK_AUDIO=game.wav");
    EXPECT_EQ(r.status, 0) << r.errors;
    const Recording game = hear(dir_ / "game.wav");
    EXPECT_EQ(game.rate, 21000u);
    EXPECT_GT(game.loudFrames, 21000u);
}

// "No" stops the sound and shows the dialog again, as it was. (Enter presses OK here, so the
// pointer stays where it was for the pictures.)
TEST_F(TonecheckSession, NoShowsTheDialogAgain) {
    RunResult r = run("tonecheck",
                      "wait 1500\nshot dialog\nkey Enter\nwait 2000\nshot question\nkey Esc\nwait 1500\n"
                      "shot again\nkey Enter\nwait 2000\nkey Enter\nwait 1000\n",
                      DetectedCard);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(setup(), DetectedFile);
    EXPECT_NE(shot("question"), shot("dialog"));
    ScreenDifference d = compareScreens(shot("dialog"), shot("again"), panelArea());
    EXPECT_EQ(d.inside, 0);
    EXPECT_EQ(d.elsewhere, 0);
}

// A damaged file: the dialog starts with what could be read, and what it writes is whole.
TEST_F(TonecheckSession, ADamagedFileStartsTheDialogWithWhatWasRead) {
    std::ofstream(dir_ / "sndsetup.dat", std::ios::binary)
        << "[SoundCard]\r\nID=0\r\nNAME=" << std::string(40, 'N') << "\r\nI/O=2g0\r\nIRQ=abc\r\nRATE=99999\r\n"
        << "EXTRA=1,2,,x\r\n\x01\x02\xff garbage without a key\r\nQUALITY";
    RunResult r = run("tonecheck", "wait 1500\nshot dialog\n" + clickOk() + "wait 1000\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string written = setup();
    EXPECT_NE(written.find("NAME=" + std::string(32, 'N') + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("I/O=0002\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("EXTRA=1,2,0,0,0,0,0,0\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("IRQ=0\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("RATE=34463\r\nQUALITY=0\r\n"), std::string::npos) << written;
    EXPECT_FALSE(shot("dialog").empty());
}

// The file cannot be replaced: a box says so and the program goes on to its end, which then
// is not a success.
TEST_F(TonecheckSession, ASetupThatCannotBeWrittenIsToldAndTheProgramGoesOn) {
    fs::create_directory(dir_ / "sndsetup.dat");
    RunResult r = run("tonecheck", "wait 1500\n" + clickOk() + "wait 1000\nshot cannot\nkey Enter\nwait 1000\n");
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(shot("cannot").empty());
    EXPECT_TRUE(fs::is_directory(dir_ / "sndsetup.dat"));

    // With a card, the tune is still tried on the card chosen; "Yes" cannot write it either.
    r = run("tonecheck",
            "wait 1500\n" + clickOk() + "wait 1000\nkey Enter\nwait 2000\nshot question\nkey Enter\nwait 1000\n"
            "key Enter\nwait 1000\n",
            std::string(DetectedCard) + " MRK_AUDIO=setup.wav");
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_NE(shot("question"), shot("cannot"));
    const Recording tune = hear(dir_ / "setup.wav");
    EXPECT_EQ(tune.rate, 21000u);
    EXPECT_GT(tune.loudFrames, 21000u / 2);
}

// A test tune that cannot be loaded (an absolute path is a name, not a switch): "Error opening
// music file" and the end, the file already written.
TEST_F(TonecheckSession, ATuneThatCannotBeLoadedEndsTheProgram) {
    for (const std::string& tune : {(dir_ / "install.dat").string(), std::string("dbdata\\\\nothere.amf")}) {
        fs::remove(dir_ / "sndsetup.dat");
        const bool missing = tune.find("nothere") != std::string::npos;
        // A missing file is asked for first; giving up is the same as a file that is no tune.
        RunResult r = run("tonecheck",
                          "wait 1500\n" + clickOk() + "wait 1500\n" + (missing ? "key Esc\nwait 1000\n" : "") +
                              "shot ooops\nkey Enter\nwait 1000\n",
                          DetectedCard, "-x '" + tune + "'");
        EXPECT_EQ(r.status, 1) << tune << r.errors;
        EXPECT_EQ(r.output, "") << tune;
        EXPECT_FALSE(shot("ooops").empty()) << tune;
        EXPECT_EQ(setup(), DetectedFile) << tune;
    }
}

} // namespace
