// A war `mrk` plays headless from its main menu as a player who gives no orders would play it:
// the Confederacy's player at the first realism preset, sound and music off, ends every night at
// once with a click on the clock, and the computer plays the Union for two hundred nights. The
// night lines it hashes (MRK_HASH) go into the build folder as scripted-war-nights.txt, where
// scripts/test.sh compares the optimised build's with the sanitizer build's: the two heaps lie
// apart, the two wars must not. The optimised build also plays the first nights again under the
// fresh-heap allocator (tests/support/fresh_heap.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/programs/session_files.h"

namespace scripted_war {

using namespace session;

// The side button (the Confederacy), a new campaign, yes, and the realism screen's start.
const char* const ConfederacyFromTheMenu =
    "wait 3000\nclick 578 210\nwait 1500\nclick 578 317\nwait 1000\nkey Enter\nwait 3000\nclick 577 425\nwait 1000\n"
    "key Enter\nwait 2000\n";
// Each night ended on the clock once the orders screen is up (a pixel of its lower bar that the
// day's reports cover); a report left unanswered goes by itself.
const char* const EndTheNight = "await pixel 200 460 f7ebcf 3600000\nclick 193 425\nwait 300\n";
const char* const BackAndQuit = "await pixel 200 460 f7ebcf 3600000\nclick 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                                "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";
constexpr int Nights = 200;
// The Union's war split on its fourteenth night when an address outlived its army.
constexpr int FreshHeapNights = 30;

class MrkScriptedWar : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
            GTEST_SKIP() << "the data tree has no campaign yet";
        dir_ = freshRunDirectory("mrk_war");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_, ignored);
        if (HasFailure()) std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }

    // The night lines of the war played for that many nights.
    std::string play(const std::string& name, int nights, const std::string& environment = "") {
        const fs::path dir = dir_ / name;
        fs::create_directories(dir);
        fs::copy_file(dir_ / "install.dat", dir / "install.dat");
        std::ofstream(dir / "qfn.ini", std::ios::binary) << "Music=Off\nSound=Off\nRealism=0,0,0,0,0,0,0,0,0\n";
        std::string script = ConfederacyFromTheMenu;
        for (int night = 0; night < nights; ++night) script += EndTheNight;
        const ProgramRun run = runHeadless(dir, "mrk", script + BackAndQuit, "", "MRK_HASH=hash.txt " + environment);
        EXPECT_EQ(run.status, 0) << name << ": " << run.errors;
        EXPECT_EQ(run.errors.find("gave up"), std::string::npos) << name << ": " << run.errors;
        return campaignHashLines(readFile(dir / "hash.txt"));
    }

    fs::path dir_;
};

TEST_F(MrkScriptedWar, EveryNightIsTheSameInEveryHeap) {
    const std::string nights = play("war", Nights);
    EXPECT_GT(std::count(nights.begin(), nights.end(), '\n'), Nights * 9 / 10);
    std::ofstream(MRK_BUILD_DIR "/scripted-war-nights.txt", std::ios::binary) << nights;
#ifdef MRK_FRESH_HEAP
    const std::string fresh = play("fresh", FreshHeapNights, "LD_PRELOAD=" MRK_FRESH_HEAP);
    ASSERT_GT(std::count(fresh.begin(), fresh.end(), '\n'), FreshHeapNights / 2);
    EXPECT_EQ(fresh, nights.substr(0, fresh.size()));
#endif
}

} // namespace scripted_war
