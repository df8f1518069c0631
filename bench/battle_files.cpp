// Saved battles of 800 units on a generated field: a battle saved alone (type 4) and loaded
// again, and a battle saved inside a campaign (type 5, with its pending battles and work file).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/entries/install_battle.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "campaign/files/campaign_files.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/encounter.h"
#include "framework/files/chunk_file.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"

using namespace battle_test;

namespace {

// A scratch directory with an empty language file, entered for the benchmark's life.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/mrk_bench_files_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories("dbdata");
        FILE* f = std::fopen("dbdata/language.ENG", "wb");
        std::fputc(0, f);
        std::fputc(0, f);
        std::fclose(f);
        resetLanguageForTest();
        setDataFileRetryHook([](const char*, const char*) { return 1; });
    }
    ~Scratch() {
        setDataFileRetryHook(nullptr);
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
    std::filesystem::path previous_;
};

// About 800 units: two sides of 66 brigades of five regiments on a generated field, inside a
// campaign whose world waits in its work file.
class SavedArmies {
public:
    SavedArmies() {
        options.players = 2;
        options.seedGenerators(1861);
        gameOptions = &options;
        installBattleServices();
        campaign.world = std::make_unique<CampaignWorld>();
        battle = std::make_unique<BattleGame>(&campaign.world->sides);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        for (uint8_t side = 1; side <= 2; ++side) {
            const int32_t x = side == 1 ? -12000 : 12000;
            Command c = addCommand(*battle->sides, side, {x, 0});
            Formation* division = c.division;
            for (int b = 0; b < 66; ++b) {
                if (b > 0 && b % 4 == 0) division = addDivision(*battle->sides, c.corps, {x, 0});
                addBrigade(*battle->sides, division, {x, -440000 + 13000 * b},
                           {infantry(500), infantry(450, 2), cavalry(280, 2), artillery(110, b % 3), infantry(400, 1)});
            }
        }
        makeUnits(*battle->sides);
        armies = makeEncounterFromSides(*battle->sides);
        battle->encounter = armies.get();
        battle->startTotals.collect(armies.get());
        campaign.workFilePath = "work.tmp";
        writeTemporaryCampaign(campaign.workFilePath.c_str(), campaign);
    }
    ~SavedArmies() {
        currentCampaign = nullptr;
        currentBattle = nullptr;
        armies.reset();
        battle.reset();
        orderOfBattleServices = {};
        battleGroundServices = {};
        gameOptions = nullptr;
    }

    Scratch scratch;
    GameOptions options;
    CampaignGame campaign;
    std::unique_ptr<BattleGame> battle;
    std::unique_ptr<Encounter> armies;
};

void BM_SaveBattle(benchmark::State& state) {
    SavedArmies a;
    for (auto _ : state) saveBattle("battle.sav", *a.battle);
    state.counters["units"] = double(army_test::everyFormation(*a.battle->sides).size());
}
BENCHMARK(BM_SaveBattle)->Unit(benchmark::kMillisecond);

void BM_LoadBattle(benchmark::State& state) {
    SavedArmies a;
    saveBattle("battle.sav", *a.battle);
    for (auto _ : state) {
        SavedBattleLoad load;
        ChunkReader reader("battle.sav", SavedBattleFile);
        load.read(reader, SavedBattleFile);
        benchmark::DoNotOptimize(load.battle());
    }
    currentBattle = a.battle.get();
}
BENCHMARK(BM_LoadBattle)->Unit(benchmark::kMillisecond);

void BM_SaveCampaignBattle(benchmark::State& state) {
    SavedArmies a;
    currentCampaign = &a.campaign;
    for (auto _ : state) saveBattle("campaign.sav", *a.battle);
    currentCampaign = nullptr;
}
BENCHMARK(BM_SaveCampaignBattle)->Unit(benchmark::kMillisecond);

} // namespace
