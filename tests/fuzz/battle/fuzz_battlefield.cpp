// Arbitrary bytes as the finest level of a battlefield and a few battle points: the grid goes in
// through the battle file's checked loader, then the coarse levels, the generator's shaping,
// smoothing and walks, the ground height at every zoom and lines of sight between the points.
//   byte 0      bit 0: current tile numbering (else the older one); bit 1: size from bytes 1-2
//   bytes 1-2   the grid's size when bit 1 is set (anything but 128 is refused)
//   bytes 3-34  four points (x, z), signed 32-bit little-endian battle positions
//   the rest    heights, then tiles, repeated until both grids are full
#include <cstdint>
#include <vector>

#include "battle/ground/line_of_sight.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "framework/core/error.h"
#include "framework/core/random.h"
#include "framework/files/byte_order.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bytes::ByteReader in(data, size);
    const uint8_t flags = in.u8();
    const uint16_t n = in.le16();
    int32_t p[8];
    for (int32_t& v : p) v = int32_t(in.le32());
    const uint8_t* rest = in.ok() ? data + in.position() : nullptr;
    const size_t restSize = in.ok() ? in.remaining() : 0;

    std::vector<uint8_t> heights(129 * 129), tiles(128 * 128);
    for (size_t i = 0; restSize && i < heights.size(); ++i) heights[i] = rest[i % restSize];
    for (size_t i = 0; restSize && i < tiles.size(); ++i) tiles[i] = rest[(heights.size() + i) % restSize];

    Terrain terrain;
    try {
        terrain.loadFinest(flags & 1, (flags & 2) ? n : 128, heights, tiles);
    } catch (const Error&) {
        return 0;
    }
    unsigned sum = 0;
    for (int l = 0; l < Terrain::LevelCount; ++l)
        for (uint8_t t : terrain.level(l).tiles())
            if (t >= tile::CodeCount) __builtin_trap();
    for (int zoom = 0; zoom < Terrain::ZoomSteps; ++zoom)
        for (int i = 0; i < 8; i += 2) {
            const int32_t h = terrain.groundHeight(zoom, p[i] >> 6, p[i + 1] >> 6) + terrain.groundHeight(zoom, p[i], p[i + 1]);
            if (h < 0 || h > 2 * 8 * 255) __builtin_trap();
            sum += unsigned(h);
        }
    sum += hasLineOfSight(terrain, p[0], p[1], p[2], p[3]);
    sum += hasLineOfSight(terrain, p[2], p[3], p[0], p[1]);
    sum += hasLineOfSight(terrain, p[4], p[5], p[6], p[7]);

    TerrainLevel& level = terrain.finest();
    Random random;
    random.seed(uint32_t(p[4]) ^ uint32_t(p[5]));
    level.shapeTiles();
    level.smooth();
    level.blendSquare(p[6] % 200, p[7] % 200, uint8_t(p[6]), (p[5] & 15) - 2);
    level.raiseHill(p[4] % 200, p[5] % 200, uint8_t(p[7]), p[6] % 100, random);
    level.layRoad(p[0] % 300, p[1] % 300, p[2] % 300, p[3] % 300, p[7] % 64, random);
    if (flags & 4) level.cutRiver(random);
    terrain.buildCoarseLevels();
    for (int l = 0; l < Terrain::LevelCount; ++l)
        for (uint8_t t : terrain.level(l).tiles())
            if (t >= tile::CodeCount) __builtin_trap();
    sum += hasLineOfSight(terrain, p[6], p[7], p[0], p[1]);
    return sum == 0xFFFFFFFF;
}
