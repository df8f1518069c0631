// The low-memory build end to end: `mrk_4m` run headless like `mrk`, in fresh working
// directories on the built data tree: its Encyclopedia button ends it, greyed with two
// players; it quits as `mrk` does, shares saved games with it, and needs no encyclopedia file;
// a battle goes as in `mrk`, and on a machine short of memory it silences the music.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/exit_status.h"
#include "tests/programs/session_files.h"
#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

using LowRun = ProgramRun;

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
        return runHeadless(dir_, program, script, args, environment);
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
    // Its second day ends on a report (a fort shelled from the sea), which goes with a key.
    const std::string twoNights = "click 193 425\nwait 2500\nclick 193 425\nwait 2500\nkey Enter\nwait 1000\n";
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

bool battlesBuilt() {
    return dataTreeBuilt() && fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL") &&
           fs::exists(MRK_DATA_DIR "/art/screens/victoryu.lbm");
}

// The one-byte depth buffer stores depths in steps of 1024, so a click on the ground may pick
// another point than in `mrk`. Without one the battle must go exactly alike: orders by clicking
// a brigade of ours (two stand there: the crowd menu's first line), Hold chosen and confirmed at
// its present target; the camera turned by its button and by keys; later the rest resolved.
const std::string HoldABrigade = "move 415 208\nwait 300\nclick 415 208\nwait 300\nclick 400 199\nwait 300\n"
                                 "click 578 131\nwait 300\nclick 578 367\nwait 500\n";
const std::string NoOrder = "move 415 208\nwait 300\nclick 415 208\nwait 300\nclick 400 199\nwait 300\n"
                            "click 578 367\nwait 500\n";
const std::string WatchAndResolve = "shot ordered\nclick 578 437\nwait 1000\nmove 300 200\nwait 300\nshot east\n"
                                    "key Left\nwait 300\nkey Left\nwait 1000\nshot west\nwait 15000\nshot later\n"
                                    "click 579 397\nwait 500\nkey Enter\nwait 4000\nshot end\nkey F1\nwait 3000\n";
const Area BattleViewArea{16, 41, 486, 312};

TEST_F(LowMemorySession, ABattleWithoutGroundClicksGoesAlikeInBothBuildsAndOnlyItsViewDiffersALittle) {
    if (!battlesBuilt()) GTEST_SKIP() << "the data tree has no battles yet";
    const char* const looks[] = {"battle", "ordered", "east", "west", "later"};
    struct Played {
        std::string hashes;
        std::vector<std::string> shots;
        std::string end;
    };
    auto play = [&](const char* program, const std::string& orders) {
        dropShots();
        fs::remove(dir_ / "hash.txt");
        LowRun r = run(program, "wait 3000\n" + std::string(ChooseGettysburg) + orders + WatchAndResolve + QuitScript,
                       "-b", "MRK_HASH=hash.txt");
        EXPECT_EQ(r.status, ExitNormal) << program << r.errors;
        EXPECT_EQ(r.output, "") << program;
        Played p{readFile(dir_ / "hash.txt"), {}, readFile(dir_ / "end.png")};
        for (const char* look : looks) p.shots.push_back(readFile(dir_ / (std::string(look) + ".png")));
        return p;
    };
    const Played full = play("mrk", HoldABrigade), low = play("mrk_4m", HoldABrigade);
    // The battle step by step: hundreds of clock steps, the same in both.
    EXPECT_GT(std::count(full.hashes.begin(), full.hashes.end(), '\n'), 500);
    EXPECT_EQ(full.hashes.rfind("battle ", 0), 0u) << full.hashes.substr(0, 100);
    EXPECT_EQ(full.hashes, low.hashes);
    ASSERT_FALSE(full.end.empty());
    EXPECT_EQ(compareScreens(full.end, low.end, WholeScreen).inside, 0);
    // The order reached the battle: without it the battle goes otherwise.
    EXPECT_NE(play("mrk", NoOrder).hashes, full.hashes);

    // The pictures differ only inside the view, where surfaces lie within a step of each other.
    int differing = 0;
    for (size_t i = 0; i < std::size(looks); ++i) {
        SCOPED_TRACE(looks[i]);
        const ScreenDifference d = compareScreens(full.shots[i], low.shots[i], BattleViewArea);
        EXPECT_EQ(d.elsewhere, 0);
        differing += d.inside;
        std::printf("%s: %.2f %% of the view's pixels differ\n", looks[i],
                    100.0 * d.inside / (BattleViewArea.w * BattleViewArea.h));
    }
    const double share = 100.0 * differing / double(std::size(looks) * BattleViewArea.w * BattleViewArea.h);
    std::printf("all looks: %.2f %% of the view's pixels differ\n", share);
    EXPECT_LT(share, 2.0);
    // Yet some do: each build draws with its own depth buffer.
    EXPECT_GT(differing, 0);
}

