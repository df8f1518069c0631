// The stand-alone battle end to end: the game program run headless on the built data tree, from
// "-b" or the main menu's Battle button through the battle realism screen to the choice of a
// battle file, Gettysburg on the battle screen against the computer, an order given, the rest
// resolved, the end screen, and back to the main menu. The program is the tests' parameter, so
// that the low-memory build can play the same scripts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/programs/session_files.h"
#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace battle_session {

using namespace session;
namespace fs = std::filesystem;

using BattleRun = ProgramRun;

// The parameter: the program that plays, "mrk" or its low-memory build.
class BattleSession : public ::testing::TestWithParam<const char*> {
protected:

    void SetUp() override {
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL") ||
            !fs::exists(MRK_DATA_DIR "/art/screens/victoryu.lbm"))
            GTEST_SKIP() << "the data tree has no battles yet";
        dir_ = freshRunDirectory("mrk_battle");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ignored);
        if (HasFailure()) std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }

    BattleRun run(const std::string& script, const std::string& args = "") {
        return runHeadless(dir_, GetParam(), script, args);
    }
    std::string shot(const std::string& name) const { return readFile(dir_ / (name + ".png")); }
    void dropShots() {
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().extension() == ".png") fs::remove(entry.path());
    }

    fs::path dir_;
};

// The main menu's new battle, agreed, and the realism screen's start, agreed with the pointer
// where the program starts it, in the middle: the requester opens around it.
const char* const FromTheMenu = "wait 3000\nmove 300 200\nwait 200\nshot menu\n"
                                "click 578 424\nwait 1000\nkey Enter\nwait 3000\n"
                                "click 577 425\nwait 1000\nmove 320 240\nwait 200\nkey Enter\nwait 3000\n";
// A click on a brigade of ours (two stand there: the first of the crowd's menu), march, and a
// click on the ground before it.
const char* const MarchABrigade = "move 415 208\nwait 300\nclick 415 208\nwait 300\nclick 400 199\nwait 300\n"
                                  "shot ordermenu\nclick 578 26\nwait 200\nmove 415 290\nwait 200\n"
                                  "click 415 290\nwait 500\nshot ordered\n";
// The side panel's Resolve, agreed; the end screen closed by an extended key.
const char* const ResolveTheRest = "click 579 397\nwait 500\nshot ask\nkey Enter\nwait 4000\nshot end\n"
                                   "key F1\nwait 3000\nmove 300 200\nwait 200\nshot back\n";
const char* const Quit = "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";

const Area RequesterList{180, 210, 166, 112};
const Area SidePanel{518, 0, 122, 372};
const Area BattleView{16, 40, 484, 300};
// The question opens by the pointer on the Resolve button.
const Area QuestionBox{282, 374, 350, 44};
// The end screen of a Union victory: the commanders lettered over the sky, the report over the
// dark ground.
const Area UnionCommanders{286, 4, 350, 108};
const Area UnionReport{0, 350, 640, 130};

int luminance(const std::vector<uint8_t>& p, int x, int y) {
    const size_t i = size_t(y * 640 + x) * 3;
    return (p[i] * 3 + p[i + 1] * 6 + p[i + 2]) / 10;
}

// Pixels of the area darker than `below` or, with below 0, brighter than -below.
int inkIn(const std::string& png, Area a, int below) {
    const std::vector<uint8_t> p = screenPixels(png);
    int n = 0;
    for (int y = a.y; y < a.y + a.h && !p.empty(); ++y)
        for (int x = a.x; x < a.x + a.w; ++x) n += below > 0 ? luminance(p, x, y) < below : luminance(p, x, y) > -below;
    return n;
}

