// The low-memory build end to end: `mrk_4m` run headless like `mrk`, in fresh working
// directories on the built data tree: its Encyclopedia button ends it, greyed with two
// players; it quits as `mrk` does, shares saved games with it, and needs no encyclopedia file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/exit_status.h"
#include "tests/programs/session_files.h"
#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

struct LowRun {
    int status = -1;
    std::string output;
    std::string errors;
};

class LowMemorySession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshRunDirectory("mrk_4m_session");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    LowRun run(const char* program, const std::string& script, const std::string& args = "",
               const std::string& environment = "") {
        std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
        const std::string command = "cd '" + dir_.string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY MRK_BACKEND=headless MRK_SCRIPT=script.txt "
                                    "MRK_SHOTS=. MRK_SCRIPT_LIMIT=30 MRK_COM1=none MRK_COM2=none MRK_IPX=none " +
                                    environment + " '" MRK_BIN_DIR "/" + program + "' " + args +
                                    " > stdout.txt 2> stderr.txt";
        LowRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.output = readFile(dir_ / "stdout.txt");
        r.errors = readFile(dir_ / "stderr.txt");
        return r;
    }
    bool shotTaken(const char* name) const { return fs::exists(dir_ / (std::string(name) + ".png")); }
    void dropShots() {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().extension() == ".png") fs::remove(entry.path());
    }

    fs::path dir_;
};

const char* const QuitScript = "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";

// The Encyclopedia button of the main menu and of both realism screens: the program ends at
// once, status 1, nothing printed; the next line of the script never runs.
TEST_F(LowMemorySession, TheEncyclopediaButtonEndsTheProgramAtOnceFromTheMenuAndBothRealismScreens) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    const struct {
        const char* where;
        std::string toScreen;
        int x, y;
    } cases[] = {
        {"main menu", "", 190, 420},
        {"campaign realism", "click 578 317\nwait 1000\nkey Enter\nwait 3000\n", 450, 420},
        {"battle realism", "click 578 424\nwait 1000\nkey Enter\nwait 3000\n", 450, 420},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        dropShots();
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        LowRun r = run("mrk_4m", "wait 3000\n" + c.toScreen + "move " + at + "\nwait 300\nshot there\nclick " + at +
                                     "\nwait 3000\nshot after\n" + QuitScript);
        EXPECT_EQ(r.status, ExitLeftForEncyclopedia);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, "");
        EXPECT_TRUE(shotTaken("there"));
        EXPECT_FALSE(shotTaken("after"));
    }
    // Quitting from the menu ends with 0.
    LowRun quit = run("mrk_4m", std::string("wait 3000\n") + QuitScript);
    EXPECT_EQ(quit.status, ExitNormal);
    EXPECT_EQ(quit.output, "");
}

// A data tree without the encyclopedia's index, pages, pictures, portraits, icons and
// animations: the low-memory build plays a campaign's first night there and quits.
TEST_F(LowMemorySession, RunsOnADataTreeWithoutAnyEncyclopediaFile) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam")) GTEST_SKIP() << "no campaign data yet";
    const fs::path tree = dir_ / "tree";
    fs::copy(MRK_DATA_DIR, tree, fs::copy_options::recursive);
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(tree / "dbdata")) {
        const std::string name = entry.path().filename().string(), ext = entry.path().extension().string();
        if ((ext == ".ENG" && name != "language.ENG") || ext == ".LBM" || name == "icons_1.spr" ||
            name == "biosprs.SPR" || name == "testtabl.txt")
            removed += int(fs::remove(entry.path()));
    }
    removed += int(fs::remove_all(tree / "anim"));
    EXPECT_GT(removed, 20);
    fs::remove(dir_ / "install.dat");
    std::ofstream(dir_ / "install.dat", std::ios::binary) << "PATH=" + tree.string() + "\\\r\nLANGUAGE=ENG\r\n";
    LowRun r = run("mrk_4m", "wait 3000\nclick 193 425\nwait 2500\nshot night\n" + std::string(QuitScript) + QuitScript,
                   "-c");
    EXPECT_EQ(r.status, ExitNormal) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(shotTaken("night"));
}

