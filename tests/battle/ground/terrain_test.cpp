#include "battle/ground/terrain.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "battle/ground/tile_codes.h"
#include "framework/core/error.h"

namespace {

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message() ? e.message() : "";
    }
    return "no error";
}

TEST(TileCodes, ShapeTablesAreInverse) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(tile::shapeToMask[tile::maskToShape[i]], i);
        EXPECT_EQ(tile::maskToShape[tile::shapeToMask[i]], i);
    }
}

TEST(TileCodes, AttributesByNamedAccessor) {
    struct Row {
        uint8_t code, ramp, texture, cover, sight, infantry, cavalry, artillery;
    };
    const Row rows[] = {
        {0, 7, 0, 0, 0, 64, 128, 32},     {15, 7, 0, 0, 0, 64, 128, 32},  {16, 5, 0, 0, 0, 255, 255, 255},
        {47, 4, 3, 0, 0, 255, 255, 255},  {48, 5, 3, 0, 0, 255, 255, 255}, {64, 5, 0, 0, 2, 255, 255, 255},
        {65, 1, 2, 3, 1, 255, 255, 255},  {66, 1, 3, 2, 1, 255, 255, 255}, {68, 3, 3, 2, 1, 255, 255, 255},
        {69, 1, 0, 0, 0, 255, 255, 255},  {75, 7, 0, 0, 0, 255, 255, 255}, {76, 0, 0, 0, 0, 255, 255, 255},
        {79, 6, 3, 0, 0, 255, 255, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.code));
        EXPECT_EQ(tile::ramp(r.code), r.ramp);
        EXPECT_EQ(tile::texture(r.code), r.texture);
        EXPECT_EQ(tile::cover(r.code), r.cover);
        EXPECT_EQ(tile::sightObstruction(r.code), r.sight);
        EXPECT_EQ(tile::speed(r.code, tile::Arm::Infantry), r.infantry);
        EXPECT_EQ(tile::speed(r.code, tile::Arm::Cavalry), r.cavalry);
        EXPECT_EQ(tile::speed(r.code, tile::Arm::Artillery), r.artillery);
        EXPECT_EQ(tile::commandSpeed(r.code), r.cavalry);
        EXPECT_EQ(tile::attributes(r.code).look & 0x80, 0);
    }
    EXPECT_EQ(messageOf([] { tile::attributes(80); }), "Array out of range (id=80)");
}

TEST(TileCodes, OldNumberingConverts) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {47, 47}, {48, 64}, {57, 67}, {58, 65}, {62, 75},
                                                 {66, 79}, {67, 69}, {100, 69}, {255, 69}};
    for (auto [old, now] : cases) EXPECT_EQ(tile::fromOldNumbering(old), now) << int(old);
}

TEST(Terrain, CellIndexAndWorld) {
    const std::pair<int32_t, int32_t> cells[] = {{-7681, 0}, {-7680, 0}, {-7561, 0}, {-7560, 1}, {0, 64},
                                                 {7679, 127}, {7680, 127}, {INT32_MIN, 0}, {INT32_MAX, 127}};
    for (auto [coordinate, cell] : cells) EXPECT_EQ(Terrain::cellIndex(coordinate), cell) << coordinate;
    EXPECT_EQ(Terrain::cellToWorld(0), -7680);
    EXPECT_EQ(Terrain::cellToWorld(127), 7560);
    const int levels[] = {0, 0, 1, 2, 3};
    for (int zoom = 0; zoom < 5; ++zoom) EXPECT_EQ(Terrain::levelForZoom(zoom), levels[zoom]);
    EXPECT_THROW(Terrain::levelForZoom(5), Error);
    EXPECT_THROW(Terrain::levelForZoom(-1), Error);
}

