// The computer opponent's opening in the largest historical battle: measuring both sides,
// the posture, the deployment of both sides and the first orders. Goal: under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/ai/battle_planner.h"
#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "campaign/army/formation.h"
#include "campaign/army/army_services.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tools/scenario/historical_battle.h"

namespace {

const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

std::string largestBattle() {
    std::string largest;
    uint32_t most = 0;
    for (const std::string& name : kit::battle::readBattleList(paths.battles)) {
        const auto made = kit::battle::makeHistoricalBattle(paths, name);
        const uint32_t men = kit::battle::menOfSide(*made, 1) + kit::battle::menOfSide(*made, 2);
        if (men > most) most = men, largest = name;
    }
    return largest;
}

void BM_OpeningPlanLargestBattle(benchmark::State& state) {
    const std::string name = largestBattle();
    GameOptions options;
    options.players = 1;
    options.ownSide = 1;
    gameOptions = &options;
    installBattleServices();
    for (auto _ : state) {
        state.PauseTiming();
        options.seedGenerators(1863);
        auto made = kit::battle::makeHistoricalBattle(paths, name);
        currentBattle = made->game.get();
        battle_test::takeHistoricalStarts(*made);
        BattlePlanner planner(*made->game);
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner.openingPlan(2, 0));
        state.PauseTiming();
        state.counters["commands"] = double(planner.commandCount());
        currentBattle = nullptr;
        made->game.reset();  // the units go before their formations
        state.ResumeTiming();
    }
    state.SetLabel(name);
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_OpeningPlanLargestBattle)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
