#include "campaign/world/terrain_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/files/terrain_writer.h"

namespace {

constexpr int32_t Cell = TerrainCellSize;

// 7 x 4: an odd width, a row of one code (a run), rows of mixed codes (literals) and two
// rows alike (sharing their bytes).
constexpr uint16_t GridW = 7, GridH = 4;
const std::vector<uint8_t> grid = {
    1, 2, 3, 4, 5, 6, 7,
    9, 9, 9, 9, 9, 9, 9,
    15, 0, 15, 0, 12, 12, 12,
    1, 2, 3, 4, 5, 6, 7,
};

class TerrainFileTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::create_directories("art");
    }
    void put(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(writeHostFile("art/terrmap.ter", bytes)); }
    std::vector<uint8_t> sample() { return kit::writeTerrainFile(kit::encodeTerrain(GridW, GridH, grid)); }
    std::string loadError(TerrainGrid& terrain) {
        try {
            terrain.load(CampaignTerrainFile);
        } catch (const Error& e) {
            return e.message() ? e.message() : "<no message>";
        }
        return "<no error>";
    }
};

TEST_F(TerrainFileTest, ReadsEveryCellAndWritesTheSameBytesBack) {
    const std::vector<uint8_t> file = sample();
    put(file);
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    ASSERT_EQ(terrain.width(), GridW);
    ASSERT_EQ(terrain.height(), GridH);
    for (int y = 0; y < GridH; ++y)
        for (int x = 0; x < GridW; ++x) {
            // The cell's corner and its far corner less the smallest step are both in it.
            EXPECT_EQ(terrain.codeAt({x * Cell, y * Cell}), grid[y * GridW + x]) << x << "," << y;
            EXPECT_EQ(terrain.codeAt({x * Cell + Cell - 1, y * Cell + Cell - 1}), grid[y * GridW + x]) << x << "," << y;
        }
    EXPECT_EQ(terrain.rowOffsets()[3], terrain.rowOffsets()[0]);

    kit::TerrainFile parts;
    parts.width = terrain.width();
    parts.height = terrain.height();
    parts.rowOffsets = terrain.rowOffsets();
    parts.coded = terrain.codedData();
    EXPECT_EQ(kit::writeTerrainFile(parts), file);
}

TEST_F(TerrainFileTest, OneRunCoversTwoHundredAndFiftySixCells) {
    put({0, 1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x37});
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    const int32_t columns[] = {0, 1, 2, 101, 254, 255};
    for (int32_t x : columns) EXPECT_EQ(terrain.codeAt({x * Cell, 0}), x % 2 ? 7 : 3) << x;
    EXPECT_EQ(terrain.codeAt({256 * Cell, 0}), TerrainOutside);
}

struct PositionCase {
    int32_t x, y;
    uint8_t code;
};

TEST_F(TerrainFileTest, PositionsOutsideTheGridAreOpenCountry) {
    put(sample());
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    const PositionCase cases[] = {
        {-3 * 65536, 2 * 65536, 1},            // -3.0 still falls in column 0
        {-Cell + 1, -Cell + 1, 1},
        {-Cell, 0, TerrainOutside},
        {0, -Cell, TerrainOutside},
        {GridW * Cell - 1, 0, 7},
        {GridW * Cell, 0, TerrainOutside},
        {0, GridH * Cell - 1, 1},
        {0, GridH * Cell, TerrainOutside},
        {INT32_MIN, INT32_MAX, TerrainOutside},
    };
    for (const PositionCase& c : cases) EXPECT_EQ(terrain.codeAt({c.x, c.y}), c.code) << c.x << "," << c.y;
    EXPECT_EQ(TerrainGrid().codeAt({0, 0}), TerrainOutside);
}