TEST_P(BattleSession, GettysburgIsFoughtFromBothEntriesToTheEndScreenAndBackToTheMenu) {
    std::string ends[2], battles[2];
    const struct {
        const char* entry;
        std::string toRequester;
        const char* args;
    } entries[] = {{"-b", "wait 3000\n", "-b"}, {"the Battle button", FromTheMenu, ""}};
    for (int e = 0; e < 2; ++e) {
        SCOPED_TRACE(entries[e].entry);
        dropShots();
        BattleRun r = run(entries[e].toRequester + ChooseGettysburg + MarchABrigade + ResolveTheRest + Quit, entries[e].args);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, "");
        for (const char* name : {"requester", "scrolled", "battle", "ordermenu", "ordered", "ask", "end", "back"})
            ASSERT_FALSE(shot(name).empty()) << name;
        // More files than the list's seven lines.
        EXPECT_GT(compareScreens(shot("requester"), shot("scrolled"), RequesterList).inside, 500);
        // The battle screen in place of the requester; the order menu over the side panel, gone
        // with the order; the question in a box.
        EXPECT_GT(compareScreens(shot("scrolled"), shot("battle"), BattleView).inside, 100000);
        EXPECT_GT(compareScreens(shot("battle"), shot("ordermenu"), SidePanel, {pointerAt(400, 199)}).inside, 10000);
        EXPECT_GT(compareScreens(shot("ordermenu"), shot("ordered"), SidePanel).inside, 10000);
        EXPECT_GT(compareScreens(shot("ordered"), shot("ask"), QuestionBox, {pointerAt(579, 397)}).inside, 3000);
        // The Union's picture: the commanders in dark letters over the sky, the result and the
        // losses in light ones over the ground; then the main menu again.
        EXPECT_GT(inkIn(shot("end"), UnionCommanders, 60), 300);
        EXPECT_GT(inkIn(shot("end"), UnionReport, -200), 300);
        EXPECT_GT(compareScreens(shot("end"), shot("back"), WholeScreen).inside, 200000);
        ends[e] = shot("end");
        battles[e] = shot("battle");
        if (e == 1) {
            EXPECT_EQ(compareScreens(shot("menu"), shot("back"), WholeScreen).inside, 0);
        }
    }
    // Either way the same battle, the same end.
    EXPECT_EQ(compareScreens(battles[0], battles[1], WholeScreen).inside, 0);
    EXPECT_EQ(compareScreens(ends[0], ends[1], WholeScreen).inside, 0);
}

// Leaving the battle with the players' consent goes straight back to the main menu, and the
// next battle opens as the first did; a cancelled choice of file starts nothing.
TEST_P(BattleSession, ExitShowsNoEndScreenTheNextBattleOpensAndCancelStartsNone) {
    const std::string leave = "click 64 425\nwait 1000\nkey Enter\nwait 3000\nmove 300 200\nwait 200\n";
    std::string again = ChooseGettysburg;
    again.replace(again.find("shot battle"), 11, "shot again");
    BattleRun r = run(std::string(FromTheMenu) + ChooseGettysburg + leave + "shot left\n" + FromTheMenu + again + leave +
                      "shot leftagain\n" + FromTheMenu + "key Esc\nwait 2000\nmove 300 200\nwait 200\nshot cancelled\n" +
                      Quit);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    for (const char* name : {"menu", "battle", "left", "again", "leftagain", "cancelled"})
        ASSERT_FALSE(shot(name).empty()) << name;
    for (const char* name : {"left", "leftagain", "cancelled"})
        EXPECT_EQ(compareScreens(shot("menu"), shot(name), WholeScreen).inside, 0) << name;
    EXPECT_GT(compareScreens(shot("menu"), shot("again"), BattleView).inside, 100000);
}

