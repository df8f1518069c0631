// The historical battles made from data/battles: the sources read and checked, the field
// rasterised with the battle's ground operations, both orders of battle built and placed.
// Goal: all of them together under 5 s, written too. Pieces: the reading alone, the height
// surface alone. And the game reading the largest scenario file of the data tree: under 10 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "campaign/army/army_services.h"
#include "scratch_data_dir.h"
#include "shell/options/game_options.h"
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

// As the data build makes them: each made and written as its scenario file.
void BM_MakeAndWriteAllBattles(benchmark::State& state) {
    const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    ScratchDataDir scratch;
    std::filesystem::create_directories("gamedata");
    for (auto _ : state)
        for (const std::string& name : names) {
            const auto made = kit::battle::makeHistoricalBattle(paths, name);
            kit::battle::writeBattleScenario(*made, "gamedata/" + made->source.fileName + ".BTL");
        }
    state.counters["battles"] = double(names.size());
}
BENCHMARK(BM_MakeAndWriteAllBattles)->Unit(benchmark::kMillisecond);

void BM_ReadLargestFile(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path largest;
    std::error_code missing;
    for (const auto& e : fs::directory_iterator(fs::path(MRK_DATA_DIR) / "gamedata", missing))
        if (e.path().extension() == ".BTL" && (largest.empty() || e.file_size() > fs::file_size(largest))) largest = e.path();
    if (largest.empty()) {
        state.SkipWithError("the data tree has no scenario files: build the data");
        return;
    }
    // The reader looks up its data files by the language file of the game directory.
    ScratchDataDir scratch;
    GameOptions options;
    gameOptions = &options;
    installBattleServices();
    for (auto _ : state) {
        CurrentBattle battle(nullptr);
        readBattleScenario(largest.c_str(), *battle);
    }
    state.SetLabel(largest.filename().string());
    state.counters["bytes"] = double(fs::file_size(largest));
    orderOfBattleServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_ReadLargestFile)->Unit(benchmark::kMillisecond);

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