TEST_F(TerrainFileTest, WindowAroundAPosition) {
    put(sample());
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    const uint8_t O = TerrainOutside;
    uint8_t out[26];
    out[9] = 0xEE;
    // Around the corner cell five of nine are outside.
    terrainWindow(&terrain, out, {Cell / 2, Cell / 2}, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9), (std::vector<uint8_t>{O, O, O, O, 1, 2, O, 9, 9}));
    EXPECT_EQ(out[9], 0xEE);
    // An even length starts len / 2 before the centre's cell.
    terrainWindow(&terrain, out, {6 * Cell, 3 * Cell}, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{12, 12, 6, 7}));
    terrainWindow(nullptr, out, {0, 0}, 5);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 25), std::vector<uint8_t>(25, O));
    out[0] = 0xEE;
    terrainWindow(&terrain, out, {0, 0}, 0);
    EXPECT_EQ(out[0], 0xEE);
}

struct DamageCase {
    const char* what;
    std::vector<uint8_t> file;
};

TEST_F(TerrainFileTest, ADamagedFileIsAnErrorNamingIt) {
    // Width 4 needs two bytes a row.
    auto header = [](uint16_t w, uint16_t h, uint32_t length, std::vector<uint32_t> offsets, std::vector<uint8_t> coded) {
        kit::TerrainFile parts{w, h, std::move(offsets), std::move(coded)};
        std::vector<uint8_t> file = kit::writeTerrainFile(parts);
        file[4] = uint8_t(length);
        file[5] = uint8_t(length >> 8);
        file[6] = uint8_t(length >> 16);
        file[7] = uint8_t(length >> 24);
        return file;
    };
    const DamageCase cases[] = {
        {"empty", {}},
        {"short header", {4, 0, 1, 0, 2, 0, 0}},
        {"offsets missing", header(4, 3, 2, {0, 0}, {})},
        {"coded data cut short", header(4, 1, 3, {0}, {0x81, 0x11})},
        {"length beyond any file", header(4, 1, 0xFFFFFFFF, {0}, {0x81, 0x11})},
        {"offset beyond the data", header(4, 2, 2, {0, 3}, {0x81, 0x11})},
        {"offset at the end", header(4, 1, 2, {2}, {0x81, 0x11})},
        {"literal past the end", header(4, 1, 2, {0}, {0x01, 0x11})},
        {"run without its byte", header(4, 1, 3, {0}, {0x00, 0x11, 0x81})},
        {"row decodes short", header(4, 1, 2, {0}, {0x00, 0x11})},
        {"huge literal", header(4, 1, 3, {0}, {0x7F, 0x11, 0x22})},
    };
    put(sample());
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    for (const DamageCase& c : cases) {
        put(c.file);
        const std::string message = loadError(terrain);
        EXPECT_NE(message.find("Campaign Terrain file art\\terrmap.ter is damaged"), std::string::npos)
            << c.what << ": " << message;
        // The grid read before stays whole.
        EXPECT_EQ(terrain.width(), GridW) << c.what;
        EXPECT_EQ(terrain.codeAt({2 * Cell, 2 * Cell}), 15) << c.what;
    }
}

TEST_F(TerrainFileTest, EdgesOfSoundFiles) {
    TerrainGrid terrain;
    // Bytes after the coded rows are ignored.
    std::vector<uint8_t> file = sample();
    file.push_back(0x55);
    put(file);
    terrain.load(CampaignTerrainFile);
    EXPECT_EQ(terrain.codeAt({6 * Cell, 2 * Cell}), 12);
    // A grid without cells, and rows with a literal longer than the row.
    put(kit::writeTerrainFile(kit::encodeTerrain(0, 3, {})));
    terrain.load(CampaignTerrainFile);
    EXPECT_EQ(terrain.height(), 3);
    EXPECT_EQ(terrain.codeAt({0, 0}), TerrainOutside);
    put({3, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x45, 0x67, 0x89});
    terrain.load(CampaignTerrainFile);
    EXPECT_EQ(terrain.codeAt({2 * Cell, 0}), 6);
    EXPECT_EQ(terrain.codeAt({3 * Cell, 0}), TerrainOutside);
}

TEST_F(TerrainFileTest, AMissingFileStopsTheCampaign) {
    TerrainGrid terrain;
    EXPECT_THROW(terrain.load(CampaignTerrainFile), Error);
}

} // namespace