INSTANTIATE_TEST_SUITE_P(Programs, BattleSession, testing::Values("mrk", "mrk_4m"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Two programs linked by cable on loopback: the master proposes a battle, both agree to its
// realism, the master chooses Gettysburg, both open it; the master asks to resolve the rest and
// the other agrees; both show the same end screen and leave it together for the main menu.
class BattlePair : public TwoPrograms {
protected:
    void SetUp() override {
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/GETTYSBG.BTL") ||
            !fs::exists(MRK_DATA_DIR "/art/screens/victoryu.lbm"))
            GTEST_SKIP() << "the data tree has no battles yet";
        TwoPrograms::SetUp();
    }

    // Each waits for the other's pictures and for a pixel only the screen awaited shows, so that
    // a loaded machine is only slower. {L}: what the program's own click brings up.
    static std::string withWaits(std::string s) {
        const std::pair<std::string, std::string> waits[] = {
            {"{L}", "1200"},
            {"{MENU}", "await pixel 593 96 96928e 60000"},
            {"{REALISM}", "await pixel 75 69 b2a68a 60000"},
            {"{REQUESTER}", "await pixel 190 200 d7cbae 60000"},
            {"{BATTLE}", "await pixel 530 340 14100c 60000"},
            {"{BOX}", "await pixel 320 238 f7ebcf 60000"},
            {"{END}", "await pixel 10 10 cbdff7 60000"}};
        for (const auto& [mark, wait] : waits)
            for (size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, mark.size(), wait);
        return s;
    }
};

TEST_F(BattlePair, TheMastersBattleEndsOnTheSameEndScreenOnBoth) {
    patience = std::chrono::seconds(180);
    const std::string master =
        "wait 500\nshot start\n"
        "click 578 100\nwait {L}\nkey Enter\nwait {L}\nshot form\n"
        "await {other}/form.png\nclick 256 294\nwait {L}\nshot calling\n"
        "await {other}/menu.png\n{MENU}\nmove 300 200\nwait 300\nshot menu\n"
        "click 578 424\nwait {L}\nkey Enter\nwait 200\nshot proposed\n"
        "await {other}/asked.png\n{REALISM}\nclick 577 425\nwait {L}\nmove 320 240\nwait 200\nkey Enter\n"
        "wait 200\nshot startasked\n"
        "await {other}/startagreed.png\n{REQUESTER}\nwait 300\nshot requester\n"
        "click 355 315\nwait {L}\nclick 220 294\nwait {L}\nclick 415 199\n"
        "{BATTLE}\nwait 300\nshot battle\n"
        "await {other}/battle.png\nclick 579 397\nwait {L}\nkey Enter\nmove 300 200\nwait 200\nshot resolveasked\n"
        "{END}\nwait 1000\nshot end\n"
        "await {other}/end.png\nkey F1\n{MENU}\nwait 300\nshot back\n"
        "await {other}/back.png\nclick 64 425\nwait {L}\nshot quitting\nkey Enter\nwait 500\n";
    const std::string other =
        "wait 500\nshot start\n"
        "click 578 100\nwait {L}\nkey Enter\nwait {L}\nshot form\n"
        "await {other}/calling.png\nclick 256 294\n{MENU}\nmove 300 200\nwait 300\nshot menu\n"
        "await {other}/proposed.png\n{BOX}\nshot asked\nkey Enter\n"
        "await {other}/startasked.png\n{BOX}\nshot startagreed\nkey Enter\n"
        "{BATTLE}\nwait 300\nshot battle\n"
        "await {other}/resolveasked.png\n{BOX}\nshot resolveagreed\nkey Enter\nmove 300 200\n"
        "{END}\nwait 1000\nshot end\n"
        "await {other}/end.png\nkey F1\n{MENU}\nwait 300\nshot back\n"
        "await {other}/quitting.png\n{BOX}\nshot lost\nkey Enter\n"
        "wait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 500\n";
    const std::string endpoint = "127.0.0.1:" + std::to_string(freeports::tcp());
    std::vector<std::string> settings[2];
    for (int m = 0; m < 2; ++m)
        settings[m] = {"MRK_SCRIPT_LIMIT=3", "MRK_COM1=" + std::string(m == 0 ? "listen:" : "connect:") + endpoint,
                       "MRK_COM2=none", "MRK_IPX=none"};
    int status[2];
    ASSERT_TRUE(play(withWaits(master), withWaits(other), settings[0], settings[1], status));
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(status[m], 0) << errors(m);
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << errors(m);
        EXPECT_EQ(output(m), "");
        for (const char* name : {"battle", "end", "back"}) ASSERT_FALSE(shot(m, name).empty()) << name;
    }
    EXPECT_FALSE(shot(0, "requester").empty());
    EXPECT_FALSE(shot(1, "resolveagreed").empty());
    // Pixel for pixel the same but for the losses, which each player is told as his own ("We
    // lost ...") and the enemy's: the same figures the other way round.
    const Area LossesLines{0, 408, 640, 30};
    const ScreenDifference ends = compareScreens(shot(0, "end"), shot(1, "end"), LossesLines);
    EXPECT_EQ(ends.elsewhere, 0);
    EXPECT_GT(ends.inside, 0);
}

} // namespace battle_session
