// The animation player end to end: `reelview` run headless from a directory of its own, with
// a fresh game directory (its data from the built tree) named in MRK_DATA, checked by its
// screenshots, what it prints and its exit status.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/exit_status.h"
#include "framework/files/byte_order.h"
#include "tests/programs/reelview_fixtures.h"
#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;

const char Usage[] = "\nUsage: reelview [-1] filename\n  -1 : loop play until key press\n\n";
constexpr int Frames = 5;   // at 100 ms each

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

using ReelviewRun = ProgramRun;

class ReelviewSession : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = freshRunDirectory("reelview");
        ASSERT_FALSE(tree_.empty());
        start_ = tree_ / "start";
        fs::create_directories(start_);
        writeBytes(start_ / "anim" / "rifle1.fli", reel::animation(320, 200, Frames, 100));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(tree_, ignored);
    }

    ReelviewRun run(const std::string& args, const std::string& script = "") {
        return runHeadless(start_, "reelview", script, args, "MRK_DATA='" + tree_.string() + "'");
    }

    std::vector<uint8_t> shot(const char* name) {
        return screenPixels(readFile(start_ / (std::string(name) + ".png")), reel::ScreenWidth, reel::ScreenHeight);
    }
    static std::vector<uint8_t> frame(int n) {
        return reel::screenRgb(reel::frames(320, 200, Frames)[size_t(n - 1)], 320, 200);
    }

    fs::path tree_, start_;
};

// Frame k is up from k x 100 ms on (plus at most one retrace); the pass ends once frame 5 is.
TEST_F(ReelviewSession, PlaysOnePassAndEndsAfterFramesTimesDelay) {
    ReelviewRun r = run("anim/rifle1.fli", "wait 150\nshot one\nwait 100\nshot two\nwait 200\nshot four\n"
                                         "wait 40\nshot still\nwait 50\nshot gone\n");
    EXPECT_EQ(r.status, ExitNormal) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(shot("one") == frame(1));
    EXPECT_TRUE(shot("two") == frame(2));
    EXPECT_TRUE(shot("four") == frame(4));
    EXPECT_TRUE(fs::exists(start_ / "still.png"));   // at 490 ms: still playing
    EXPECT_FALSE(fs::exists(start_ / "gone.png"));   // at 540 ms: ended
    EXPECT_FALSE(fs::exists(tree_ / "qfn.bug"));
}

TEST_F(ReelviewSession, LoopsUntilAKeyWithEitherSwitch) {
    for (const char* loop : {"-1", "/1"}) {
        SCOPED_TRACE(loop);
        ReelviewRun r = run(std::string(loop) + " anim/rifle1.fli",
                          "wait 550\nshot last\nwait 100\nshot again\nwait 100\nshot next\nwait 1000\nkey Space\n"
                          "wait 300\nshot gone\n");
        EXPECT_EQ(r.status, ExitNormal) << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_TRUE(shot("last") == frame(Frames));
        EXPECT_TRUE(shot("again") == frame(1));   // the ring frame brings the first back
        EXPECT_TRUE(shot("next") == frame(2));
        EXPECT_FALSE(fs::exists(start_ / "gone.png"));
        for (const char* name : {"last", "again", "next"}) fs::remove(start_ / (std::string(name) + ".png"));
    }
}

// Where the name is looked for, and what a name that leads nowhere or a file that is not a
// FLIC gives, with and without the loop: never a run that goes on without end.
TEST_F(ReelviewSession, NamesAndBadFiles) {
    std::vector<uint8_t> good = reel::animation(320, 200, Frames, 100);
    size_t third = 128;
    for (int f = 0; f < 2; ++f) third += bytes::le32(good.data() + third);
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(third) + 100);
    std::vector<uint8_t> garbledFrame = good;
    garbledFrame[third + 5] ^= 0x5A;
    std::vector<uint8_t> garbledHeader = good;
    garbledHeader[5] = 0x12;   // magic 0x1212
    writeBytes(start_ / "cut.flc", cut);
    writeBytes(start_ / "frame.flc", garbledFrame);
    writeBytes(start_ / "header.flc", garbledHeader);
    writeBytes(start_ / "empty.flc", {});
    writeBytes(tree_ / "anim" / "intree.fli", good);
    writeBytes(start_ / "Clips" / "Mixed.FLI", good);
    writeBytes(start_ / "big.flc", reel::animation(640, 480, 2, 100));
    const std::string absolute = (start_ / "anim" / "rifle1.fli").string();
    struct Case {
        std::string args;
        int status;
        std::string output;
    } cases[] = {
        {absolute, ExitNormal, ""},   // a Linux path is a name, not a switch
        {"-1 " + absolute + " music", ExitNormal, ""},
        {"anim/intree.fli", ExitNormal, ""},   // not where it started: the game directory's
        {"clips\\\\mixed.fli", ExitNormal, ""},   // DOS names, in any case
        {"missing.flc", ExitFatalError, "Error in FLIC file missing.flc\n"},
        {"-1 missing.flc", ExitFatalError, "Error in FLIC file missing.flc\n"},
        {"empty.flc", ExitFatalError, "Error in FLIC file empty.flc\n"},
        {"header.flc", ExitFatalError, "Error in FLIC file header.flc\n"},
        {"cut.flc", ExitFatalError, "Error in FLIC file cut.flc\n"},
        {"-1 cut.flc", ExitFatalError, "Error in FLIC file cut.flc\n"},
        {"frame.flc", ExitFatalError, "Error in FLIC file frame.flc\n"},
        {"-1 frame.flc music", ExitFatalError, "Error in FLIC file frame.flc\n"},
        {"big.flc", ExitFatalError, "Error:Flic file is tooo big to display in this mode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ReelviewRun r = run(c.args, "wait 1000\nkey Space\n");
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(r.output, c.output);
    }
    // Only the Error is reported, in the game directory.
    std::string report = readFile(tree_ / "qfn.bug");
    EXPECT_NE(report.find("Flic file is tooo big to display in this mode"), std::string::npos);
    EXPECT_EQ(report.find("General Error Report"), report.rfind("General Error Report")) << report;
    EXPECT_FALSE(fs::exists(start_ / "qfn.bug"));
}

