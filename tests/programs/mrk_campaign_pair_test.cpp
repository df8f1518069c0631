// Two game programs play a campaign linked by serial cable, modem or network (two `mrk`
// processes, headless on the real clock, on ports of this run): they meet, start a campaign
// together, and on the first night the Union sends its army out of Washington and the
// Confederacy its corps out of Manassas Junction to the same crossroads. The day brings them
// into contact, and the battle question comes up on both machines; the players answer it a
// few seconds apart (both fight, both resolve, or differently and then alike). A battle
// fought goes to the battle screen, where the first asks to resolve the rest and the second
// agrees, and both see the end screen. Both machines end the day with the same world hash
// (MRK_HASH) and the same map; then one leaves the campaign with the other's consent and
// quits. Or the battle is left with Exit, agreed: both are back at the main menu.
//
// Each link and pair of answers is a test of its own on ports of its own, so they run side by
// side; a few of them run unless MRK_CAMPAIGN_PAIR_ALL=1 asks for all twelve. In two of them the
// second machine runs the low-memory build (`mrk_4m`): the two builds' heaps differ, so every
// rule both machines play, the fought battle's included, must not depend on where memory lies.
// The suite fights the network's battle so, `mrk` with `mrk_4m`; two `mrk` fight it with the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/programs/campaign_pair_scripts.h"
#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;
using namespace campaign_pair;

enum class Answers { BothFight, BothResolve, Different, FightThenLeave };

struct PairCase {
    LinkKind link;
    Answers answers;
    bool inShortRun;              // run without MRK_CAMPAIGN_PAIR_ALL
    bool lowMemorySecond = false;  // the second machine runs `mrk_4m`
};

// The night ends at the first's clock, agreed by the second once both have given their orders.
const char* const EndOfNight[2] = {
    "await {other}/ordered.png\nclick 193 425\nwait 200\nshot endasked\nawait {other}/begun.png\n",
    "await {other}/endasked.png\nwait {R}\nkey Enter\nwait 200\nshot begun\n"};

// The battle fought on the battle screen: the first asks to resolve the rest automatically,
// the second agrees; both see the end screen (the pointers put in one place beforehand, as a
// move would close it) and leave it with a key.
const char* const FoughtBattle[2] = {
    "{BATTLE}\nwait 1000\nshot battle\nawait {other}/battle.png\n"
    "click 579 397\nwait {L}\nshot resolveasked\nmove 320 240\nwait 200\nkey Enter\n"
    "{END}\nwait 1000\nshot report\nawait {other}/report.png\nkey Enter\n",
    "{BATTLE}\nwait 1000\nshot battle\nawait {other}/resolveasked.png\n{BOX}\nshot peerasked\n"
    "move 320 240\nwait 200\nkey Enter\n"
    "{END}\nwait 1000\nshot report\nawait {other}/report.png\nkey Enter\n"};

// The battle left with Exit, asked by the first and agreed by the second: both are back at the
// main menu, and the first quits from there.
const char* const LeftBattle[2] = {
    "{BATTLE}\nwait 1000\nshot battle\nawait {other}/battle.png\n"
    "click 64 425\nwait {L}\nkey Enter\nwait 200\nshot exitasked\n"
    "{MENU}\nmove 300 200\nwait 300\nshot menuagain\nawait {other}/menuagain.png\n"
    "click 64 425\nwait {L}\nshot quitting\nkey Enter\nwait 500\n",
    "{BATTLE}\nwait 1000\nshot battle\nawait {other}/exitasked.png\n{BOX}\nshot exitagreed\nkey Enter\n"
    "{MENU}\nmove 300 200\nwait 300\nshot menuagain\n"
    "await {other}/quitting.png\n{BOX}\nshot lost\nkey Enter\nwait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 500\n"};

// The first answers, the second a few seconds later; each then waits for the other's answer.
std::string answer(int machine, const char* key, const std::string& name) {
    if (machine == 0) return std::string("key ") + key + "\nwait 200\nshot " + name + "\nawait {other}/" + name + ".png\n";
    return "await {other}/" + name + ".png\nwait " + std::to_string(AnswerGapMs) + "\nkey " + key + "\nwait 200\nshot " +
           name + "\n";
}

