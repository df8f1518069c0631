// The campaign terrain grid made from the theatre's geography: water where the sea and the
// lakes are, passable land under the cities, every code one the game knows, the same bytes on
// every run, and the data tree's file is exactly what the sources give.
#include "tools/kit/geo/terrain_raster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/kit/files/terrain_writer.h"
#include "tools/kit/theatre/theatre_statics.h"

namespace {

using namespace kit::geo;

const std::string GeoDir = MRK_SOURCE_DIR "/data/geo";

class TheatreTerrain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        projection_ = new MapProjection;
        sources_ = new TerrainSources;
        ASSERT_TRUE(readProjection(GeoDir + "/projection.txt", *projection_, error)) << error;
        ASSERT_TRUE(readTerrainSources(GeoDir, *sources_, error)) << error;
        // As the data build gives them: every place of the history stands on land.
        const kit::TheatreSources history = kit::readTheatreSources(MRK_SOURCE_DIR "/data/campaign", error);
        ASSERT_EQ(error, "");
        sources_->landmarks = kit::placeLandmarks(history);
        grid_ = new TerrainCells(rasteriseTerrain(*projection_, *sources_));
    }
    static void TearDownTestSuite() {
        delete grid_;
        delete sources_;
        delete projection_;
    }
    static uint8_t codeAt(double lat, double lon) {
        XY p = projectPixels(*projection_, {lat, lon});
        return grid_->at(int(p.x) / CellPixels, int(p.y) / CellPixels);
    }
    static std::vector<uint8_t> fileBytes() {
        return kit::writeTerrainFile(kit::encodeTerrain(uint16_t(grid_->width), uint16_t(grid_->height), grid_->codes));
    }
    static MapProjection* projection_;
    static TerrainSources* sources_;
    static TerrainCells* grid_;
};
MapProjection* TheatreTerrain::projection_ = nullptr;
TerrainSources* TheatreTerrain::sources_ = nullptr;
TerrainCells* TheatreTerrain::grid_ = nullptr;

bool impassable(uint8_t code) { return code <= CoastalWater || code >= 10; }

TEST_F(TheatreTerrain, WaterIsImpassableAndTheCitiesStandOnLand) {
    ASSERT_EQ(grid_->width, 480);
    ASSERT_EQ(grid_->height, 340);
    struct Place {
        const char* name;
        double lat, lon;
    };
    const Place water[] = {
        {"the Atlantic off Cape Hatteras", 35.10, -75.20}, {"the Atlantic off Charleston", 32.40, -79.40},
        {"Chesapeake Bay", 37.60, -76.15},                  {"Chesapeake Bay off Annapolis", 38.90, -76.40},
        {"Pamlico Sound", 35.30, -75.85},                   {"Albemarle Sound", 36.05, -76.20},
        {"Mobile Bay", 30.45, -87.98},                      {"Lake Pontchartrain", 30.18, -90.10},
        {"the Gulf off the Mississippi's mouth", 28.90, -88.60}, {"the Gulf off Apalachicola", 29.30, -85.40},
        {"Lake Erie", 42.20, -81.20},                       {"Lake Michigan", 42.50, -87.30},
        {"Delaware Bay", 39.05, -75.15},                    {"Long Island Sound", 41.10, -73.10},
    };
    for (const Place& p : water) EXPECT_TRUE(impassable(codeAt(p.lat, p.lon))) << p.name;
    const Place land[] = {
        {"Richmond", 37.54, -77.44},    {"Nashville", 36.16, -86.78},     {"Atlanta", 33.75, -84.39},
        {"St. Louis", 38.63, -90.20},   {"Harrisburg", 40.27, -76.88},    {"Washington", 38.90, -77.03},
        {"Chattanooga", 35.05, -85.31}, {"Vicksburg", 32.35, -90.88},     {"Memphis", 35.15, -90.05},
        {"Knoxville", 35.96, -83.92},   {"Lexington", 38.05, -84.50},     {"Winchester", 39.18, -78.16},
        {"Charleston", 32.78, -79.93},  {"New Orleans", 29.95, -90.07},
    };
    for (const Place& p : land) EXPECT_FALSE(impassable(codeAt(p.lat, p.lon))) << p.name;
    // The regions land where they were drawn.
    EXPECT_EQ(codeAt(38.28, -77.70), Forest) << "the Wilderness";
    EXPECT_EQ(codeAt(36.60, -76.45), Swamp) << "the Great Dismal Swamp";
    EXPECT_EQ(codeAt(38.70, -78.60), OpenCountry) << "the Shenandoah Valley";
    EXPECT_EQ(codeAt(38.05, -79.85), Mountains) << "the Alleghenies";
    // Rivers are passable; the Tennessee runs where it ran before its reservoirs.
    EXPECT_EQ(codeAt(36.515, -88.03), MajorRiver) << "the Tennessee at Fort Henry";
    EXPECT_EQ(codeAt(34.76, -87.40), MajorRiver) << "the Tennessee over the Muscle Shoals";
}

