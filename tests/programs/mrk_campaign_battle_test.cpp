// A campaign battle fought end to end: `mrk -c` headless on the built data tree, the theatre's
// nights ended at once. On the second day a fort is shelled from the sea; on the third the
// Confederacy's army comes upon the Union's guns at Fort Pickens: guns that cannot take the
// field, so no battle is offered and it is resolved at once, its report shown. On the
// twenty-fifth day, after Benjamin Huger's Division has stormed Fort Monroe in vain, the Union's
// II Corps comes upon it there and the player chooses to fight: the field is prepared and
// fought, the end screen shows the outcome until a key, the campaign is read back from the work
// file, and the next night follows; fought again in another heap, and by the low-memory build,
// it goes alike. The linked game's battles, fought and left, are in the campaign pair's test.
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

// The pixels that only one screen shows: the battle question's buttons, the end screen's sky
// above the commanders (in all three pictures), the night's orders panel.
const char* const AwaitQuestion = "await pixel 600 383 d3c7aa 120000\n";
const char* const AwaitEndScreen = "await pixel 320 2 d3d3cb 600000\n";
const char* const AwaitNight = "await pixel 591 389 d7c7a6 120000\n";
// Three nights ended at once, the second day's report going with a key; the third day brings
// Fort Pickens, resolved without a question: its report goes with a key.
const char* const ToTheThirdDay =
    "wait 3000\nclick 193 425\nwait 2500\nclick 193 425\nwait 2500\nkey Enter\nwait 1000\nclick 193 425\n";
const char* const PickensResolved = "await pixel 600 420 d7c7a6 60000\nwait 500\nshot pickens\nkey Enter\n";
// The day the question comes on, and the reports of the days up to it (places taken and held,
// each going with a key) from the fourth on.
constexpr int QuestionDay = 25;
int reportsOn(int day) { return day == 5 || day == 17 || day == 23 || day == QuestionDay ? 1 : 0; }
// A night ended and the day's reports of places taken and held, each going with a key.
std::string endNight(int reports) {
    std::string s = "wait 500\nclick 193 425\nwait 2500\n";
    for (int k = 0; k < reports; ++k) s += "key Enter\nwait 1000\n";
    return s;
}
// The nights up to it ended; its day brings the assault's report, then the question of Fort
// Monroe.
std::string toTheQuestion() {
    std::string s = "await pixel 591 389 d7c7a6 120000\n";
    for (int day = 4; day < QuestionDay; ++day) s += endNight(reportsOn(day)) + "await pixel 591 389 d7c7a6 120000\n";
    return s + endNight(reportsOn(QuestionDay));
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

    // A run in a directory of its own (named), answering the third day's question.
    FoughtRun run(const std::string& name, const std::string& answer, const char* program = "mrk",
                  const std::string& environment = "") {
        const fs::path dir = dir_ / name;
        fs::create_directories(dir);
        for (const char* file : {"install.dat", "sndsetup.dat"})
            if (fs::exists(dir_ / file)) fs::copy_file(dir_ / file, dir / file);
        const std::string script = std::string(ToTheThirdDay) + PickensResolved + toTheQuestion() + AwaitQuestion +
                                   "wait 500\nshot question\n" + answer + AwaitNight +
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
    // Nothing was fought before the question's day: Fort Pickens went without a battle.
    EXPECT_EQ(lineCount(fought.all.substr(0, fought.all.find("battle "))), QuestionDay);
    // The night after the battle came, the campaign read back: the nights before it and the
    // next; nothing of the battle stays behind.
    EXPECT_EQ(lineCount(fought.hashes), QuestionDay + 1) << fought.hashes;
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
    // battle's own outcome (the Union kept the field, the brigade withdrew) went into the
    // campaign.
    const FoughtRun resolved = run("resolved", Resolve);
    ASSERT_EQ(resolved.status, 0) << resolved.errors;
    ASSERT_EQ(lineCount(resolved.hashes), QuestionDay + 1) << resolved.hashes;
    const size_t after = fought.hashes.rfind("night ");
    EXPECT_EQ(resolved.hashes.substr(0, after), fought.hashes.substr(0, after));
    EXPECT_NE(resolved.hashes.substr(after), fought.hashes.substr(after));
}

} // namespace fought_session
