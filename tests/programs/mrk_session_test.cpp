// The game program end to end: `mrk` run headless in a fresh working directory (its own
// "qfn.ini") on the built data tree, with a scripted session, checked by what it prints,
// its exit status, the screens it shows and the settings it writes.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "shell/program/game_main.h"
#include "tests/programs/session_files.h"

namespace fs = std::filesystem;

namespace {

using namespace session;

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

using RunResult = ProgramRun;

class MrkSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshRunDirectory("mrk_session");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // `environment` adds to the settings below or overrides them; no display is there. The
    // script, the screenshots and what mrk prints are in the directory it is started in: its
    // game directory unless a test starts it elsewhere.
    RunResult run(const std::string& script, const std::string& args = "", const std::string& environment = "") {
        return runHeadless(startIn_.empty() ? dir_ : startIn_, "mrk", script, args, environment);
    }

    std::string shot(const char* name) {
        return readFile((startIn_.empty() ? dir_ : startIn_) / (std::string(name) + ".png"));
    }

    fs::path dir_;
    fs::path startIn_;  // empty: the game directory
};

// Main menu -> side -> new campaign -> realism preset -> start -> (campaign) -> quit.
TEST_F(MrkSession, ANewCampaignThroughTheRealismScreenThenQuit) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    RunResult r = run(
        "wait 3000\nshot menu\n"
        "click 578 210\nwait 1500\nshot side\n"    // the side button
        "click 578 317\nwait 1000\nshot ask\n"      // new campaign, asked
        "key Enter\nwait 3000\nshot realism\n"
        "click 578 260\nwait 1500\nshot preset\n"  // preset level 3
        "click 20 30\nwait 1000\n"                  // setting 0 up to 4
        "click 577 425\nwait 1000\nkey Enter\n"     // start, agreed
        "wait 2000\nshot campaign\n"                  // the night's orders
        "click 64 425\nwait 1000\nkey Enter\n"       // back, agreed
        "wait 3000\nshot back\n"
        "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");  // quit, agreed
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    for (const char* name : {"menu", "side", "ask", "realism", "preset", "campaign", "back"})
        EXPECT_FALSE(shot(name).empty()) << name;
    // The side button shows the other side; every setting shows its new level (not counting
    // where the pointer stands).
    EXPECT_GT(compareScreens(shot("menu"), shot("side"), SideButton, {pointerAt(578, 210)}).inside, 300);
    const std::vector<Area> pointers = {pointerAt(578, 317), pointerAt(578, 260)};
    EXPECT_GT(compareScreens(shot("realism"), shot("preset"), WholeScreen, pointers).inside, 3000);
    EXPECT_NE(shot("menu"), shot("realism"));
    std::string ini = readFile(dir_ / "qfn.ini");
    EXPECT_NE(ini.find("Realism=4,3,3,3,3,3,3,3,3"), std::string::npos) << ini;
}

// The realism screen shows the PC's clock. Headless, the clock is a fixed date that runs with
// virtual time: two runs of one script show the same picture byte for byte, and a run that
// comes to the screen a minute later differs in the clock only.
TEST_F(MrkSession, ThePcsClockShowsTheSameInEveryRun) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    auto realismShot = [&](int firstWaitMs) {
        RunResult r = run("wait " + std::to_string(firstWaitMs) +
                          "\nclick 578 210\nwait 1500\nclick 578 317\nwait 1000\n"  // side, new campaign
                          "key Enter\nwait 3000\nshot realism\n"
                          "click 64 425\nwait 1000\nkey Enter\nwait 3000\n"          // exit, agreed
                          "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");        // quit, agreed
        EXPECT_EQ(r.status, 0);
        std::string picture = shot("realism");
        fs::remove(dir_ / "realism.png");
        return picture;
    };
    std::string first = realismShot(3000), second = realismShot(3000), later = realismShot(63000);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
    ScreenDifference d = compareScreens(first, later, ClockFace);
    EXPECT_GT(d.inside, 0);
    EXPECT_EQ(d.elsewhere, 0);
}

