// Arbitrary files as battle files: a battle scenario (type 3), a saved battle (type 4) or a
// battle saved inside a campaign (type 5), read as the game reads them. What was read must be a
// whole order of battle with every order one of the nine and every field object on the field,
// and must write again; a campaign battle then goes back to its campaign. Errors are fine.
#include <cstdint>
#include <filesystem>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/files/saved_battles.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"
#include "tests/fuzz/fuzz_input_dir.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

using namespace battle_test;

namespace {

void check(const BattleGame& battle) {
    if (!army_test::treeFault(*battle.sides).empty()) __builtin_trap();
    for (Formation* f : army_test::everyFormation(*battle.sides)) {
        const FormationUnit* u = unitOf(f);
        if (u && (u->order.type < 0 || u->order.type >= OrderTypeCount)) __builtin_trap();
    }
    SceneryIterator objects(*battle.fieldObjects);
    while (const GridObject* o = objects.next()) {
        GridObject::Record r{};
        o->save(r);
        if (r[9] > 22) __builtin_trap();
    }
    if (battle.clock.timeOfDay >= CentisecondsPerDay) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    // A loaded campaign reads the map's terrain first.
    std::filesystem::create_directories("art");
    std::filesystem::create_directories("gamedata");
    if (!writeHostFile("art/terrmap.ter", kit::writeTerrainFile(kit::encodeTerrain(2, 2, {7, 7, 7, 3})))) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameOptions options;
    options.players = 2;
    gameOptions = &options;
    installBattleServices();
    writeFuzzFile("battle.btl", data, size);
    uint8_t type = 0;
    try {
        ChunkReader probe("battle.btl", AnyChunkFile);
        type = probe.fileType();
    } catch (const Error&) {
        return 0;
    }
    if (type == BattleScenarioFile) {
        CurrentBattle battle(nullptr);
        try {
            readBattleScenario("battle.btl", *battle);
        } catch (const Error&) {
            return 0;
        }
        check(*battle);
        try {
            saveBattle("again.sav", *battle);
        } catch (const Error&) {
        }
        return 0;
    }
    if (type != SavedBattleFile && type != CampaignBattleFile) return 0;
    SavedBattleLoad load;
    try {
        ChunkReader reader("battle.btl", AnyChunkFile);
        load.read(reader, type);
    } catch (const Error&) {
        return 0;
    }
    check(*load.battle());
    try {
        saveBattle("again.sav", *load.battle());
        // The work file came from the input: going back may find it damaged.
        if (load.campaign()) load.returnToCampaign();
    } catch (const Error&) {
    }
    return 0;
}
