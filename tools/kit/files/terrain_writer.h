// The campaign terrain file "art\terrmap.ter": a grid of 4-bit terrain codes, two cells a
// byte (the even cell in the high four bits), each row coded in packets: a control byte c of
// 0 to 127 and c + 1 literal bytes, or c of 128 to 255 and one byte standing for 257 - c
// copies. Little-endian: width, height (16 bits each), the length L of the coded data, one
// 32-bit offset into the coded data per row, then the L coded bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace kit {

// The parts of a terrain file as they lie in it.
struct TerrainFile {
    uint16_t width = 0;    // cells
    uint16_t height = 0;   // rows
    std::vector<uint32_t> rowOffsets;   // one a row, from the start of the coded data
    std::vector<uint8_t> coded;
};

// Codes a grid (width x height codes 0 to 15, row by row); rows that code alike share their
// bytes. Codes above 15 keep their low four bits.
TerrainFile encodeTerrain(uint16_t width, uint16_t height, const std::vector<uint8_t>& codes);
// Header, offsets and coded data, as the parts say (nothing is checked, so a test can write a
// damaged file).
std::vector<uint8_t> writeTerrainFile(const TerrainFile& file);

} // namespace kit