TEST_F(MrkSession, LeavingTheRealismScreenStartsNothingButKeepsTheSettings) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    writeFile(dir_ / "qfn.ini", "Music=Off\nRealism=1,1,1,1,1,1,1,1,1\n");
    RunResult r = run(
        "wait 3000\n"
        "click 578 424\nwait 1000\nkey Enter\nwait 3000\n"  // new battle, agreed
        "click 578 334\nwait 1500\n"                       // preset level 4
        "click 64 425\nwait 1000\nkey Enter\n"              // exit, agreed
        "wait 3000\nshot menu\n"
        "key Esc\nwait 1000\nkey Enter\nwait 2000\n");     // abandon, agreed
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    std::string ini = readFile(dir_ / "qfn.ini");
    EXPECT_NE(ini.find("Realism=4,4,4,4,4,4,4,4,4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Music=Off"), std::string::npos) << ini;
}

TEST_F(MrkSession, ADirectBattleSkipsTheMenuAndTheRealismScreenOnce) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    RunResult r = run(
        "wait 3000\nshot direct\nkey Enter\n"  // the battle file requester: nothing chosen
        "wait 3000\nshot menu\n"
        "click 451 425\nwait 1000\nshot load\nkey Enter\n"  // load: its notice
        "wait 1000\nclick 64 425\nwait 1000\nkey Enter\nwait 2000\n",
        "x -c /Battle");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(shot("direct").empty());
    EXPECT_NE(shot("direct"), shot("menu"));
    EXPECT_NE(shot("load"), shot("menu"));
    // No realism screen ran: nothing was written.
    EXPECT_EQ(readFile(dir_ / "qfn.ini").find("Realism"), std::string::npos);
}

// A damaged battle file the player chose, from "-b" or the Battle button: a box says so and
// the game goes back to the main menu; it does not end.
TEST_F(MrkSession, ADamagedBattleFileIsSaidInABoxAndTheMenuComesBack) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL")) GTEST_SKIP() << "no battles yet";
    fs::create_directories(dir_ / "gamedata");
    fs::copy_file(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL", dir_ / "gamedata" / "A1TRUNC.BTL");
    fs::resize_file(dir_ / "gamedata" / "A1TRUNC.BTL", fs::file_size(dir_ / "gamedata" / "A1TRUNC.BTL") / 2);
    // The requester opens around the pointer; its first row is the damaged file.
    const std::string choose = "move 320 240\nwait 200\nclick 220 216\nwait 300\nclick 415 199\nwait 3000\nshot box\n"
                               "key Enter\nwait 2000\nmove 300 200\nwait 200\nshot menu\n";
    const struct {
        const char* entry;
        std::string toRequester;
        const char* args;
    } entries[] = {{"-b", "wait 3000\n", "-b"},
                   {"the Battle button", "wait 3000\nclick 578 424\nwait 1000\nkey Enter\nwait 3000\n"
                                         "click 577 425\nwait 1000\nmove 320 240\nwait 200\nkey Enter\nwait 3000\n", ""}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        RunResult r = run(e.toRequester + choose + "click 64 425\nwait 1000\nkey Enter\nwait 2000\n", e.args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, "");
        ASSERT_FALSE(shot("box").empty());
        ASSERT_FALSE(shot("menu").empty());
        EXPECT_GT(compareScreens(shot("box"), shot("menu"), WholeScreen).inside, 1000);
    }
}

// A script that ends with a wait has not run out before the wait is over: a battle whose script
// only waits after choosing it is fought all through the wait, its clock at 15 game seconds a
// second whether or not anything looks at the screen, and the limit counts from the wait's end.
TEST_F(MrkSession, AScriptEndingWithAWaitRunsToItsEndBeforeTheLimitCounts) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/FRANKLIN.BTL")) GTEST_SKIP() << "no battles yet";
    // Franklin, the requester's fifth row, opens at 16:00.
    RunResult r = run("wait 3000\nmove 300 200\nwait 200\nclick 220 279\nwait 300\nclick 415 199\nwait 4000\n", "-b",
                      "MRK_SCRIPT_LIMIT=1 MRK_HASH=hash.txt");
    EXPECT_EQ(r.status, 3) << r.errors;
    const std::string hashes = readFile(dir_ / "hash.txt");
    const size_t last = hashes.rfind("battle ", hashes.size() > 1 ? hashes.size() - 2 : 0);
    ASSERT_NE(last, std::string::npos) << hashes;
    unsigned day = 0, timeOfDay = 0;
    ASSERT_EQ(sscanf(hashes.c_str() + last, "battle %u %u", &day, &timeOfDay), 2);
    // About five seconds of the clock (the wait and the limit), at least a minute of the battle.
    EXPECT_GE(timeOfDay, 5766000u);
    EXPECT_LT(timeOfDay, 5772000u);
}

