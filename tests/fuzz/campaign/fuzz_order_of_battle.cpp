// Arbitrary bytes as an order-of-battle chunk, read with a world of the small scenario's places
// (so place ids are looked up) and without one, as battle files are; what was read is written
// again and its references walked.
#include <cstdint>
#include <vector>

#include "campaign/files/order_of_battle_chunk.h"
#include "framework/core/error.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> chunk(data, data + size);
    static world_test::WorldOptions options;
    for (bool withWorld : {true, false}) {
        CampaignWorld world;
        world_test::buildSmallStatics(world);
        try {
            decodeOrderOfBattle(chunk, 0, world.sides, withWorld ? &world : nullptr);
        } catch (const Error&) {
        }
        // Whatever was read is a tree the game can use.
        try {
            encodeOrderOfBattle(world.sides, withWorld ? &world : nullptr, 0);
        } catch (const Error&) {
        }
        for (Formation* f = world.sides.first; f; f = f->nextSibling)
            for (Formation* c = f->firstChild; c; c = c->nextSibling) {
                const uint32_t ref = encodeUnitRef(world.sides, c);
                if (ref != NoReference && decodeUnitRef(world.sides, ref) != c) __builtin_trap();
            }
        sideListHash(world.sides);
    }
    return 0;
}
