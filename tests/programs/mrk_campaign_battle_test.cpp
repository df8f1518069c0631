// A campaign battle fought end to end: `mrk -c` headless on the built data tree, the theatre's
// nights ended at once and the days' reports left to go by themselves, up to the first battle
// the war offers, on whatever day it comes. The war's opening offers none: on its third day the
// Confederacy's army comes upon the Union's guns at Fort Pickens, guns that cannot take the
// field, so it is resolved at once. The player chooses to fight the first one offered: the field
// is prepared and fought, the end screen shows the outcome until a key, the campaign is read back
// from the work file, and the next night follows; fought again in another heap, and by the
// low-memory build, it goes alike; resolved instead, the world after it is another. The script
// waits for what the screens show, never for a day, so a change of the computer's rules that
// moves the battle to another day or place leaves it as it is. The linked game's battles, fought
// and left, are in the campaign pair's test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/programs/session_files.h"

namespace fought_session {

using namespace session;

struct FoughtRun {
    int status = -1;
    std::string output;
    std::string errors;
    std::string hashes;  // the MRK_HASH campaign lines
    std::string all;     // and with the battle's lines
};

// The pixels that only one screen shows: the battle question's second button, the end screen's
// sky above the commanders (in all three pictures), the orders screen's lower bar (which a report
// covers).
const char* const AwaitQuestion = "await pixel 600 401 d3c7aa 36000000\n";
const char* const AwaitEndScreen = "await pixel 320 2 d3d3cb 600000\n";
const char* const AwaitNight = "await pixel 200 460 f7ebcf 600000\n";
// A night ended on its clock once the orders screen is up, after the day's reports have gone by
// themselves (unanswered, each goes after a minute). The pixel awaited is one that the orders
// screen (a line of its cities button) and the battle question (the lower edge of its first
// button) show alike, and neither a report nor the day's map: once the question is up, the
// nights left of these go by on it, their clicks falling on its text, and it is answered well
// within its minute (0.3 s a night, 30 s at most). Should the war bring its first battle later
// still, its nights end at 07:00 by themselves (slowly) while the question is awaited.
const char* const EndTheNight = "await pixel 558 392 5d4d38 3600000\nclick 193 425\nwait 300\n";
constexpr int NightsEnded = 100;
std::string toTheQuestion() {
    std::string s;
    for (int night = 0; night < NightsEnded; ++night) s += EndTheNight;
    return s + AwaitQuestion;
}
const char* const BackAndQuit = "click 64 425\nwait 1000\nkey Enter\nwait 2000\nclick 64 425\nwait 1000\nkey Enter\nwait 2000\n";

class MrkCampaignBattle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
            GTEST_SKIP() << "the data tree has no campaign yet";
        dir_ = freshRunDirectory("mrk_fought");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ignored);
        if (HasFailure()) std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }

    // A run in a directory of its own (named), answering the war's first battle question.
    FoughtRun run(const std::string& name, const std::string& answer, const char* program = "mrk",
                  const std::string& environment = "") {
        const fs::path dir = dir_ / name;
        fs::create_directories(dir);
        for (const char* file : {"install.dat", "sndsetup.dat"})
            if (fs::exists(dir_ / file)) fs::copy_file(dir_ / file, dir / file);
        const std::string script = toTheQuestion() + "wait 500\nshot question\n" + answer + AwaitNight +
                                   "move 600 200\nwait 200\nshot night\n" + BackAndQuit;
        const ProgramRun played = runHeadless(dir, program, script, "-c", "MRK_HASH=hash.txt " + environment);
        FoughtRun r;
        r.status = played.status;
        r.output = played.output;
        r.errors = played.errors;
        r.all = readFile(dir / "hash.txt");
        r.hashes = campaignHashLines(r.all);
        return r;
    }
    std::string shot(const std::string& run, const char* name) {
        return readFile(dir_ / run / (std::string(name) + ".png"));
    }

    fs::path dir_;
};