TEST(Terrain, LevelsAndTheirBytes) {
    Terrain terrain;
    const int cells[] = {128, 64, 32, 16}, sizes[] = {120, 240, 480, 960};
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(terrain.level(l).cells(), cells[l]);
        EXPECT_EQ(terrain.level(l).cellSize(), sizes[l]);
    }
    EXPECT_EQ(terrain.gridBytes(), 44004u);
    EXPECT_THROW(terrain.level(4), Error);
}

TEST(Terrain, AccessorsAreCheckedOffTheGrid) {
    Terrain terrain;
    TerrainLevel& l = terrain.finest();
    for (uint8_t& h : l.heights()) h = 9;
    for (uint8_t& t : l.tiles()) t = 65;
    // Off the grid on every side: the values a line of sight or a search takes there.
    const std::pair<int32_t, int32_t> off[] = {{-1, 0}, {0, -1}, {128, 5}, {5, 128}, {INT32_MIN, INT32_MAX}};
    for (auto [x, z] : off) EXPECT_EQ(terrain.tileAt(x, z), 69) << x << "," << z;
    EXPECT_EQ(terrain.vertexHeight(128, 128), 9);
    const std::pair<int32_t, int32_t> offVertex[] = {{-1, 1}, {1, -1}, {129, 0}, {0, 129}};
    for (auto [x, z] : offVertex) EXPECT_EQ(terrain.vertexHeight(x, z), 0) << x << "," << z;
    l.setTile(-1, 0, 3);
    l.setVertexHeight(129, 0, 3);
    EXPECT_EQ(terrain.tileAt(127, 0), 65);
}

TEST(Terrain, CoarseHeightsAverageTheFineNeighbourhood) {
    Terrain terrain;
    TerrainLevel& fine = terrain.finest();
    fine.setVertexHeight(0, 0, 40);
    fine.setVertexHeight(1, 0, 8);
    fine.setVertexHeight(0, 1, 4);
    fine.setVertexHeight(1, 1, 2);      // corner: 54 / 4
    fine.setVertexHeight(10, 0, 60);    // edge (5, 0) of level 1: 60 / 6
    fine.setVertexHeight(20, 20, 90);   // inside (10, 10): 90 / 9
    fine.setVertexHeight(128, 128, 33); // far corner: 33 / 4
    terrain.buildCoarseLevels();
    const TerrainLevel& coarse = terrain.level(1);
    EXPECT_EQ(coarse.vertexHeight(0, 0), 54 / 4);
    EXPECT_EQ(coarse.vertexHeight(5, 0), 60 / 6);
    EXPECT_EQ(coarse.vertexHeight(10, 10), 90 / 9);
    EXPECT_EQ(coarse.vertexHeight(64, 64), 33 / 4);
    EXPECT_EQ(terrain.level(2).vertexHeight(5, 5), 10 / 9);  // level 2 from level 1, not from 0
}

TEST(Terrain, CoarseTilesMergeByFamilyThenMajority) {
    struct Case {
        const char* what;
        uint8_t tl, tr, bl, br, expected;
    };
    const uint8_t cross = tile::maskToShape[15];
    const Case cases[] = {
        // A water child keeps only its outer edges: a full crossing at the top-right gives east
        // and north.
        {"one water child", 69, cross, 69, 69, tile::maskToShape[tile::East | tile::North]},
        {"water before roads", 16 + cross, 69, 69, tile::maskToShape[tile::South], tile::maskToShape[tile::South]},
        {"third family", 69, 48 + cross, 70, 16 + cross, uint8_t(48 + tile::maskToShape[tile::East | tile::North])},
        {"road tie to the first family", 16 + cross, 32 + cross, 69, 69, uint8_t(16 + tile::maskToShape[7])},
        {"second family more", 32 + cross, 32 + cross, 16 + cross, 69, uint8_t(32 + tile::maskToShape[15])},
        {"top-right wins", 69, 70, 70, 71, 70},
        {"all differ: top-left", 69, 70, 71, 72, 69},
        {"bottom-left pair", 69, 70, 71, 71, 71},
        {"top-left pair wins a tie", 69, 70, 69, 70, 69},
    };
    for (const Case& c : cases) {
        Terrain terrain;
        TerrainLevel& fine = terrain.finest();
        for (uint8_t& t : fine.tiles()) t = 76;
        fine.setTile(2, 2, c.tl);
        fine.setTile(3, 2, c.tr);
        fine.setTile(2, 3, c.bl);
        fine.setTile(3, 3, c.br);
        terrain.buildCoarseLevels();
        EXPECT_EQ(terrain.level(1).tileAt(1, 1), c.expected) << c.what;
    }
}