TEST_F(MrkSession, TheMusicAndSoundMenuKeepsItsSwitchesInTheSettingsFile) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    RunResult r = run(
        "wait 3000\nclick 322 425\nwait 1000\n"  // the Options button's menu
        "click 320 401\nwait 1000\nshot musicoff\n"
        "click 320 401\nwait 1000\n"
        "click 320 416\nwait 1000\nshot soundoff\n"
        "click 295 447\nwait 1000\n"              // done
        "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    // The two switches' marks, not the pointer.
    const std::vector<Area> pointers = {pointerAt(320, 401), pointerAt(320, 416)};
    EXPECT_GT(compareScreens(shot("musicoff"), shot("soundoff"), WholeScreen, pointers).inside, 1000);
    std::string ini = readFile(dir_ / "qfn.ini");
    EXPECT_NE(ini.find("Music=On"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Sound=Off"), std::string::npos) << ini;
}

// A run that cannot do what it was asked ends at once, says why, and has a status of its own:
// 4 for the input script (only a regular file is one: a directory, a device or a FIFO is none),
// 5 for the back-end, 7 for another setting it cannot use; 3 stays the script that ran out. Each
// line names the value, its bytes that are no printable text escaped.
TEST_F(MrkSession, ABadScriptOrBackEndEndsTheRunAtOnceWithItsOwnStatus) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string environment;
        std::string script;
        int status;
        std::string says;
    } cases[] = {
        {"MRK_BACKEND=sdl", "wait 100\n", 5, "MRK_BACKEND=sdl"},
        {"MRK_BACKEND=window", "wait 100\n", 5, "MRK_BACKEND=window"},
        {"MRK_SCRIPT=no_such_script.txt", "wait 100\n", 4, "no_such_script.txt"},
        {"", "wait 100\nclick 10\nshot never\n", 4, "line 2"},
        {"", "wait 100\nkey NoSuchKey\n", 4, "line 2"},
        {"MRK_SCRIPT_LIMIT=1", "wait 100\n", 3, "ran out"},
        {"MRK_SCRIPT=/dev/zero", "wait 100\n", 4, "/dev/zero: it is not a regular file"},
        {"", std::string(1048577, '#'), 4, "is larger than 1048576 bytes"},
        {"MRK_SCRIPT=.", "wait 100\n", 4, "is a directory"},
        {"MRK_SCRIPT_LIMIT=1s", "wait 100\n", 7, "MRK_SCRIPT_LIMIT=1s"},
        {"MRK_CLOCK=Real", "wait 100\n", 7, "MRK_CLOCK=Real"},
        {"MRK_FREE_MEMORY=-1", "wait 100\n", 7, "MRK_FREE_MEMORY=-1"},
        {"MRK_FREE_MEMORY=0x1FFFFFFFF", "wait 100\n", 7, "MRK_FREE_MEMORY"},
        {"MRK_IPX=127.0.0.1:70000", "wait 100\n", 7, "MRK_IPX=127.0.0.1:70000"},
        {"MRK_COM1=cabel", "wait 100\n", 7, "MRK_COM1=cabel"},
        {"MRK_COM2=modem:127.0.0.1:x", "wait 100\n", 7, "MRK_COM2"},
        {"MRK_COM1_IRQ=9", "wait 100\n", 7, "MRK_COM1_IRQ=9"},
        // A FIFO nobody writes to (or reads from) is refused, not waited on (a run it held would
        // end by the timeout, 124).
        {"MRK_SCRIPT=fifo timeout 20", "wait 100\n", 4, "mrk: cannot read the input script fifo: it is not a regular file"},
        {"", "wait 100\nkey \x1b]0;x\x07\n", 4, "line 2: unknown key: key \\x1b]0;x\\x07\n"},
        {"MRK_IPX=127.0.0.1:65530:64", "wait 100\n", 7, "MRK_IPX=127.0.0.1:65530:64"},   // would wrap to ports 0-57
        {"MRK_COM1=listen:x", "wait 100\n", 7, "MRK_COM1=listen:x"},
        {"MRK_COM2=modem:25502", "wait 100\n", 7, "MRK_COM2=modem:25502"},
        // A hash file that cannot be written is said as a recording is; the run goes on.
        {"MRK_SCRIPT_LIMIT=1 MRK_HASH=.", "wait 100\n", 3, "mrk: cannot write the hash file .: Is a directory"},
        {"MRK_SCRIPT_LIMIT=1 MRK_HASH=fifo", "wait 100\n", 3, "mrk: cannot write the hash file fifo: no program reads from it"},
        {"MRK_SCRIPT_LIMIT=1 MRK_AUDIO=fifo timeout 20", "wait 100\n", 3, "mrk: cannot write the audio recording fifo: no program reads from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " / " + c.script);
        RunResult r = run(c.script, "", c.environment);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(dir_ / "never.png"));
    }
}