// Enter is the question's first button: fight it. (The question takes keys only once it has
// flushed those typed before it: the script waits a moment.)
// On the battle screen the clock is set to its fastest (seven clicks on it) while the battle
// runs its course.
const std::string Fight = std::string("key Enter\nawait pixel 600 397 14100c 60000\nwait 500\n") +
                          "click 193 425\nwait 100\nclick 193 425\nwait 100\nclick 193 425\nwait 100\n"
                          "click 193 425\nwait 100\nclick 193 425\nwait 100\nclick 193 425\nwait 100\n"
                          "click 193 425\nwait 100\n" +
                          AwaitEndScreen + "wait 1000\nshot end\nkey Enter\n";
// The second button resolves it; its report goes with a key.
const std::string Resolve = "click 594 401\nawait pixel 600 420 d7c7a6 60000\nshot report\nkey Enter\n";

int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST_F(MrkCampaignBattle, AFoughtBattleEndsOnTheEndScreenAndTheCampaignGoesOnToTheNextNight) {
    const FoughtRun fought = run("fought", Fight);
    ASSERT_EQ(fought.status, 0) << fought.errors;
    EXPECT_EQ(fought.output, "");
    // Every screen awaited came.
    EXPECT_EQ(fought.errors.find("gave up"), std::string::npos) << fought.errors;
    const std::string question = shot("fought", "question"), end = shot("fought", "end"), night = shot("fought", "night");
    for (const std::string* s : {&question, &end, &night}) ASSERT_FALSE(s->empty());
    // The end screen is a picture of its own over the whole screen, the report in its box.
    EXPECT_GT(compareScreens(question, end, WholeScreen).inside, 200000);
    EXPECT_GT(compareScreens(end, night, Area{0, 403, 640, 77}).inside, 10000);
    // Nothing was fought before the question's day, and not in the war's opening: Fort Pickens
    // went without a battle.
    const int nightsBefore = lineCount(fought.all.substr(0, fought.all.find("battle ")));
    EXPECT_GT(nightsBefore, 3) << fought.hashes;
    // The night after the battle came, the campaign read back: the nights before it and the
    // next; nothing of the battle stays behind.
    EXPECT_EQ(lineCount(fought.hashes), nightsBefore + 1) << fought.hashes;
    EXPECT_FALSE(fs::exists(dir_ / "fought" / "work" / "workfile.tmp"));

    // The same battle fought again, in the optimised build in a heap that never gives an address
    // twice (tests/support/fresh_heap.h): the same end screen, the same world every night and
    // the battle's every step.
#ifdef MRK_FRESH_HEAP
    const FoughtRun again = run("again", Fight, "mrk", "LD_PRELOAD=" MRK_FRESH_HEAP);
#else
    const FoughtRun again = run("again", Fight);
#endif
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.all, fought.all);
    EXPECT_EQ(compareScreens(shot("again", "end"), end, WholeScreen).inside, 0);

    // The low-memory build fights it alike, in its smaller arena with its one-byte depths.
    const FoughtRun low = run("low", Fight, "mrk_4m");
    ASSERT_EQ(low.status, 0) << low.errors;
    EXPECT_EQ(low.all, fought.all);
    EXPECT_EQ(compareScreens(shot("low", "end"), end, WholeScreen).inside, 0);

    // Resolved instead, the same world up to the battle, and another one after it: the fought
    // battle's own outcome went into the campaign.
    const FoughtRun resolved = run("resolved", Resolve);
    ASSERT_EQ(resolved.status, 0) << resolved.errors;
    ASSERT_EQ(lineCount(resolved.hashes), nightsBefore + 1) << resolved.hashes;
    const size_t after = fought.hashes.rfind("night ");
    EXPECT_EQ(resolved.hashes.substr(0, after), fought.hashes.substr(0, after));
    EXPECT_NE(resolved.hashes.substr(after), fought.hashes.substr(after));
}

} // namespace fought_session
