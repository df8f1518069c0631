// Arbitrary files as a campaign scenario: the fixed chunks, the order of battle and the
// changing chunks (with the state of play) into a campaign against the computer, then the ports
// linked, the world hashed and written again, and one turn of the computer played on what was
// read: it measures from every position, order and remembered point the file gave.
#include <cstdint>

#include "campaign/files/campaign_files.h"
#include "campaign/files/world_chunks.h"
#include "campaign/game/campaign_game.h"
#include "framework/core/error.h"
#include "framework/files/chunk_file.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world_test::WorldOptions options;
    // One player on side 1: the formations read get the opponent's records.
    options.options.players = 1;
    options.options.ownSide = 1;
    options.options.random1.seed(1);
    writeFuzzFile("start.cam", data, size);
    CampaignGame game;
    game.world = std::make_unique<CampaignWorld>();
    try {
        readNewCampaign("start.cam", game);
    } catch (const Error&) {
        return 0;
    }
    worldHash(*game.world);
    try {
        ChunkWriter writer("again.sav", SavedCampaignFile, "Saved Campaign", 1, 8);
        writeCampaignWorldChunks(writer, game);
        writer.close();
    } catch (const Error&) {
    }
    game.opponent = std::make_unique<ComputerOpponent>();
    game.opponent->setUp(*game.world, 2, true);
    try {
        game.opponent->takeTurn(*game.world, &game.clock);
    } catch (const Error&) {
    }
    return 0;
}
