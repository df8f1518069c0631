// Arbitrary files as a campaign scenario: the fixed chunks, the order of battle and the
// changing chunks into a campaign, then the ports linked, the world hashed and written again.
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
    return 0;
}
