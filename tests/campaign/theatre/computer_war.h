// A war in the built theatre between the computer and a player who orders what the test says:
// a new campaign for one player, each night and day played as the game plays them without
// screens for a player who answers nothing (headless_day.h), the day's reports read by nobody.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game/campaign_game.h"
#include "framework/files/language.h"
#include "tests/campaign/theatre/headless_day.h"
#include "tests/campaign/theatre/theatre_data.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"

namespace theatre_data {

// The seeds of the long wars from the first to the last: MRK_WAR_SEED names one.
inline std::vector<uint32_t> warSeeds(uint32_t first, uint32_t last) {
    if (const char* seed = std::getenv("MRK_WAR_SEED")) return {uint32_t(std::strtoul(seed, nullptr, 10))};
    std::vector<uint32_t> seeds;
    for (uint32_t s = first; s <= last; ++s) seeds.push_back(s);
    return seeds;
}

// Counts the reports of the day and shows none.
class SilentReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override { ++shown; }
    int shown = 0;
};

class ComputerWar : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        if (!copyTheatre()) GTEST_SKIP() << "the data tree has not been built";
        resetLanguageForTest();
        options_.options.players = 1;
    }
    void TearDown() override {
        makeCurrentCampaign(nullptr);
        DataDirTest::TearDown();
    }

    // A new campaign against the computer, the player on that side.
    CampaignGame& start(uint8_t playerSide, uint32_t seed) {
        options_.options.ownSide = playerSide;
        options_.options.seedGenerators(seed);
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        currentCampaign->createNewWorld();
        currentCampaign->reportSink = &reports_;
        return *currentCampaign;
    }

    // The rest of the night after the player's orders, and the day.
    void playDay(CampaignGame& game) {
        idle_.fought.clear();
        playNightAndDay(game, idle_);
    }

    static int placesOf(const CampaignWorld& world, uint8_t side) {
        int n = 0;
        for (const auto& p : world.places)
            if (p && p->owner() == side) ++n;
        return n;
    }
    static int32_t pointsOf(const CampaignGame& game, uint8_t side) {
        return side == 2 ? game.points.csa : game.points.usa;
    }

    // MRK_LONG_WARS set (and not 0) asks for the long runs.
    static bool longWars() {
        const char* v = std::getenv("MRK_LONG_WARS");
        return v && *v && std::string(v) != "0";
    }

    world_test::WorldOptions options_;
    SilentReports reports_;
    IdlePlayer idle_;
};

} // namespace theatre_data