// MRK_HASH is one stream for the run: a program that reads a FIFO to its end gets every line
// (opened to be checked at the start and again for each line, the FIFO gave such a reader its
// end at once and nothing after). A file that takes nothing (a full disk) is said once.
TEST_F(MrkSession, TheHashFileIsOneStreamForTheRunAndAWriteThatFailsIsSaidOnce) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    // The night's line, then the save's; then out through the main menu.
    const std::string nightAndSave = "wait 3000\nclick 451 425\nwait 1000\ntext \"camp1\"\nkey Enter\nwait 1000\n"
                                     "click 64 425\nwait 1000\nkey Enter\nwait 2000\nclick 64 425\nwait 1000\nkey Enter\nwait 2000\n";
    const fs::path fifo = dir_ / "hash.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A reader to the end, as `cat` is (stopped within a minute whatever happens).
    ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && (timeout 60 cat hash.fifo > got.txt &)").c_str()), 0);
    // The reader's open first (on a busy machine it came after the program's): held open here
    // till the run is over, so the reader's end comes after the program's lines.
    int held = -1;
    for (int i = 0; i < 1000 && held < 0; ++i) {
        held = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (held < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(held, 0) << "the reader never opened the FIFO";
    RunResult r = run(nightAndSave, "-c", "MRK_HASH=hash.fifo");
    close(held);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    // The reader is done once nobody reads the FIFO any more.
    for (int i = 0; i < 500; ++i) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0 && errno == ENXIO) break;
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string got = readFile(dir_ / "got.txt");
    EXPECT_EQ(got.find("night "), 0u) << got;
    EXPECT_NE(got.find("\nsaved "), std::string::npos) << got;

    r = run(nightAndSave, "-c", "MRK_HASH=/dev/full");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "mrk: cannot write the hash file /dev/full: No space left on device; its lines are lost\n");

    // A reader that goes after the first line: the save's line is said lost, and the game goes on
    // (the pipe's signal would end it).
    ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && (timeout 60 head -n 1 hash.fifo > first.txt; touch read) &").c_str()), 0);
    r = run("await read 20000\nclick 451 425\nwait 1000\ntext \"camp2\"\nkey Enter\nwait 500\n", "-c",
            "MRK_HASH=hash.fifo MRK_CLOCK=real MRK_SCRIPT_LIMIT=1");
    EXPECT_EQ(r.status, 3) << r.errors;  // the script ran out
    EXPECT_EQ(r.errors, "mrk: cannot write the hash file hash.fifo: Broken pipe; its lines are lost\n"
                        "mrk: the input script ran out and nothing happened for 1 s; stopping\n");
    EXPECT_EQ(readFile(dir_ / "first.txt").rfind("night ", 0), 0u);
}