TEST(Terrain, GroundHeightInterpolatesAndIsZeroOffTheField) {
    Terrain terrain;
    TerrainLevel& fine = terrain.finest();
    for (uint8_t& h : fine.heights()) h = 10;
    fine.setVertexHeight(1, 0, 11);
    fine.setVertexHeight(1, 1, 11);
    fine.setVertexHeight(127, 127, 20);
    fine.setVertexHeight(128, 127, 20);
    fine.setVertexHeight(127, 128, 20);
    fine.setVertexHeight(128, 128, 30);
    terrain.buildCoarseLevels();
    struct Case {
        int zoom;
        int32_t x, z, height;
    };
    const Case cases[] = {
        {0, -7680, -7680, 80},       // a vertex: 8 x its byte
        {0, -7620, -7680, 84},       // halfway between 10 and 11
        {0, -7681, -7680, 0},        // just west of the field: not extrapolated from cell 0
        {0, -7680, -7681, 0},        // just north of it
        {0, -7800, -7680, 0},        // a whole cell west
        {0, 7680, 0, 0},             // the east edge itself counts as off the field
        {0, 7679, 7679, 238},        // last cell, near its far corner (30)
        {0, INT32_MIN, 0, 0},
        {0, INT32_MAX, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrain.groundHeight(c.zoom, c.x, c.z), c.height) << c.zoom << " " << c.x << "," << c.z;
    // The coarse levels answer from their own grids.
    EXPECT_EQ(terrain.groundHeight(0, 7600, 7600), 168);
    EXPECT_EQ(terrain.groundHeight(4, 7600, 7600), 86);
}

TEST(Terrain, LoaderRefusesWrongSizeAndUnknownCodes) {
    Terrain terrain;
    std::vector<uint8_t> heights(129 * 129, 7), tiles(128 * 128, 69);
    terrain.finest().setVertexHeight(3, 3, 99);

    EXPECT_EQ(messageOf([&] { terrain.loadFinest(1, 64, heights, tiles); }), "Grid size is wrong in battle file");
    tiles[128 * 5 + 3] = 80;
    EXPECT_EQ(messageOf([&] { terrain.loadFinest(1, 128, heights, tiles); }),
              "Tile code 80 at cell (3, 5) is not a battlefield tile");
    EXPECT_EQ(terrain.vertexHeight(3, 3), 99) << "a refused grid changes nothing";

    // In the older numbering the same byte is ground of kind 69.
    terrain.loadFinest(0, 128, heights, tiles);
    EXPECT_EQ(terrain.tileAt(3, 5), 69);
    tiles[0] = 66;
    tiles[1] = 57;
    terrain.loadFinest(0, 128, heights, tiles);
    EXPECT_EQ(terrain.tileAt(0, 0), 79);
    EXPECT_EQ(terrain.tileAt(1, 0), 67);
    EXPECT_EQ(terrain.vertexHeight(3, 3), 7);
    EXPECT_EQ(terrain.level(3).vertexHeight(8, 8), 7) << "the coarse levels follow";
    tiles[0] = 75;
    tiles[128 * 5 + 3] = 79;
    terrain.loadFinest(1, 128, heights, tiles);
    EXPECT_EQ(terrain.tileAt(0, 0), 75);
}

} // namespace