// A campaign saved by one build loads in the other with the same world: the campaign's hash at
// each night that follows is the same whichever build loaded it.
TEST_F(LowMemorySession, ACampaignSavedByOneBuildLoadsInTheOtherWithTheSameWorld) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam")) GTEST_SKIP() << "no campaign data yet";
    const std::string twoNights = "click 193 425\nwait 2500\nclick 193 425\nwait 2500\n";
    const std::string save = "click 451 425\nwait 1000\ntext \"camp1\"\nkey Enter\nwait 1000\n";
    const std::string resolvedDay = "click 193 425\nwait 2500\nclick 594 401\nwait 1500\nkey Enter\nwait 2500\n";
    const std::string load = "wait 3000\nclick 451 425\nwait 1500\nclick 340 366\nwait 300\nclick 546 346\nwait 3000\n";
    auto hashesAfterLoading = [&](const char* program) {
        fs::remove(dir_ / "hash.txt");
        // A night ended and the day's battle resolved: the nights hashed are the loaded one and the next.
        LowRun r = run(program, load + resolvedDay + QuitScript + QuitScript, "", "MRK_HASH=hash.txt");
        EXPECT_EQ(r.status, ExitNormal) << program << r.output;
        return readFile(dir_ / "hash.txt");
    };
    for (const char* saver : {"mrk", "mrk_4m"}) {
        SCOPED_TRACE(std::string("saved by ") + saver);
        fs::remove(dir_ / "CAMP1.sav");
        fs::remove(dir_ / "saved.txt");
        LowRun saved = run(saver, "wait 3000\n" + twoNights + save + QuitScript + QuitScript, "-c", "MRK_HASH=saved.txt");
        EXPECT_EQ(saved.status, ExitNormal) << saved.output;
        ASSERT_TRUE(fs::exists(dir_ / "CAMP1.sav"));
        const std::string full = hashesAfterLoading("mrk"), low = hashesAfterLoading("mrk_4m");
        EXPECT_GE(std::count(full.begin(), full.end(), '\n'), 2) << full;
        EXPECT_EQ(full, low);
        // The loaded night begins with the world as it was saved.
        const std::string savedHashes = readFile(dir_ / "saved.txt");
        const size_t savedLine = savedHashes.rfind("saved ");
        ASSERT_NE(savedLine, std::string::npos) << savedHashes;
        EXPECT_EQ("night " + savedHashes.substr(savedLine + 6), full.substr(0, full.find('\n') + 1));
    }
}

// With two players the button is greyed and a click on it does nothing, on the menu and on the
// realism screen: both programs go on and quit normally.
class LowMemoryPair : public TwoPrograms {};

const Area EncyclopediaArea{129, 372, 129, 107};
const Area RealismClockArea{129, 372, 129, 107};

TEST_F(LowMemoryPair, WithTwoPlayersTheButtonIsGreyedAndAClickDoesNothing) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    program = "mrk_4m";
    const uint16_t port = freeports::udpRange(2);
    ASSERT_NE(port, 0);
    const std::vector<std::string> settings = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none",
                                               "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"};
    // On the menu, then on the battle's realism screen (the first asks for a battle and to go
    // back, the second agrees), each clicks the button; then each quits in turn.
    const char* const first =
        "wait 500\nshot start\n"
        "click 578 100\nwait 300\nkey N\nwait 200\nshot searching\n"
        "await {other}/menu.png\nmove 190 420\nwait 300\nshot menu\n"
        "click 190 420\nwait 600\nshot clicked\n"
        "await {other}/clicked.png\nclick 578 424\nwait 300\nkey Enter\nwait 200\nshot proposed\n"
        "await {other}/asked.png\nwait 600\nmove 450 420\nwait 300\nshot realism\n"
        "click 450 420\nwait 600\nshot realismclicked\n"
        "await {other}/realismclicked.png\nclick 64 425\nwait 300\nkey Enter\nwait 200\nshot proposedback\n"
        "await {other}/askedback.png\nwait 600\nshot back\n"
        "await {other}/back.png\nclick 64 425\nwait 300\nshot quitting\nkey Enter\n"
        "wait 500\n";
    const char* const second =
        "wait 500\nshot start\n"
        "await {other}/searching.png\nclick 578 100\nwait 300\nkey N\nwait 600\n"
        "move 190 420\nwait 300\nshot menu\n"
        "click 190 420\nwait 600\nshot clicked\n"
        "await {other}/proposed.png\nwait 400\nshot asked\nkey Enter\n"
        "wait 600\nmove 450 420\nwait 300\nshot realism\n"
        "click 450 420\nwait 600\nshot realismclicked\n"
        "await {other}/proposedback.png\nwait 400\nshot askedback\nkey Enter\n"
        "wait 600\nshot back\n"
        "await {other}/quitting.png\nwait 600\nshot lost\nkey Enter\n"
        "wait 300\nclick 64 425\nwait 300\nkey Enter\n"
        "wait 500\n";
    start(0, first, settings);
    ASSERT_TRUE(awaitShot(0, "start"));
    start(1, second, settings);
    int status[2];
    finish(status);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], ExitNormal) << m;
        EXPECT_EQ(output(m), "") << m;
        for (const char* name : {"start", "menu", "clicked"}) ASSERT_FALSE(shot(m, name).empty()) << m << name;
        // Greyed once linked; the click changed nothing on the screen.
        EXPECT_GT(compareScreens(shot(m, "start"), shot(m, "menu"), EncyclopediaArea, {pointerAt(190, 420)}).inside,
                  1000)
            << m;
        const ScreenDifference d = compareScreens(shot(m, "menu"), shot(m, "clicked"), WholeScreen);
        EXPECT_EQ(d.inside, 0) << m;
        // On the realism screen too (its clock may move meanwhile), and both went back.
        ASSERT_FALSE(shot(m, "realismclicked").empty()) << m;
        ASSERT_FALSE(shot(m, "back").empty()) << m;
        EXPECT_GT(compareScreens(shot(m, "menu"), shot(m, "realism"), WholeScreen).inside, 10000) << m;
        EXPECT_EQ(compareScreens(shot(m, "realism"), shot(m, "realismclicked"), RealismClockArea).elsewhere, 0) << m;
    }
}

} // namespace