TEST_F(MrkSession, AMissingGameLibraryEndsWithItsErrorAndAFailureStatus) {
    // A private install directory with every data file but "art\game".
    fs::path install = dir_ / "install";
    fs::copy(MRK_DATA_DIR, install, fs::copy_options::recursive);
    fs::remove(install / "art" / "game.SPR");
    fs::remove(dir_ / "install.dat");
    writeFile(dir_ / "install.dat", "PATH=" + install.string() + "\\\r\nLANGUAGE=ENG\r\n");
    RunResult r = run("wait 3000\nkey Esc\nwait 2000\n");  // Cancel in the missing-file box
    EXPECT_EQ(r.status, ExitFatalError);
    const std::string head = "\n\nError:\n\n";
    ASSERT_EQ(r.output.substr(0, head.size()), head) << r.output;
    EXPECT_NE(r.output.find("art\\game.SPR"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.back(), '\n');
    EXPECT_FALSE(fs::exists(dir_ / "qfn.ini"));
}

// Started outside any game directory, mrk finds the data tree beside its program, or the one
// MRK_DATA names; the script and screenshot paths stay where it was started.
TEST_F(MrkSession, StartedElsewhereItFindsItsDataTree) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    const std::string quit = "wait 3000\nshot menu\nclick 64 425\nwait 1000\nkey Enter\nwait 2000\n";
    for (const char* data : {"", "MRK_DATA=../game"}) {
        SCOPED_TRACE(data);
        fs::remove_all(dir_ / "elsewhere");
        fs::create_directories(dir_ / "elsewhere");
        startIn_ = dir_ / "elsewhere";
        fs::create_directories(dir_ / "game");
        fs::copy_file(dir_ / "install.dat", dir_ / "game" / "install.dat", fs::copy_options::overwrite_existing);
        RunResult r = run(quit, "", data);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_FALSE(shot("menu").empty());
    }
}

TEST_F(MrkSession, WithoutAnyDataTreeItSaysSoAndFails) {
    fs::create_directories(dir_ / "empty");
    RunResult r = run("wait 1000\n", "", "MRK_DATA='" + (dir_ / "empty").string() + "'");
    EXPECT_EQ(r.status, ExitNoGameData);
    EXPECT_EQ(r.output, "");
    EXPECT_NE(r.errors.find("no game data found"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find((dir_ / "empty").string()), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("MRK_DATA"), std::string::npos) << r.errors;
}

} // namespace

// The campaign in the theatre: the night's orders, the day's movement with its messages below
// the map, and the nights and days that follow.
class MrkCampaign : public MrkSession {
protected:
    static bool campaignDataBuilt() {
        return dataTreeBuilt() && fs::exists(MRK_DATA_DIR "/gamedata/start.cam") &&
               fs::exists(MRK_DATA_DIR "/art/maps/mapzoom.bm");
    }
    // Clicks on the clock end as many nights; each day goes by in well under the wait.
    static std::string nights(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "click 193 425\nwait 2500\n";
        return s;
    }
    static int pixelsOf(const std::string& png, Area area, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> p = screenPixels(png);
        int n = 0;
        for (int y = area.y; y < area.y + area.h && !p.empty(); ++y)
            for (int x = area.x; x < area.x + area.w; ++x) {
                size_t i = size_t(y * 640 + x) * 3;
                n += p[i] == r && p[i + 1] == g && p[i + 2] == b;
            }
        return n;
    }
};

const Area StatusBar{0, 0, 518, 22};
const Area BottomRow{0, 372, 518, 107};
const Area SidePanelButtons{518, 318, 122, 162};