// Under 2.5 MiB free the music pauses for as long as the battle stands and plays again on the
// menu after it; with the default figure it plays on. Nothing hashed hears the difference.
TEST_F(LowMemorySession, ShortOfMemoryTheBattlePausesTheMusicWhileItStands) {
    if (!battlesBuilt()) GTEST_SKIP() << "the data tree has no battles yet";
    // The battle opens at 4 s of the run's clock and is left at 19 s; the menu then plays to 28 s.
    const std::string script = "wait 3000\n" + std::string(ChooseGettysburg) + "wait 10000\nclick 64 425\nwait 1000\n" +
                               "key Enter\nwait 3000\nmove 300 200\nwait 3000\n" + QuitScript;
    const struct {
        const char* memory;
        bool paused;
    } cases[] = {{"MRK_FREE_MEMORY=2097152", true}, {"", false}};
    std::string hashes[2];
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(cases[c].memory);
        fs::remove(dir_ / "hash.txt");
        LowRun r = run("mrk_4m", script, "-b",
                       std::string(DetectedCard) + " MRK_AUDIO=game.wav MRK_HASH=hash.txt " + cases[c].memory);
        EXPECT_EQ(r.status, ExitNormal) << r.errors;
        const Recording music = hear(dir_ / "game.wav");
        EXPECT_GT(music.loudPercent(0, 3), 90);
        if (cases[c].paused)
            EXPECT_EQ(music.loudPercent(6, 17), 0);
        else
            EXPECT_GT(music.loudPercent(6, 17), 90);
        EXPECT_GT(music.loudPercent(21, 26), 90);
        hashes[c] = readFile(dir_ / "hash.txt");
    }
    EXPECT_FALSE(hashes[0].empty());
    EXPECT_EQ(hashes[0], hashes[1]);
}

// With two players the button is greyed and a click on it does nothing, on the menu and on the
// realism screen: both programs go on and quit normally.
class LowMemoryPair : public TwoPrograms {};

const Area EncyclopediaArea{129, 372, 129, 107};
const Area RealismClockArea{129, 372, 129, 107};

TEST_F(LowMemoryPair, WithTwoPlayersTheButtonIsGreyedAndAClickDoesNothing) {
    if (!dataTreeBuilt()) GTEST_SKIP() << "the data tree has no game art yet";
    programs[0] = programs[1] = "mrk_4m";
    const uint16_t port = freeports::udpRange(2);
    ASSERT_NE(port, 0);
    const std::vector<std::string> settings = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=none", "MRK_COM2=none",
                                               "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"};
    // On the menu, then on the battle's realism screen (the first asks for a battle and to go
    // back, the second agrees), each clicks the button; then each quits in turn. Each waits for
    // the other's picture, then for a pixel only the screen it must show has, so that what comes
    // over the network is there however slow the machine (a minute at the most each): the
    // second figure of "Two Players", the first's side (the Confederacy, given by the second),
    // the realism screen, a box in the middle of the screen.
    const std::string menu = "await pixel 593 96 96928e 60000\n", confederacy = "await pixel 570 185 182861 60000\n",
                      realism = "await pixel 75 69 b2a68a 60000\n", box = "await pixel 320 238 f7ebcf 60000\n";
    const std::string first =
        "wait 500\nshot start\n"
        "click 578 100\n" + box + "key N\nwait 200\nshot searching\n"
        "await {other}/menu.png\n" + confederacy + "move 190 420\nwait 300\nshot menu\n"
        "click 190 420\nwait 600\nshot clicked\n"
        "await {other}/clicked.png\nclick 578 424\nwait 300\nkey Enter\nwait 200\nshot proposed\n"
        "await {other}/asked.png\n" + realism + "move 450 420\nwait 300\nshot realism\n"
        "click 450 420\nwait 600\nshot realismclicked\n"
        "await {other}/realismclicked.png\nclick 64 425\nwait 300\nkey Enter\nwait 200\nshot proposedback\n"
        "await {other}/askedback.png\n" + menu + "shot back\n"
        "await {other}/back.png\nclick 64 425\nwait 300\nshot quitting\nkey Enter\n"
        "wait 500\n";
    const std::string second =
        "wait 500\nshot start\n"
        "await {other}/searching.png\nclick 578 100\n" + box + "key N\n" + menu +
        "move 190 420\nwait 300\nshot menu\n"
        "click 190 420\nwait 600\nshot clicked\n"
        "await {other}/proposed.png\n" + box + "shot asked\nkey Enter\n" + realism +
        "move 450 420\nwait 300\nshot realism\n"
        "click 450 420\nwait 600\nshot realismclicked\n"
        "await {other}/proposedback.png\n" + box + "shot askedback\nkey Enter\n" + menu + "shot back\n"
        "await {other}/quitting.png\n" + box + "shot lost\nkey Enter\n"
        "wait 300\nclick 64 425\nwait 300\nkey Enter\n"
        "wait 500\n";
    int status[2];
    ASSERT_TRUE(play(first, second, settings, settings, status));
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(status[m], ExitNormal) << m;
        EXPECT_EQ(output(m), "") << m;
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << m << errors(m);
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