std::string afterTheDay(int machine) {
    if (machine == 0)
        return "{NIGHT}\nmove 600 200\nwait 200\nshot night2\n"
               "await {other}/night2.png\nclick 64 425\nwait {L}\nkey Enter\nwait 200\nshot leaving\n"  // back, agreed
               "await {other}/leaveasked.png\n{MENU}\nclick 64 425\nwait {L}\nshot quitting\nkey Enter\nwait 500\n";
    return "{NIGHT}\nmove 600 200\nwait 200\nshot night2\n"
           "await {other}/leaving.png\n{BOX}\nshot leaveasked\nkey Enter\n"  // leave the campaign
           "await {other}/quitting.png\n{BOX}\nshot lost\nkey Enter\n"
           "wait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 500\n";
}

std::string script(const PairCase& c, int machine) {
    const Connection link = connection(c.link);
    std::string s = link.script[machine] + CampaignStart[machine] + FullSizeAroundWashington +
                    (machine == link.unionMachine ? UnionOrders : ConfederateOrders) +
                    "move 600 200\nwait 200\nshot ordered\n" + EndOfNight[machine] + "{QUESTION}\nshot question\n";
    // Enter is the first button (fight it), Esc the second (resolve it).
    switch (c.answers) {
    case Answers::BothFight:
        s += answer(machine, "Enter", "answered") + FoughtBattle[machine];
        break;
    case Answers::FightThenLeave:
        return withWaits(s + answer(machine, "Enter", "answered") + LeftBattle[machine]);
    case Answers::BothResolve:
        s += answer(machine, "Esc", "answered") + "{REPORT}\nshot report\nkey Enter\n";
        break;
    case Answers::Different:
        s += answer(machine, machine == 0 ? "Enter" : "Esc", "answered") +
             "{BOX}\nshot differ\nkey Enter\nwait {L}\n" +  // the answers differ: asked again
             answer(machine, "Esc", "again") + "{REPORT}\nshot report\nkey Enter\n";
        break;
    }
    return withWaits(s + afterTheDay(machine));
}

std::string caseName(const PairCase& c) {
    static const char* const links[] = {"Cable", "Modem", "Network"};
    static const char* const answers[] = {"BothFight", "BothResolve", "Different", "FightThenLeave"};
    return std::string(links[int(c.link)]) + "_" + answers[int(c.answers)] + (c.lowMemorySecond ? "_LowMemory" : "");
}

void PrintTo(const PairCase& c, std::ostream* out) { *out << caseName(c); }

class MrkCampaignPair : public TwoPrograms, public testing::WithParamInterface<PairCase> {
protected:
    // Where a run that failed stopped: the script's last picture that the program took.
    std::string lastShot(int machine, const std::string& text) {
        std::string last = "none";
        for (size_t at = 0; (at = text.find("shot ", at)) != std::string::npos;) {
            const size_t end = text.find('\n', at);
            const std::string name = text.substr(at + 5, end - at - 5);
            if (shot(machine, name.c_str()).empty()) break;
            last = name;
            at = end;
        }
        return last;
    }
};