TEST_F(TheatreTerrain, ALandmarkKeepsItsCellOnLand) {
    // Fort Monroe stands on a spit that the grid's cells drown; given as a landmark it is land,
    // and a landmark inland changes nothing.
    const LatLon fort{37.00, -76.31}, richmond{37.54, -77.44};
    TerrainSources bare = *sources_;
    bare.landmarks.clear();
    const TerrainCells without = rasteriseTerrain(*projection_, bare);
    XY p = projectPixels(*projection_, fort);
    const size_t at = size_t(int(p.y) / CellPixels) * without.width + int(p.x) / CellPixels;
    ASSERT_TRUE(impassable(without.codes[at]));
    TerrainSources withForts = bare;
    withForts.landmarks = {fort, richmond, {0, 0}};
    TerrainCells grid = rasteriseTerrain(*projection_, withForts);
    EXPECT_EQ(grid.codes[at], OpenCountry);
    grid.codes[at] = without.codes[at];
    EXPECT_EQ(grid.codes, without.codes);
}

TEST_F(TheatreTerrain, AnArmyCanMarchBetweenTheCities) {
    // Passable cells joined edge to edge, flooded from Richmond.
    std::vector<bool> reached(grid_->codes.size());
    std::vector<size_t> todo;
    XY start = projectPixels(*projection_, {37.54, -77.44});
    todo.push_back(size_t(int(start.y) / CellPixels) * grid_->width + int(start.x) / CellPixels);
    reached[todo.back()] = true;
    while (!todo.empty()) {
        const size_t at = todo.back();
        todo.pop_back();
        const int x = int(at % grid_->width), y = int(at / grid_->width);
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= grid_->width || n[1] >= grid_->height) continue;
            const size_t i = size_t(n[1]) * grid_->width + n[0];
            if (!reached[i] && !impassable(grid_->codes[i])) {
                reached[i] = true;
                todo.push_back(i);
            }
        }
    }
    struct Place {
        const char* name;
        double lat, lon;
    } cities[] = {
        {"Washington", 38.90, -77.03}, {"Baltimore", 39.29, -76.61},   {"Philadelphia", 39.95, -75.16},
        {"New York", 40.71, -74.00},   {"Norfolk", 36.85, -76.29},     {"Wilmington", 34.23, -77.94},
        {"Charleston", 32.78, -79.93}, {"Savannah", 32.08, -81.09},    {"Jacksonville", 30.33, -81.66},
        {"Pensacola", 30.42, -87.22},  {"Mobile", 30.69, -88.04},      {"New Orleans", 29.95, -90.07},
        {"Houston", 29.76, -95.36},     {"Memphis", 35.15, -90.05},     {"St. Louis", 38.63, -90.20},
        {"Cincinnati", 39.10, -84.51}, {"Pittsburgh", 40.44, -80.00},  {"Cleveland", 41.50, -81.69},
        {"Chicago", 41.88, -87.63},    {"Little Rock", 34.75, -92.29}, {"Chattanooga", 35.05, -85.31},
    };
    for (const Place& c : cities) {
        XY p = projectPixels(*projection_, {c.lat, c.lon});
        EXPECT_TRUE(reached[size_t(int(p.y) / CellPixels) * grid_->width + int(p.x) / CellPixels]) << c.name;
    }
}

TEST_F(TheatreTerrain, EveryCellHasACodeTheGameKnowsAndOnlyWaterStopsAMarch) {
    int water = 0, land = 0;
    for (uint8_t code : grid_->codes) {
        ASSERT_GE(code, OpenWater);
        ASSERT_LE(code, Hills);
        (impassable(code) ? water : land)++;
    }
    // The theatre is mostly land: the Atlantic and the Gulf fill the corners.
    EXPECT_GT(land, water * 2);
    EXPECT_GT(water, 480 * 340 / 10);
}

TEST_F(TheatreTerrain, IsTheSameEveryTimeAndTheDataTreeHoldsIt) {
    TerrainCells again = rasteriseTerrain(*projection_, *sources_);
    EXPECT_EQ(again.codes, grid_->codes);
    std::vector<uint8_t> bytes = fileBytes();
    const std::string built = MRK_DATA_DIR "/art/terrmap.ter";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the data tree has not been built";
    std::ifstream in(built, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, bytes);
}

} // namespace
