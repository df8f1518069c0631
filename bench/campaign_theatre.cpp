// The campaign in the real theatre (the built data tree): one whole day of the world without
// its screens (the computer's turn, the day's preparations, thirteen hours of movement, the
// daily pass and the day's battles resolved), and the full-size map view drawn after a scroll
// (the window read from the map bitmap, the places drawn into the backing image, the pane
// drawn with the formations), and the computer's turn alone. Goals: under 30 ms, under 2 ms and
// under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/screens/map_view.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"
#include "tests/campaign/theatre/headless_day.h"

namespace {

namespace fs = std::filesystem;

// The day's reports, read by nobody.
class SilentReports : public CampaignReportSink {
public:
    void showReport(const char*, const char*) override {}
};

// The data tree entered and a one-player campaign made current while it lives.
class TheatreCampaign {
public:
    TheatreCampaign() : previous_(fs::current_path()) {
        fs::current_path(MRK_DATA_DIR);
        resetLanguageForTest();
        options_.players = 1;
        options_.ownSide = 1;
        options_.seedGenerators(1861);
        gameOptions = &options_;
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        currentCampaign->createNewWorld();
        currentCampaign->reportSink = &reports_;
    }
    ~TheatreCampaign() {
        makeCurrentCampaign(nullptr);
        gameOptions = nullptr;
        fs::current_path(previous_);
    }
    CampaignGame& game() { return *currentCampaign; }

private:
    fs::path previous_;
    GameOptions options_;
    SilentReports reports_;
};

using theatre_data::playRestOfDay;

void BM_TheatreDay(benchmark::State& state) {
    TheatreCampaign theatre;
    CampaignGame& game = theatre.game();
    for (auto _ : state) {
        game.startMorning();
        if (game.opponent) game.opponent->takeTurn(*game.world, &game.clock);
        playRestOfDay(game);
    }
}
BENCHMARK(BM_TheatreDay)->Unit(benchmark::kMillisecond)->Iterations(30);

// The computer's turn alone, day after day of the war (the rest of each day untimed).
void BM_OpponentTurn(benchmark::State& state) {
    TheatreCampaign theatre;
    CampaignGame& game = theatre.game();
    for (auto _ : state) {
        state.PauseTiming();
        game.startMorning();
        state.ResumeTiming();
        game.opponent->takeTurn(*game.world, &game.clock);
        state.PauseTiming();
        playRestOfDay(game);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpponentTurn)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DetailMapAfterAScroll(benchmark::State& state) {
    TheatreCampaign theatre;
    MapView view(nullptr, nullptr, MapDetailView, MapPoint{1500 * MapUnit, 700 * MapUnit});
    OwnedViewport screen(Point(640, 480));
    Viewport pane(screen.image, Box(0, 22, 486, 331));
    int step = 1;
    for (auto _ : state) {
        view.scrollBy(step, 0);
        if (view.origin.x == 0 || view.origin.x == MapWidth - DetailPaneSize.x * MapUnit) step = -step;
        view.drawPane(pane);
    }
}
BENCHMARK(BM_DetailMapAfterAScroll)->Unit(benchmark::kMillisecond);

} // namespace
