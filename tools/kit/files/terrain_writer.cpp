/*
 * Turns a grid of terrain codes into the row-coded form of the terrain file and then into bytes.
 * encodeTerrain packs each row into nibbles, codes it with byteRun1Row and stores each distinct
 * coded row once. writeTerrainFile writes the header, the per-row offsets and the shared coded
 * bytes in that order.
 */
#include "tools/kit/files/terrain_writer.h"

#include <map>
#include <string>

#include "framework/files/byte_order.h"
#include "tools/kit/images/lbm_writer.h"

namespace kit {

TerrainFile encodeTerrain(uint16_t width, uint16_t height, const std::vector<uint8_t>& codes) {
    TerrainFile file;
    file.width = width;
    file.height = height;
    std::map<std::string, uint32_t> written;
    std::vector<uint8_t> row((width + 1) / 2);
    for (size_t y = 0; y < height; ++y) {
        // The row buffer is reused and bits are OR-ed into it, so it must be cleared for each row.
        // An odd width leaves the last byte's low nibble 0.
        std::fill(row.begin(), row.end(), 0);
        for (size_t x = 0; x < width; ++x) {
            const size_t at = y * width + x;
            // Cells past the end of codes count as 0. Codes 3 then 10 pack into 0x3A.
            const uint8_t code = at < codes.size() ? codes[at] & 0x0F : 0;
            row[x / 2] |= x % 2 ? code : uint8_t(code << 4);
        }
        // The row packets are those of ByteRun1 pictures (runs of up to 128).
        std::vector<uint8_t> packed = byteRun1Row(row.data(), row.size());
        // Rows are keyed by their coded bytes. A row that codes like an earlier one gets that
        // row's offset and adds no bytes.
        auto [it, added] = written.emplace(std::string(packed.begin(), packed.end()), uint32_t(file.coded.size()));
        if (added) file.coded.insert(file.coded.end(), packed.begin(), packed.end());
        file.rowOffsets.push_back(it->second);
    }
    return file;
}

std::vector<uint8_t> writeTerrainFile(const TerrainFile& file) {
    std::vector<uint8_t> out;
    bytes::appendLe16(out, file.width);
    bytes::appendLe16(out, file.height);
    bytes::appendLe32(out, uint32_t(file.coded.size()));
    for (uint32_t offset : file.rowOffsets) bytes::appendLe32(out, offset);
    out.insert(out.end(), file.coded.begin(), file.coded.end());
    return out;
}

} // namespace kit