TEST_F(MrkCampaign, ANewCampaignGoesFromTheNightsOrdersThroughTheDaysMovement) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    RunResult r = run("wait 3000\nmove 600 200\nwait 200\nshot orders\n"
                      "click 193 425\nwait 130\nshot moving\nwait 2500\n" +  // the day is under way
                          nights(3) +
                          "click 594 401\nwait 1500\nkey Enter\nwait 2500\n"  // the computer attacks: resolved
                          "move 600 200\nwait 200\nshot night\n"
                          "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"   // back, agreed
                          "click 64 425\nwait 1000\nkey Enter\nwait 2000\n",  // quit, agreed
                      "-c");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string orders = shot("orders"), moving = shot("moving"), night = shot("night");
    for (const std::string* s : {&orders, &moving, &night}) ASSERT_FALSE(s->empty());
    // The orders screen: the victory gauge in the sides' colours (as the display shows the
    // palette's 58 and 22), both parts wide.
    EXPECT_GT(pixelsOf(orders, StatusBar, 0x24, 0x41, 0x96), 1000);
    EXPECT_GT(pixelsOf(orders, StatusBar, 0xB2, 0x20, 0x20), 1000);
    // The movement screen writes its messages where the orders screen has its buttons, and
    // its clock stands in the side panel.
    EXPECT_GT(compareScreens(orders, moving, BottomRow, {pointerAt(193, 425)}).inside, 10000);
    EXPECT_GT(compareScreens(orders, moving, SidePanelButtons).inside, 5000);
    // Four days and a battle later it is night again: the orders screen with its buttons, the
    // armies moved.
    EXPECT_EQ(compareScreens(orders, night, SidePanelButtons).inside, 0);
    EXPECT_GT(compareScreens(orders, night, Area{0, 22, 486, 350}).inside, 0);
}

TEST_F(MrkCampaign, TheOrganisationScreenShowsTheWholeArmyAndGivesTheOrdersScreenBack) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    RunResult r = run("wait 3000\nmove 600 200\nwait 200\nshot orders\n"
                      "click 578 344\nwait 2000\nmove 630 470\nwait 300\nshot org\n"  // the organisation button
                      "move 320 80\nwait 300\nshot army\n"                          // over the army's icon
                      "click 575 425\nwait 2000\nmove 600 200\nwait 200\nshot back\n"  // done
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n",
                      "-c");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    const std::string orders = shot("orders"), org = shot("org"), army = shot("army"), back = shot("back");
    for (const std::string* s : {&orders, &org, &army, &back}) ASSERT_FALSE(s->empty());
    const Area Tree{5, 47, 630, 321}, Line{5, 5, 630, 38};
    // The tree of the real army over its own ground: most of the panel is the side's tile,
    // and its icons, lines and names differ from a plain tiling in many places.
    const std::vector<uint8_t> p = screenPixels(org);
    ASSERT_FALSE(p.empty());
    int drawn = 0;
    for (int y = Tree.y; y < Tree.y + Tree.h; ++y)
        for (int x = Tree.x; x < Tree.x + Tree.w - 32; ++x) {
            const size_t i = size_t(y * 640 + x) * 3, j = size_t(y * 640 + x + 32) * 3;
            drawn += p[i] != p[j] || p[i + 1] != p[j + 1] || p[i + 2] != p[j + 2];
        }
    EXPECT_GT(drawn, 3000);
    EXPECT_GT(compareScreens(orders, org, Tree, {pointerAt(600, 200)}).inside, 50000);
    // Over the army the line describes it.
    EXPECT_GT(compareScreens(org, army, Line).inside, 500);
    // Done gives the orders screen back as it was, its clock stopped meanwhile.
    EXPECT_EQ(compareScreens(orders, back, SidePanelButtons).inside, 0);
}

TEST_F(MrkCampaign, ACampaignSavedOnTheOrdersScreenLoadsFromTheMainMenuAsItWas) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    // The second day's report (a fort shelled from the sea) goes with a key.
    RunResult saved = run("wait 3000\n" + nights(2) + "key Enter\nwait 1000\n" +
                              "move 600 200\nwait 200\nshot before\n"
                              "click 451 425\nwait 1000\ntext \"camp1\"\nkey Enter\nwait 1000\n"  // save
                              "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                              "click 64 425\nwait 1000\nkey Enter\nwait 2000\n",
                          "-c");
    EXPECT_EQ(saved.status, 0);
    ASSERT_TRUE(fs::exists(dir_ / "CAMP1.sav"));
    RunResult loaded = run("wait 3000\nclick 451 425\nwait 1500\n"   // load
                           "click 340 366\nwait 300\nclick 546 346\nwait 3000\n"  // the file, OK
                           "move 600 200\nwait 200\nshot after\n"
                           "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                           "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(loaded.status, 0);
    const std::string before = shot("before"), after = shot("after");
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // The same map with the same armies, the same points; the clock has run on a little.
    EXPECT_EQ(compareScreens(before, after, ClockFace).elsewhere, 0);
}

