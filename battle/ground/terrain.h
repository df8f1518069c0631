// The battlefield: a square of 15360 world units centred on the origin (x east, z south, y
// up), kept at four levels of detail. Level 0 (128 x 128 cells of 120 units) is generated or
// loaded; levels 1-3 are derived from it. Nothing changes the grids during a battle.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "battle/ground/terrain_level.h"

class Digest;
class Random;
class SceneryGrid;

class Terrain {
public:
    static constexpr int32_t MapSize = 15360;
    static constexpr int32_t HalfMap = MapSize / 2;
    static constexpr int LevelCount = 4;
    static constexpr int ZoomSteps = 5;
    static constexpr uint16_t FinestCells = 128;
    static constexpr int32_t FinestCellSize = MapSize / FinestCells;

    // The four levels, every height and tile 0.
    Terrain();

    TerrainLevel& level(int index);
    const TerrainLevel& level(int index) const;
    TerrainLevel& finest() { return levels_[0]; }
    const TerrainLevel& finest() const { return levels_[0]; }

    // The level-0 cell of a world x or z, clamped to the grid.
    static int32_t cellIndex(int32_t coordinate) {
        const int64_t cell = (int64_t(coordinate) + HalfMap) / FinestCellSize;
        return int32_t(cell < 0 ? 0 : cell > FinestCells - 1 ? FinestCells - 1 : cell);
    }
    // The western or northern edge of a level-0 cell.
    static int32_t cellToWorld(int32_t index);
    // The level drawn at a camera zoom step (0-4; others refused).
    static int levelForZoom(int zoom);

    // Level 0, checked: a cell off the grid is open ground (69), a vertex off it height 0.
    uint8_t tileAt(int32_t cx, int32_t cz) const { return levels_[0].tileAt(cx, cz); }
    uint8_t vertexHeight(int32_t cx, int32_t cz) const { return levels_[0].vertexHeight(cx, cz); }

    // The ground's height in world units under a world point, on the level of the zoom step;
    // 0 off the field (west or north of it included).
    int32_t groundHeight(int zoom, int32_t x, int32_t z) const;

    // Levels 1-3, each from the one before.
    void buildCoarseLevels();

    // Level 0 from a battle file, then the coarse levels. Refuses a grid of another size
    // ("Grid size is wrong in battle file") and a tile code of 80 or more; version 0 holds the
    // older numbering, converted first. A refused grid leaves the terrain as it was.
    void loadFinest(uint16_t version, uint16_t n, std::span<const uint8_t> heights, std::span<const uint8_t> tiles);

    // The battlefield of a campaign battle from the 3 x 3 campaign terrain codes around the
    // encounter (row by row, centre fifth): level 0, its field objects (into the grid, which
    // is emptied first) and the coarse levels. Every number comes from the given generator.
    void generate(std::span<const uint8_t, 9> codes, Random& random, SceneryGrid& fieldObjects);

    // The bytes of all the levels' grids.
    size_t gridBytes() const;
    // Every level's size, heights and tiles.
    void digest(Digest& digest) const;

private:
    std::array<TerrainLevel, LevelCount> levels_;
};

// The digest of a whole battlefield: the four levels and the field objects' records in the
// grid's order. Two machines that generated the same field have equal digests.
uint64_t battlefieldDigest(const Terrain& terrain, const SceneryGrid& fieldObjects);
