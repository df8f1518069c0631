#include "battle/ground/line_of_sight.h"

#include "battle/ground/battle_distances.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"

namespace {

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// Points this near always see each other.
bool alwaysSeen(int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ) {
    const int64_t ddx = magnitude(int64_t(toX) - fromX), ddz = magnitude(int64_t(toZ) - fromZ);
    const int64_t octagonal = ddx > ddz ? ddx + ddz / 2 : ddz + ddx / 2;
    return octagonal < battledistance::AlwaysSeen;
}

// The sight line between two cells of the finest level.
bool cellsSee(const Terrain& terrain, int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    if (ax == bx && az == bz) return tile::cover(terrain.tileAt(ax, az)) == 0;

    int32_t eye = terrain.vertexHeight(ax, az);
    for (int i = 0; i < 2; ++i)
        if (eye < 255) ++eye;
    const int32_t rise = terrain.vertexHeight(bx, bz) - eye;

    const int32_t cdx = bx - ax, cdz = bz - az;
    const bool alongX = magnitude(cdx) >= magnitude(cdz);
    const int32_t major = int32_t(alongX ? magnitude(cdx) : magnitude(cdz));
    const int32_t minor = int32_t(alongX ? magnitude(cdz) : magnitude(cdx));
    const int32_t stepX = cdx < 0 ? -1 : 1, stepZ = cdz < 0 ? -1 : 1;
    const int32_t riseStep = rise / major, riseRest = int32_t(magnitude(rise) % major), riseSign = rise < 0 ? -1 : 1;

    const TerrainLevel& level = terrain.finest();
    int32_t x = ax, z = az, sight = eye;
    int32_t minorError = major / 2, riseError = major / 2;
    for (int32_t i = 0; i < major; ++i) {
        if (alongX) x += stepX;
        else z += stepZ;
        minorError += minor;
        if (minorError >= major) {
            minorError -= major;
            if (alongX) z += stepZ;
            else x += stepX;
        }
        sight += riseStep;
        riseError += riseRest;
        if (riseError >= major) {
            riseError -= major;
            sight += riseSign;
        }
        // Summed wide: a high cell with an obstruction must not wrap round to low ground.
        const int32_t ground = level.vertexHeight(x, z) + tile::sightObstruction(level.tileAt(x, z));
        if (ground > sight) return false;
    }
    return true;
}

} // namespace

bool hasLineOfSight(const Terrain& terrain, int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ) {
    if (alwaysSeen(fromX, fromZ, toX, toZ)) return true;
    return cellsSee(terrain, Terrain::cellIndex(fromX >> 6), Terrain::cellIndex(fromZ >> 6), Terrain::cellIndex(toX >> 6),
                    Terrain::cellIndex(toZ >> 6));
}

static_assert(Terrain::FinestCells == 128, "a cell index takes 7 bits of the memo's key");

void SightMemo::checkGround(const Terrain& terrain) {
    check_ = false;
    const TerrainLevel& level = terrain.finest();
    if (terrain_ == &terrain && heights_ == level.heights() && tiles_ == level.tiles()) return;
    terrain_ = &terrain;
    heights_ = level.heights();
    tiles_ = level.tiles();
    slots_.assign(Slots, 0);
}

bool SightMemo::sees(const Terrain& terrain, int32_t fromX, int32_t fromZ, int32_t toX, int32_t toZ) {
    if (alwaysSeen(fromX, fromZ, toX, toZ)) return true;
    if (check_) checkGround(terrain);
    const int32_t ax = Terrain::cellIndex(fromX >> 6), az = Terrain::cellIndex(fromZ >> 6);
    const int32_t bx = Terrain::cellIndex(toX >> 6), bz = Terrain::cellIndex(toZ >> 6);
    const uint32_t cells = uint32_t(ax) << 21 | uint32_t(az) << 14 | uint32_t(bx) << 7 | uint32_t(bz);
    // An odd multiple and a shift folding the top into the bottom: each undoable on 28 bits.
    uint32_t mixed = (cells * 2654435761u) & 0xFFFFFFF;
    mixed ^= mixed >> 14;
    const uint32_t index = mixed >> 11, rest = mixed & 0x7FF;
    uint16_t& slot = slots_[index];
    if ((slot & 1) && uint32_t(slot >> 2) == rest) return slot & 2;
    const bool seen = cellsSee(terrain, ax, az, bx, bz);
    slot = uint16_t(rest << 2 | uint32_t(seen) << 1 | 1);
    return seen;
}