namespace {

// Washington on the whole map, as the orders screen opens (a fifth of the map units, under the
// status bar).
constexpr int WashingtonX = 1924 / 5, WashingtonY = 22 + 485 / 5;
const Area SidePanelTop{518, 0, 122, 312};

} // namespace

TEST_F(MrkCampaign, TheUnionOrdersARegimentInWashingtonFromItsBuildPanel) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    const std::string washington = std::to_string(WashingtonX) + " " + std::to_string(WashingtonY);
    RunResult r = run("wait 3000\nmove 600 200\nwait 200\nshot plain\n"
                      "move " + washington + "\nwait 200\nshot pointed\n"
                      "click " + washington + "\nwait 300\nshot panel\n"
                      "click 548 268\nwait 300\nshot regiments\n"    // the infantry row
                      "click 579 26\nwait 500\nshot amount\nkey Enter\nwait 500\n"  // the first kind, one
                      "move 600 200\nwait 300\nshot ordered\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n",
                      "-c");
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"plain", "pointed", "panel", "regiments", "amount", "ordered"})
        ASSERT_FALSE(shot(name).empty()) << name;
    // Pointing at Washington shows its panel in the side panel; the click opens its build panel.
    EXPECT_GT(compareScreens(shot("plain"), shot("pointed"), SidePanelTop, {pointerAt(600, 200)}).inside, 3000);
    EXPECT_GT(compareScreens(shot("panel"), shot("regiments"), SidePanelTop, {pointerAt(548, 268)}).inside, 1000);
    // The amount question, then the order made through the link: the infantry row shows its
    // build's progress bar.
    EXPECT_GT(compareScreens(shot("regiments"), shot("amount"), Area{200, 200, 240, 80}).inside, 3000);
    EXPECT_GT(compareScreens(shot("panel"), shot("ordered"), Area{520, 255, 57, 27}).inside, 50);
}

namespace {

// The pane pixel of a map position in the detail view centred on Washington.
int detailX(int mapX) { return 243 + mapX - 1924; }
int detailY(int mapY) { return 22 + 165 + mapY - 485; }
std::string detailPoint(int mapX, int mapY) {
    return std::to_string(detailX(mapX)) + " " + std::to_string(detailY(mapY));
}

} // namespace

// In unit-orders mode: a fleet from Washington's water for Fort Monroe, chosen on the whole map,
// then, in the detail view around Washington, the army there by rail towards Harpers Ferry. The
// next night shows them under way.
TEST_F(MrkCampaign, TheUnionSendsAFleetToFortMonroeAndAnArmyByRailTowardsHarpersFerry) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    const std::string washington = std::to_string(WashingtonX) + " " + std::to_string(WashingtonY);
    const std::string monroe = std::to_string(2010 / 5) + " " + std::to_string(22 + 699 / 5);
    const std::string second = std::to_string(WashingtonX) + " " + std::to_string(WashingtonY + 7);
    RunResult r = run("wait 3000\nclick 579 397\nwait 300\n"                       // unit-orders mode
                      "move " + washington + "\nwait 200\nclick " + washington + "\nwait 500\nshot stack\n"
                      "click " + second + "\nwait 500\nshot fleetpanel\n"          // the water node
                      "click 579 39\nwait 200\nclick 579 39\nwait 200\nclick 579 117\nwait 200\nshot ships\n"
                      "move " + monroe + "\nwait 200\nshot target\nclick " + monroe + "\nwait 500\nshot fleet\n"
                      "click 579 452\nwait 200\nclick " + washington + "\nwait 500\n"  // the detail view
                      "move 243 187\nwait 300\nclick 243 187\nwait 500\nclick 243 178\nwait 500\nshot orderpanel\n"
                      "click 546 341\nwait 300\n"                                      // by rail
                      "move " + detailPoint(1857, 440) + "\nwait 300\nshot route\n"
                      "click " + detailPoint(1857, 440) + "\nwait 500\nshot ordered\n" +
                          nights(1) + "move 600 200\nwait 300\nshot nextnight\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n",
                      "-c");
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"stack", "fleetpanel", "ships", "target", "fleet", "orderpanel", "route", "ordered", "nextnight"})
        ASSERT_FALSE(shot(name).empty()) << name;
    const Area pane{0, 22, 486, 331};
    const Area atArmy = pointerAt(243, 178), atDestination = pointerAt(detailX(1857), detailY(440));
    // The stack's popup, the fleet panel with one frigate taken, the order panel, the route drawn
    // while the destination is chosen, and the next night's map with the fleet and army moved
    // (not counting where the pointer stands).
    EXPECT_GT(compareScreens(shot("stack"), shot("fleetpanel"), SidePanelTop).inside, 3000);
    EXPECT_GT(compareScreens(shot("fleetpanel"), shot("ships"), Area{518, 0, 122, 78}).inside, 20);
    EXPECT_GT(compareScreens(shot("fleet"), shot("orderpanel"), SidePanelTop).inside, 3000);
    EXPECT_GT(compareScreens(shot("orderpanel"), shot("route"), pane, {atArmy, atDestination}).inside, 20);
    EXPECT_GT(compareScreens(shot("ordered"), shot("nextnight"), pane, {atDestination}).inside, 100);
}

