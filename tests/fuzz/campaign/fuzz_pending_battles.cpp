// Arbitrary files as a battle saved inside a campaign: its order of battle, the pending battles
// decoded against it and the embedded work file written out; the work file is then read back
// into a campaign on the small scenario, as after the battle.
#include <cstdint>

#include "campaign/files/campaign_files.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world_test::WorldOptions options;
    writeFuzzFile("battle.sav", data, size);
    CampaignGame game;
    game.world = std::make_unique<CampaignWorld>();
    world_test::buildSmallScenario(*game.world, false);
    SideList battleSides;
    try {
        ChunkReader reader("battle.sav", AnyChunkFile);
        readOrderOfBattle(reader, battleSides, nullptr);
        readPendingBattles(reader, game, battleSides);
        encodePendingBattles(*game.world);
        game.world->encounters.clear();
        extractTemporaryCampaign(reader, game);
    } catch (const Error&) {
        game.world->encounters.clear();
        return 0;
    }
    try {
        std::swap(game.world->sides.first, battleSides.first);
        readTemporaryCampaign(game.workFilePath.c_str(), game);
        worldHash(*game.world);
    } catch (const Error&) {
    }
    return 0;
}
