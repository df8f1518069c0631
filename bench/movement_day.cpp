// A campaign day's movement, thirteen hours, of an order of battle of the real theatre's size:
// two sides of 8 armies, each of 3 corps of 3 divisions of 5 brigades of 4 regiments (720
// brigades, 2,880 regiments), on a map of 2400 x 1700 map units with 300 places, rail links and
// a river no one can wade. Half the armies face each other across the middle of the map, the
// rest stand anywhere in their side's half; every army marches on the enemy's half of the map and one division of each
// marches on a place of its own, so the day has straggling, crossings, meetings, sieges and
// captures. Each day starts again from the same generated world.
#include <benchmark/benchmark.h>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "shell/options/game_options.h"

#include "generated_theatre.h"
#include "scratch_data_dir.h"

namespace {

using namespace generated_theatre;
constexpr uint16_t Day = 600;

// Assaults are reported to the screen; here nobody reads them.
class QuietReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override {}
};

class MovementDay : public benchmark::Fixture {
public:
    void SetUp(::benchmark::State&) override {
        dir_ = std::make_unique<ScratchDataDir>();
        writeTerrain();
        options_ = std::make_unique<GameOptions>();
        gameOptions = options_.get();
        options_->players = 2;
        for (auto& r : options_->realism) r.set(4);
        auto game = std::make_unique<CampaignGame>();
        game->reportSink = &reports_;
        makeCurrentCampaign(std::move(game));
    }
    void TearDown(::benchmark::State&) override {
        makeCurrentCampaign(nullptr);
        gameOptions = nullptr;
        options_.reset();
        dir_.reset();
    }

protected:
    // A fresh world, the same every time.
    CampaignWorld& newWorld() {
        options_->seedGenerators(1861);
        currentCampaign->world = std::make_unique<CampaignWorld>();
        buildWorld(*currentCampaign->world);
        return *currentCampaign->world;
    }

    QuietReports reports_;
    std::unique_ptr<GameOptions> options_;
    std::unique_ptr<ScratchDataDir> dir_;
};

BENCHMARK_F(MovementDay, ThirteenHours)(benchmark::State& state) {
    int64_t encounters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CampaignWorld& world = newWorld();
        state.ResumeTiming();
        for (int h = 7; h < 20; ++h) moveOneHour(world, GameTime(Day, uint32_t(h) * CentisecondsPerHour));
        encounters = world.encounters.count();
    }
    state.counters["encounters"] = double(encounters);
}

} // namespace