// As the Confederacy, from the main menu: a regiment ordered in Richmond, then the brigade at
// Fredericksburg by rail towards Manassas Junction, chosen in the detail view around Richmond;
// the next night shows the order made and the map moved on.
TEST_F(MrkCampaign, TheConfederacyOrdersARegimentInRichmondAndABrigadeByRailTowardsManassas) {
    if (!campaignDataBuilt()) GTEST_SKIP() << "the data tree has no campaign yet";
    const std::string richmond = std::to_string(1900 / 5) + " " + std::to_string(22 + 645 / 5);
    RunResult r = run("wait 3000\nclick 578 210\nwait 1500\nclick 578 317\nwait 1000\nkey Enter\nwait 3000\n"
                      "click 577 425\nwait 1000\nkey Enter\nwait 2000\n"                   // a new campaign
                      "move " + richmond + "\nwait 300\nclick " + richmond + "\nwait 300\nshot panel\n"
                      "click 548 268\nwait 300\nclick 579 26\nwait 500\nkey Enter\nwait 500\n"
                      "move 600 200\nwait 300\nshot ordered\nclick 579 340\nwait 300\n"   // the panel closed
                      "click 579 397\nwait 300\nclick 579 452\nwait 200\nclick " + richmond + "\nwait 500\n"
                      "move 246 88\nwait 300\nclick 246 88\nwait 500\nshot orderpanel\n"  // at Fredericksburg
                      "click 546 341\nwait 300\nmove 229 47\nwait 300\nshot route\n"
                      "click 229 47\nwait 500\nshot sent\n" +
                          nights(1) +  // the day's reports of the enemy's moves, read
                          "key Enter\nwait 2500\nkey Enter\nwait 2500\nkey Enter\nwait 2500\n"
                          "move 600 200\nwait 300\nshot nextnight\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                      "click 64 425\nwait 1000\nkey Enter\nwait 2000\n");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* name : {"panel", "ordered", "orderpanel", "route", "sent", "nextnight"})
        ASSERT_FALSE(shot(name).empty()) << name;
    const Area pane{0, 22, 486, 331};
    const Area aside = pointerAt(600, 200), atBrigade = pointerAt(246, 88), atManassas = pointerAt(229, 47);
    // Richmond's infantry row shows the new build's progress; the order panel opens on the
    // brigade, the route shows while Manassas Junction is pointed at, the panel closes on the
    // click, and the next night the map has moved on (not counting where the pointer stands).
    EXPECT_GT(compareScreens(shot("panel"), shot("ordered"), Area{520, 255, 57, 27}).inside, 50);
    EXPECT_GT(compareScreens(shot("ordered"), shot("orderpanel"), SidePanelTop, {aside}).inside, 3000);
    EXPECT_GT(compareScreens(shot("orderpanel"), shot("route"), pane, {atBrigade, atManassas}).inside, 20);
    EXPECT_GT(compareScreens(shot("route"), shot("sent"), SidePanelTop).inside, 3000);
    EXPECT_GT(compareScreens(shot("sent"), shot("nextnight"), pane, {atManassas}).inside, 100);
}