// What the player says on stderr begins with its own name and names the file: an animation
// that cannot be read (a FIFO nobody writes to is refused, never waited on; one that is read but
// is no FLIC has only the player's message) and the headless run's own refusals. A run a FIFO held would end by the timeout (124).
TEST_F(ReelviewSession, ItsLinesOnStderrNameItAndTheFile) {
    ASSERT_EQ(mkfifo((start_ / "fifo.flc").c_str(), 0644), 0);
    writeBytes(start_ / "empty.flc", {});
    const std::string data = "MRK_DATA='" + tree_.string() + "' ";
    const struct {
        std::string args, environment;
        int status;
        std::string output, errors;
    } cases[] = {
        {"missing.flc", "", ExitFatalError, "Error in FLIC file missing.flc\n",
         "reelview: cannot read missing.flc: No such file or directory\n"},
        {"fifo.flc", "timeout 20", ExitFatalError, "Error in FLIC file fifo.flc\n",
         "reelview: cannot read fifo.flc: it is not a regular file\n"},
        {"anim", "", ExitFatalError, "Error in FLIC file anim\n", "reelview: cannot read anim: it is a directory\n"},
        {"empty.flc", "", ExitFatalError, "Error in FLIC file empty.flc\n", ""},   // read, but no FLIC
        {"anim/rifle1.fli", "MRK_SCRIPT=fifo.flc timeout 20", 4, "",
         "reelview: cannot read the input script " + fs::canonical(start_).string() + "/fifo.flc: it is not a regular file\n"},
        {"anim/rifle1.fli", "MRK_CLOCK=Real", 7, "", "reelview: MRK_CLOCK=Real: expected real or virtual\n"},
        {"anim/rifle1.fli", "MRK_BACKEND=none", 5, "", "reelview: MRK_BACKEND=none: no such back-end (headless or sdl)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " / " + c.environment);
        ReelviewRun r = runHeadless(start_, "reelview", "wait 100\n", c.args, data + c.environment);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.errors, c.errors);
    }
}

TEST_F(ReelviewSession, AnythingElseOnTheCommandLineGetsTheUsage) {
    for (const char* args : {"", "-1", "/1", "-2", "/2", "-", "-x anim/rifle1.fli", "anim/rifle1.fli -2",
                             "anim/rifle1.fli music more"}) {
        SCOPED_TRACE(args);
        ReelviewRun r = run(args);
        EXPECT_EQ(r.status, ExitFatalError);
        EXPECT_EQ(r.output, Usage);
        EXPECT_EQ(r.errors, "");
    }
}

// Without a game directory the animation still plays, in silence.
TEST_F(ReelviewSession, PlaysWithoutAGameDirectory) {
    fs::path alone = tree_ / "alone";
    fs::create_directories(alone);
    fs::copy_file(start_ / "anim" / "rifle1.fli", alone / "clip.flc");
    std::ofstream(alone / "script.txt") << "wait 150\nshot one\n";
    // The built program finds the built tree beside it: a copy elsewhere finds none.
    fs::create_directories(tree_ / "bin");
    fs::copy_file(MRK_BIN_DIR "/reelview", tree_ / "bin" / "reelview");
    std::string command = "cd '" + alone.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u MRK_DATA " +
              "MRK_BACKEND=headless MRK_SCRIPT=script.txt MRK_SCRIPT_LIMIT=30 '" + (tree_ / "bin" / "reelview").string() +
              "' clip.flc > out.txt 2>&1 < /dev/null";
    int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ExitNormal) << readFile(alone / "out.txt");
    EXPECT_EQ(readFile(alone / "out.txt"), "");
    EXPECT_TRUE(screenPixels(readFile(alone / "one.png"), 320, 200) == frame(1));
}

} // namespace
