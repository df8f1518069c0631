// A battle of the campaign in the April 1861 theatre (the built data tree), headless: its set-up
// from the players' choice to fight to the battle ready to play (the world into the work file
// and freed, the field generated from the campaign terrain, the units deployed), and its return
// from the outcome to the campaign world read back (the outcome and its victory points, the
// battle gone, the work file read, the commanders' ratings raised). Goals: under 300 ms and
// under 200 ms. The times are the thread's CPU time; wall_ms is the wall clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "battle/entries/campaign_battle.h"
#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "framework/files/language.h"
#include "scratch_data_dir.h"
#include "shell/options/game_options.h"
#include "tests/campaign/screens/theatre_orders.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Span {
    double cpu = 0, wall = 0;
    void begin() {
        cpu = threadSeconds();
        wall = wallSeconds();
    }
    void end() {
        cpu = threadSeconds() - cpu;
        wall = wallSeconds() - wall;
    }
};

// The Union's forces nearest Washington against the Confederacy's nearest Manassas Junction, at
// five in the afternoon, halfway between.
std::unique_ptr<Encounter> theatreEncounter(CampaignGame& game) {
    CampaignWorld& w = *game.world;
    const Facility* washington = theatre_orders::placeNamed(w, "Washington");
    const Facility* manassas = theatre_orders::placeNamed(w, "Manassas Junction");
    Formation* north = theatre_orders::nearestBrigade(w, 1, washington->position, {});
    Formation* south = theatre_orders::nearestBrigade(w, 2, manassas->position, {});
    const GameTime when(game.clock.day, 17 * CentisecondsPerHour);
    auto e = std::make_unique<Encounter>(
        MapPoint{(north->position.x + south->position.x) / 2, (north->position.y + south->position.y) / 2}, when,
        EncounterBattle);
    e->appendParticipant(north->independentAncestor(), when);
    e->appendParticipant(south->independentAncestor(), when);
    return e;
}

// One campaign battle whose loop ends at once at nightfall: the spans before and after it.
void fightOnce(Span& setUp, Span& back, int& units) {
    gameOptions->seedGenerators(1861);
    auto game = std::make_unique<CampaignGame>();
    currentCampaign = game.get();
    game->createNewWorld();
    std::unique_ptr<Encounter> encounter = theatreEncounter(*game);
    setUp.begin();
    CampaignWorld* world = game->saveWorkFile(encounter.get());
    const BattleLoopRunner run = [&](BattleGame& battle, uint8_t) {
        setUp.end();
        units = 0;
        for (Formation* root = battle.sides->first; root; root = root->nextSibling)
            for (Formation* f = root->firstChild; f; f = nextFormationInTree(*battle.sides, f, LevelRegiment, LevelSide))
                units += f->battleUnit != nullptr;
        back.begin();
        return int32_t(1);
    };
    fightCampaignBattle(world, encounter.get(), run);
    game->restoreWorkFile();
    game->balance = CampaignGame::balanceOf(game->points);
    raiseBattleCommanderRatings(*game->world, *encounter);
    back.end();
    currentCampaign = nullptr;
}

class Theatre {
public:
    Theatre() {
        ok = theatre_data::copyTheatre(".");
        resetLanguageForTest();
        options.players = 2;
        gameOptions = &options;
        installBattleServices();
    }
    ~Theatre() {
        orderOfBattleServices = {};
        gameOptions = nullptr;
    }
    ScratchDataDir scratch;
    GameOptions options;
    bool ok = false;
};

void report(benchmark::State& state, double wall, int units) {
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000, benchmark::Counter::kAvgIterations);
    state.counters["units"] = double(units);
}

// Times one side of a fought battle, the set-up or the return, each from a whole fight.
void timeFight(benchmark::State& state, bool setUpSide) {
    Theatre theatre;
    if (!theatre.ok) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    double wall = 0;
    int units = 0;
    for (auto _ : state) {
        Span setUp, back;
        fightOnce(setUp, back, units);
        const Span& timed = setUpSide ? setUp : back;
        state.SetIterationTime(timed.cpu);
        wall += timed.wall;
    }
    report(state, wall, units);
}

void BM_CampaignBattleSetUp(benchmark::State& state) { timeFight(state, true); }
BENCHMARK(BM_CampaignBattleSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CampaignBattleReturn(benchmark::State& state) { timeFight(state, false); }
BENCHMARK(BM_CampaignBattleReturn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
