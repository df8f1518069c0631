// Whole wars against a player who gives no orders: the computer on either side, at several
// realism presets, to the calendar's end, saved every few nights. Every save must succeed,
// and each one, loaded as the main menu loads it in a program just started (the generators
// elsewhere), must play on night by night with the hashes of the unbroken war. The opponent
// must not stall: no brigade marches on its own ground, no journey or seize task lasts for
// ever, no formation's orders swap back and forth night after night. CI plays short wars;
// MRK_LONG_WARS=1 plays the six wars to November 1864 and prints a line of figures for each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/campaign/theatre/war_watch.h"

namespace {

using theatre_data::WarFindings;
using theatre_data::WarWatch;

struct WarPlan {
    uint8_t computer = 1;
    int preset = 0;
    int days = 0;        // to the calendar's end when longer than the war
    int saveEvery = 20;
    int nightsAfterLoad = 2;
    uint32_t seed = 1861;
};

class WholeWar : public theatre_data::ComputerWar {
protected:
    // One day as the day loop plays it: the turn, the day, the night's flags.
    void playNight(CampaignGame& game, WarWatch* watch, int day) {
        game.startMorning();
        if (game.opponent) game.opponent->takeTurn(*game.world, &game.clock);
        if (watch) watch->afterTurn(day);
        theatre_data::playRestOfDay(game);
        game.balance = CampaignGame::balanceOf(game.points);
        game.firstAdvance = 1;
        game.flags |= CampaignNight;
    }

    WarFindings playWar(const WarPlan& plan) {
        for (auto& setting : options_.options.realism) setting.set(uint8_t(plan.preset));
        CampaignGame& game = start(uint8_t(plan.computer ^ 3), plan.seed);
        WarWatch watch(game, plan.computer);
        watch.findings.computer = plan.computer;
        watch.findings.preset = plan.preset;
        std::vector<uint64_t> hashes{campaignHash(game)};
        std::vector<int> saved;
        int day = 0;
        while (day < plan.days) {
            ++day;
            playNight(game, &watch, day);
            hashes.push_back(campaignHash(game));
            watch.endOfDay(day);
            const bool over = game.endOfWar().has_value();
            if (!over && day % plan.saveEvery == 0) {
                ++watch.findings.saves;
                try {
                    saveCampaign(saveName(day).c_str(), game);
                    saved.push_back(day);
                } catch (const Error& e) {
                    ++watch.findings.saveFailures;
                    if (watch.findings.firstSaveFailure < 0) watch.findings.firstSaveFailure = day;
                }
            }
            if (over) break;
        }
        watch.finish(day);
        watch.closeWindow(day);
        WarFindings f = watch.findings;
        makeCurrentCampaign(nullptr);
        for (int at : saved) {
            ++f.loads;
            // A program just started: its generators are not the war's.
            options_.options.seedGenerators(uint32_t(at) * 7919u);
            bool same = false;
            try {
                CampaignGame& loaded = theatre_data::loadSavedWar(saveName(at).c_str(), &reports_);
                same = campaignHash(loaded) == hashes[size_t(at)];
                for (int k = 1; same && k <= plan.nightsAfterLoad && size_t(at + k) < hashes.size(); ++k) {
                    playNight(loaded, nullptr, at + k);
                    same = campaignHash(loaded) == hashes[size_t(at + k)];
                }
            } catch (const Error&) {
                // A save that cannot be loaded differs from its war.
            }
            makeCurrentCampaign(nullptr);
            std::remove(saveName(at).c_str());
            if (!same) {
                ++f.loadMismatches;
                if (f.firstLoadMismatch < 0) f.firstLoadMismatch = at;
            }
        }
        return f;
    }

    static std::string saveName(int day) { return "war" + std::to_string(day) + ".sav"; }
};

// Every save succeeds, holds no more than its counts can, loads, and plays on as the war.
void expectSavedAndLoaded(const WarFindings& f) {
    EXPECT_GT(f.saves, 0);
    EXPECT_EQ(f.saveFailures, 0) << "first on day " << f.firstSaveFailure;
    EXPECT_EQ(f.loads, f.saves);
    EXPECT_EQ(f.loadMismatches, 0) << "first the save of day " << f.firstLoadMismatch;
    EXPECT_LE(f.maxUnassigned, MaxUnassigned);
    EXPECT_LE(f.maxGenerals, MaxUnassigned);
}

// The computer playing the Union at General filled its pool of unassigned regiments in about a
// year, and from then on no save of the war could be written.
TEST_F(WholeWar, AGeneralWarPastItsSixHundredthDaySavesAndLoadsEveryFiftyDays) {
    WarPlan plan;
    plan.computer = 1;
    plan.preset = 4;
    plan.days = 620;
    plan.saveEvery = 50;
    const WarFindings f = playWar(plan);
    expectSavedAndLoaded(f);
    EXPECT_EQ(f.saves, 12);
    EXPECT_GE(f.maxUnassigned, 200) << "the war fills its pool";
}

// Saved at many nights, both sides and several presets, each save loaded in a program just
// started plays the next nights with the unbroken war's hashes.
TEST_F(WholeWar, ASavedWarPlaysOnAsTheUnbrokenWar) {
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)})
        for (const int preset : {0, 4}) {
            SCOPED_TRACE(testing::Message() << "computer " << int(computer) << " preset " << preset);
            WarPlan plan;
            plan.computer = computer;
            plan.preset = preset;
            plan.days = 120;
            plan.saveEvery = 10;
            plan.nightsAfterLoad = 3;
            expectSavedAndLoaded(playWar(plan));
        }
}

// The six wars to the calendar's end, saved every 20 days. MRK_WAR=computer,preset plays one
// of them, MRK_WAR_SEED another seed; MRK_WAR_WORST=1 names who held each longest run.
TEST_F(WholeWar, SixWarsToTheCalendarsEnd) {
    if (!longWars()) GTEST_SKIP() << "MRK_LONG_WARS=1 plays them";
    for (const uint8_t computer : {uint8_t(1), uint8_t(2)})
        for (const int preset : {0, 2, 4}) {
            int onlyComputer = 0, onlyPreset = 0;
            if (const char* w = std::getenv("MRK_WAR"); w && std::sscanf(w, "%d,%d", &onlyComputer, &onlyPreset) == 2 &&
                                                         (onlyComputer != computer || onlyPreset != preset))
                continue;
            SCOPED_TRACE(testing::Message() << "computer " << int(computer) << " preset " << preset);
            WarPlan plan;
            plan.computer = computer;
            plan.preset = preset;
            plan.days = 2000;
            if (const char* seed = std::getenv("MRK_WAR_SEED")) plan.seed = uint32_t(std::atoi(seed));
            const WarFindings f = playWar(plan);
            std::printf("%s\n", theatre_data::describe(f).c_str());
            std::fflush(stdout);
            expectSavedAndLoaded(f);
            // In its last 400 nights places still change hands, or nobody is stuck.
            EXPECT_TRUE(f.changesLast400 > 0 || f.stuckLast400 == 0) << f.stuckLast400 << " stuck";
            EXPECT_EQ(f.ownGroundOver2, 0) << "longest " << f.ownGroundLongest;
            EXPECT_EQ(f.hqTransitOver30, 0) << "longest " << f.transitLongest;
            EXPECT_EQ(f.swapping, 0) << "longest " << f.swapLongest;
        }
}

} // namespace
