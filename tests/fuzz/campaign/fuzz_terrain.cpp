// Arbitrary files as the campaign terrain: load, then look up the first, middle and last
// cells of every row, the cells just outside, and windows around the corners.
#include <cstdint>

#include "campaign/world/terrain_grid.h"
#include "framework/core/error.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("t.ter", data, size);
    TerrainGrid terrain;
    try {
        terrain.load("t.ter");
    } catch (const Error&) {
        return 0;
    }
    const int64_t w = terrain.width(), h = terrain.height();
    unsigned sum = 0;
    for (int64_t y = -1; y <= h; ++y) {
        const int64_t columns[] = {-1, 0, 1, w / 2, w - 2, w - 1, w};
        for (int64_t x : columns) {
            const uint8_t code = terrain.codeOfCell(x, y);
            if (code > 15) __builtin_trap();
            sum += code;
        }
    }
    uint8_t window[49];
    const MapPoint corners[] = {{0, 0}, {int32_t(w * TerrainCellSize - 1), int32_t(h * TerrainCellSize - 1)}};
    for (const MapPoint& at : corners) {
        terrainWindow(&terrain, window, at, 7);
        sum += terrain.codeAt(at) + window[48];
    }
    return sum == 0xFFFFFFFF;
}