TEST_P(MrkCampaignPair, BothPlayPastTheFirstBattleQuestionInStep) {
    const PairCase& c = GetParam();
    const char* all = std::getenv("MRK_CAMPAIGN_PAIR_ALL");
    if (!c.inShortRun && !(all && std::string(all) == "1")) GTEST_SKIP() << "MRK_CAMPAIGN_PAIR_ALL=1 runs it";
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
        GTEST_SKIP() << "the data tree has no campaign yet";
    patience = std::chrono::seconds(240);
    if (c.lowMemorySecond) programs[1] = "mrk_4m";
    std::vector<std::string> settings[2];
    for (auto& s : settings) s = {"MRK_SCRIPT_LIMIT=3", "MRK_HASH=hash.txt"};
    if (c.link == LinkKind::Network) {
        const uint16_t port = freeports::udpRange(2);
        ASSERT_NE(port, 0);
        for (auto& s : settings)
            s.insert(s.end(), {"MRK_COM1=none", "MRK_COM2=none", "MRK_IPX=127.0.0.1:" + std::to_string(port) + ":2"});
    } else {
        const std::string endpoint = "127.0.0.1:" + std::to_string(freeports::tcp());
        const bool cable = c.link == LinkKind::Cable;
        for (int m = 0; m < 2; ++m)
            settings[m].insert(settings[m].end(),
                               {"MRK_COM1=" + (cable ? std::string(m == 0 ? "listen:" : "connect:") + endpoint : "none"),
                                "MRK_COM2=" + (cable ? std::string("none") : "modem:" + endpoint), "MRK_IPX=none"});
    }
    const std::string scripts[2] = {script(c, 0), script(c, 1)};
    int status[2];
    ASSERT_TRUE(play(scripts[0], scripts[1], settings[0], settings[1], status));

    const bool left = c.answers == Answers::FightThenLeave;
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(status[m], 0) << "the last picture taken: " << lastShot(m, scripts[m]) << "\n" << errors(m);
        // Every screen awaited came (an await that gives up says so).
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << errors(m);
        EXPECT_EQ(output(m), "");
        for (const char* name : {"night1", "ordered", "question"}) ASSERT_FALSE(shot(m, name).empty()) << name;
        // A battle fought shows the battle screen: its field where the map was.
        if (c.answers == Answers::BothFight || left) {
            EXPECT_GT(compareScreens(shot(m, "question"), shot(m, "battle"), Area{0, 0, 518, 372}).inside, 100000);
        }
        if (!left) {
            for (const char* name : {"report", "night2"}) ASSERT_FALSE(shot(m, name).empty()) << name;
        } else {
            // Both left the campaign from the battle for the main menu: no work file stays.
            ASSERT_FALSE(shot(m, "menuagain").empty());
            EXPECT_FALSE(fs::exists(dirs_[m] / "work" / "workfile.tmp"));
        }
    }
    const std::string withBattle[2] = {readFile(dirs_[0] / "hash.txt"), readFile(dirs_[1] / "hash.txt")};
    EXPECT_EQ(withBattle[0], withBattle[1]);
    const std::string hashes[2] = {campaignHashLines(withBattle[0]), campaignHashLines(withBattle[1])};
    if (left) {
        EXPECT_EQ(std::count(hashes[0].begin(), hashes[0].end(), '\n'), 1) << hashes[0];
        return;
    }
    // A fought battle ends on the same picture, commanders and result on both; only the
    // losses are told from each player's side.
    if (c.answers == Answers::BothFight) {
        EXPECT_EQ(compareScreens(shot(0, "report"), shot(1, "report"), Area{0, 0, 640, 350}).inside, 0);
    }
    // The question came up on both, over the same map; the next night both have the same
    // world, and the armies have moved.
    const Area MapAndStatus{0, 0, 518, 372};
    const Area Question{1, 372, 518, 107};
    EXPECT_EQ(compareScreens(shot(0, "question"), shot(1, "question"), MapAndStatus).inside, 0);
    EXPECT_GT(compareScreens(shot(0, "night1"), shot(0, "question"), Question).inside, 1000);
    EXPECT_EQ(compareScreens(shot(0, "night2"), shot(1, "night2"), MapAndStatus).inside, 0);
    EXPECT_GT(compareScreens(shot(0, "night1"), shot(0, "night2"), MapAndStatus).inside, 0);
    EXPECT_EQ(std::count(hashes[0].begin(), hashes[0].end(), '\n'), 2) << hashes[0];
}

INSTANTIATE_TEST_SUITE_P(Links, MrkCampaignPair,
                         testing::Values(PairCase{LinkKind::Cable, Answers::BothFight, true},
                                         PairCase{LinkKind::Cable, Answers::BothResolve, true},
                                         PairCase{LinkKind::Cable, Answers::Different, true},
                                         PairCase{LinkKind::Modem, Answers::BothFight, false},
                                         PairCase{LinkKind::Modem, Answers::BothResolve, false},
                                         PairCase{LinkKind::Modem, Answers::Different, true},
                                         PairCase{LinkKind::Network, Answers::BothFight, false},
                                         PairCase{LinkKind::Network, Answers::BothResolve, false},
                                         PairCase{LinkKind::Network, Answers::Different, false},
                                         PairCase{LinkKind::Cable, Answers::FightThenLeave, true},
                                         PairCase{LinkKind::Cable, Answers::BothFight, false, true},
                                         PairCase{LinkKind::Network, Answers::BothFight, true, true}),
                         [](const testing::TestParamInfo<PairCase>& info) { return caseName(info.param); });

} // namespace
