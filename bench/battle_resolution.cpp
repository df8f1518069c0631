// Resolving encounters of two corps each without fighting them: combat values, initiative,
// odds, random losses over the regiments and the result, 1,000 encounters a round.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/encounter.h"
#include "shell/options/game_options.h"

namespace {

constexpr int Encounters = 1000;
constexpr int DivisionsPerCorps = 3, BrigadesPerDivision = 4, RegimentsPerBrigade = 4;

Formation* addCorps(SideRoot* root, uint8_t side) {
    Formation* army = root->createChild({}, nullptr);
    Formation* corps = army->createChild({}, nullptr);
    corps->commander = std::make_unique<General>();
    corps->commander->setSide(side);
    corps->commander->ratings[1] = 150;
    for (int d = 0; d < DivisionsPerCorps; ++d) {
        Formation* division = corps->createChild({}, nullptr);
        for (int b = 0; b < BrigadesPerDivision; ++b) {
            Formation* brigade = division->createChild({}, nullptr);
            for (int r = 0; r < RegimentsPerBrigade; ++r) {
                auto* regiment = static_cast<Regiment*>(brigade->createChild({}, "1st"));
                regiment->menPresent = 600;
                regiment->type = regimentType(uint8_t(r == 3 ? ArmArtillery : r == 2 ? ArmCavalry : ArmInfantry), 0);
            }
        }
    }
    return corps;
}

void BM_ResolveTwoCorps(benchmark::State& state) {
    GameOptions options;
    options.seedGenerators(1861);
    gameOptions = &options;
    SideList sides;
    std::vector<std::unique_ptr<Encounter>> encounters;
    for (uint8_t side : {1, 2}) {
        auto* root = new SideRoot;
        root->sideNumber = side;
        sides.append(root);
    }
    for (int i = 0; i < Encounters; ++i) {
        auto e = std::make_unique<Encounter>();
        e->appendParticipant(addCorps(sides.find(1), 1), GameTime());
        e->appendParticipant(addCorps(sides.find(2), 2), GameTime());
        encounters.push_back(std::move(e));
    }
    for (auto _ : state) {
        // Fresh men for every round, so the losses stay comparable.
        state.PauseTiming();
        for (auto& e : encounters)
            for (auto* p = e->firstParticipant.get(); p; p = p->next.get())
                for (Formation* d = p->formation->firstChild; d; d = d->nextSibling)
                    for (Formation* b = d->firstChild; b; b = b->nextSibling)
                        for (Formation* r = b->firstChild; r; r = r->nextSibling) asRegiment(r)->menPresent = 600;
        state.ResumeTiming();
        for (auto& e : encounters) {
            BattleOutcome out;
            benchmark::DoNotOptimize(out.compute(e.get(), nullptr, true, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * Encounters);
    gameOptions = nullptr;
}
BENCHMARK(BM_ResolveTwoCorps)->Unit(benchmark::kMillisecond);

} // namespace
