// The player's hand in the battle view, without the frame: the formations under the pointer
// found in a pick list of 500 records, and the check that the selection still has its unit,
// as often as a pass makes them (three times: the side panel's refresh and event, the view's
// event), over two corps a side.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_side_panel.h"
#include "campaign/army/formation.h"
#include "campaign/army/side_list.h"
#include "framework/core/random.h"
#include "shell/options/game_options.h"
#include "tools/scenario/army_display.h"

namespace {

void collect(Formation* f, std::vector<Formation*>& out) {
    for (; f; f = f->nextSibling) {
        if (f->battleUnit) out.push_back(f);
        collect(f->firstChild, out);
    }
}

void BM_SelectionPass(benchmark::State& state) {
    GameOptions options;
    options.players = 2;
    options.seedGenerators(1864);
    gameOptions = &options;
    installBattleServices();
    {
        CurrentBattle battle(nullptr);
        kit::battle::placeFacingCorps(*battle);
        std::vector<Formation*> drawn;
        for (Formation* root = battle->sides->first; root; root = root->nextSibling) collect(root->firstChild, drawn);
        // 500 records over the view, both sides, some crowded round the pointer.
        Random random;
        random.seed(1864);
        for (int i = 0; i < 500; ++i) {
            const bool near = i % 10 == 0;
            battle->pickList.push_back({drawn[size_t(i) % drawn.size()],
                                        int16_t(near ? 240 + int(random.next() % 40) : random.next() % 486),
                                        int16_t(near ? 150 + int(random.next() % 40) : random.next() % 312)});
        }
        battle->selection = drawn.back();
        size_t found = 0;
        for (auto _ : state) {
            battle->candidates = findCandidates(battle->pickList, 256, 166, 1);
            for (int k = 0; k < 3; ++k) forgetLostSelection(*battle, nullptr);
            found += battle->candidates.size();
            benchmark::DoNotOptimize(battle->selection);
        }
        state.counters["formations"] = double(drawn.size());
        state.counters["candidates"] = double(found) / double(state.iterations());
    }
    gameOptions = nullptr;
}
BENCHMARK(BM_SelectionPass)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
