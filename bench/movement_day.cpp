// A campaign day's movement, thirteen hours, of an order of battle of the real theatre's size:
// two sides of 8 armies, each of 3 corps of 3 divisions of 5 brigades of 4 regiments (720
// brigades, 2,880 regiments), on a map of 2400 x 1700 map units with 300 places, rail links and
// a river no one can wade. Half the armies face each other across the middle of the map, the
// rest stand anywhere in their side's half; every army marches on the enemy's half of the map and one division of each
// marches on a place of its own, so the day has straggling, crossings, meetings, sieges and
// captures. Each day starts again from the same generated world.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/opponent/computer_opponent.h"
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
    CampaignWorld& newWorld(int scale = 1) {
        options_->seedGenerators(1861);
        currentCampaign->world = std::make_unique<CampaignWorld>();
        buildWorld(*currentCampaign->world, scale);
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
        for (int h = 7; h < 20; ++h) moveOneHour(world, currentCampaign, GameTime(Day, uint32_t(h) * CentisecondsPerHour));
        encounters = world.encounters.count();
    }
    state.counters["encounters"] = double(encounters);
}

// A whole day of the war at a multiple of the theatre's size against the computer: its turn,
// the day's preparations (spotting), thirteen hours and the daily pass. A day should cost in
// step with the size of the war.
BENCHMARK_DEFINE_F(MovementDay, WholeDayAtScale)(benchmark::State& state) {
    const int scale = int(state.range(0));
    options_->players = 1;
    options_->ownSide = 1;
    int64_t encounters = 0;
    // Where the day goes: the computer's turn, the preparations, the hours, the daily pass.
    using Clock = std::chrono::steady_clock;
    Clock::duration part[4] = {};
    int days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CampaignWorld& world = newWorld(scale);
        auto opponent = std::make_unique<ComputerOpponent>();
        opponent->setUp(world, 2, false);
        state.ResumeTiming();
        const GameTime morning(Day, 7 * CentisecondsPerHour);
        const auto t0 = Clock::now();
        opponent->takeTurn(world);
        const auto t1 = Clock::now();
        world.prepareDay(morning, [](const char*, const char*) {}, nullptr);
        const auto t2 = Clock::now();
        for (int h = 7; h < 20; ++h) moveOneHour(world, nullptr, GameTime(Day, uint32_t(h) * CentisecondsPerHour));
        const auto t3 = Clock::now();
        world.dailyPass(6);
        const auto t4 = Clock::now();
        part[0] += t1 - t0;
        part[1] += t2 - t1;
        part[2] += t3 - t2;
        part[3] += t4 - t3;
        ++days;
        encounters = world.encounters.count();
        state.PauseTiming();
        opponent.reset();
        currentCampaign->world.reset();
        state.ResumeTiming();
    }
    state.counters["brigades"] = double(2 * ArmiesPerSide * scale * BrigadesPerArmy);
    state.counters["encounters"] = double(encounters);
    const char* names[4] = {"turn_ms", "prepare_ms", "hours_ms", "pass_ms"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = std::chrono::duration<double, std::milli>(part[i]).count() / std::max(days, 1);
}
BENCHMARK_REGISTER_F(MovementDay, WholeDayAtScale)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// How the day's cost grows with the war, side by side in one run: at 1x to 16x, the median of
// three days of each part in the thread's own time, and the exponent of each (the slope of
// the least-squares line through log(ms) against log(scale); 1 grows in step with the war).
BENCHMARK_DEFINE_F(MovementDay, DayGrowth)(benchmark::State& state) {
    options_->players = 1;
    options_->ownSide = 1;
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    };
    const int scales[] = {1, 2, 4, 8, 16};
    const char* names[] = {"day", "turn", "prepare"};
    std::vector<double> logs[3], logScale;
    for (auto _ : state) {
        for (int scale : scales) {
            std::vector<double> took[3];
            for (int day = 0; day < 3; ++day) {
                CampaignWorld& world = newWorld(scale);
                auto opponent = std::make_unique<ComputerOpponent>();
                opponent->setUp(world, 2, false);
                const double t0 = threadMs();
                opponent->takeTurn(world);
                const double t1 = threadMs();
                world.prepareDay(GameTime(Day, 7 * CentisecondsPerHour), [](const char*, const char*) {}, nullptr);
                const double t2 = threadMs();
                for (int h = 7; h < 20; ++h) moveOneHour(world, nullptr, GameTime(Day, uint32_t(h) * CentisecondsPerHour));
                world.dailyPass(6);
                const double t3 = threadMs();
                took[0].push_back(t3 - t0);
                took[1].push_back(t1 - t0);
                took[2].push_back(t2 - t1);
                opponent.reset();
                currentCampaign->world.reset();
            }
            logScale.push_back(std::log(double(scale)));
            for (int k = 0; k < 3; ++k) {
                std::sort(took[k].begin(), took[k].end());
                logs[k].push_back(std::log(took[k][1]));
                state.counters[std::string(names[k]) + "_ms_" + std::to_string(scale)] = took[k][1];
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        const double n = double(logScale.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < logScale.size(); ++i) {
            sx += logScale[i];
            sy += logs[k][i];
            sxx += logScale[i] * logScale[i];
            sxy += logScale[i] * logs[k][i];
        }
        state.counters[std::string(names[k]) + "_exponent"] = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    }
}
BENCHMARK_REGISTER_F(MovementDay, DayGrowth)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
