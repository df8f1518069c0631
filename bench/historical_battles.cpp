// The historical battles made from data/battles: the sources read and checked, the field
// rasterised with the battle's ground operations, both orders of battle built and placed.
// Goal: all of them together under 5 s. Pieces: the reading alone, the height surface alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/scenario/battle_field.h"
#include "tools/scenario/historical_battle.h"

namespace {

const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

void BM_MakeAllBattles(benchmark::State& state) {
    const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(kit::battle::makeHistoricalBattle(paths, name));
    state.counters["battles"] = double(names.size());
}
BENCHMARK(BM_MakeAllBattles)->Unit(benchmark::kMillisecond);

void BM_ReadSources(benchmark::State& state) {
    const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(kit::battle::readBattleSource(paths.battles + "/" + name, paths.campaign + "/states.txt",
                                                                   paths.battles + "/states.txt"));
}
BENCHMARK(BM_ReadSources)->Unit(benchmark::kMillisecond);

void BM_HeightSurface(benchmark::State& state) {
    const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    std::vector<kit::battle::BattleSource> sources;
    for (const std::string& name : names)
        sources.push_back(kit::battle::readBattleSource(paths.battles + "/" + name, paths.campaign + "/states.txt",
                                                        paths.battles + "/states.txt"));
    for (auto _ : state)
        for (const auto& s : sources) benchmark::DoNotOptimize(kit::battle::surfaceFeet(s));
}
BENCHMARK(BM_HeightSurface)->Unit(benchmark::kMillisecond);

} // namespace
