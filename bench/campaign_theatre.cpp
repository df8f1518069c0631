// The campaign in the real theatre (the built data tree): one whole day as the game plays it
// without its screens (the computer's turn, the day's preparations, thirteen hours of
// movement, the daily pass and the day's battles resolved), and the full-size map view drawn after a scroll
// (the window read from the map bitmap, the places drawn into the backing image, the pane
// drawn with the formations), and the computer's turn alone. Goals: under 30 ms, under 2 ms and
// under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "campaign/game/campaign_game.h"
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

void BM_TheatreDay(benchmark::State& state) {
    TheatreCampaign theatre;
    CampaignGame& game = theatre.game();
    theatre_data::IdlePlayer idle;
    for (auto _ : state) theatre_data::playNightAndDay(game, idle);
}
BENCHMARK(BM_TheatreDay)->Unit(benchmark::kMillisecond)->Iterations(30);

// The day's screen that times the computer's turn alone: the day shows its line just before
// the turn and is told just after it.
class TurnTimer : public theatre_data::IdlePlayer {
public:
    explicit TurnTimer(benchmark::State& state) : state_(state) {}
    void progress(const char*) override {
        if (++lines_ == 2) state_.ResumeTiming();
    }
    void turnTaken() override { state_.PauseTiming(); }
    void dayBegins() { lines_ = 0; }

private:
    benchmark::State& state_;
    int lines_ = 0;
};

// The computer's turn alone, day after day of the war (the rest of each day untimed).
void BM_OpponentTurn(benchmark::State& state) {
    TheatreCampaign theatre;
    CampaignGame& game = theatre.game();
    TurnTimer timer(state);
    for (auto _ : state) {
        state.PauseTiming();
        timer.dayBegins();
        theatre_data::playNightAndDay(game, timer);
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
