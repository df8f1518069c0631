// The data tree's strategic map read by the game's own readers: the full-size map through the
// raw bitmap reader (the detail view's windows, the map's colours, water under the sea and the
// lakes, land under the cities) and the whole map through the picture reader (its size, the
// common palette, and the same water, land and state tints as the full-size map at one fifth).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "campaign/files/map_bitmap.h"
#include "framework/media/lbm.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/art/maps/theatre_map.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/sources/palette_source.h"

namespace {

struct Place {
    const char* name;
    double lat, lon;
};

const Place Waters[] = {
    {"the Atlantic off Cape Hatteras", 35.10, -75.20}, {"the Atlantic off Charleston", 32.40, -79.40},
    {"Chesapeake Bay", 37.60, -76.15},                  {"Pamlico Sound", 35.30, -75.85},
    {"Albemarle Sound", 36.05, -76.20},                 {"Mobile Bay", 30.45, -87.98},
    {"Lake Pontchartrain", 30.18, -90.10},              {"the Gulf off Apalachicola", 29.30, -85.40},
    {"Lake Erie", 41.75, -81.95},                       {"Lake Michigan", 42.50, -87.30},
    {"Delaware Bay", 39.05, -75.15},                    {"Long Island Sound", 41.10, -73.10},
};
const Place Cities[] = {
    {"Richmond", 37.54, -77.44},    {"Nashville", 36.16, -86.78},  {"Atlanta", 33.75, -84.39},
    {"St. Louis", 38.63, -90.20},   {"Harrisburg", 40.27, -76.88}, {"Washington", 38.90, -77.03},
    {"Chattanooga", 35.05, -85.31}, {"Vicksburg", 32.35, -90.88},  {"Memphis", 35.15, -90.05},
    {"Knoxville", 35.96, -83.92},   {"Lexington", 38.05, -84.50},  {"Winchester", 39.18, -78.16},
    {"Charleston", 32.78, -79.93},  {"New Orleans", 29.95, -90.07}, {"Raleigh", 35.78, -78.64},
};

// Cities far enough from a border that the whole map's 5 x 5 around them lies in their state.
const Place Inland[] = {
    {"Richmond", 37.54, -77.44}, {"Nashville", 36.16, -86.78}, {"Atlanta", 33.75, -84.39},
    {"Harrisburg", 40.27, -76.88}, {"Lexington", 38.05, -84.50}, {"Raleigh", 35.78, -78.64},
    {"Jackson", 32.30, -90.18},   {"Little Rock", 34.75, -92.29}, {"Columbus", 39.96, -83.00},
    {"Montgomery", 32.38, -86.30}, {"Columbia", 34.00, -81.03},
};

// On the barrier islands, which the map draws as a strip of land before the sounds.
const Place Banks[] = {
    {"Fort Hatteras", 35.200, -75.726},   {"Hatteras Island at Avon", 35.350, -75.508},
    {"Bodie Island at Nags Head", 35.958, -75.631}, {"the Core Banks", 34.902, -76.252},
    {"Fort Macon", 34.697, -76.679},      {"Fort Morgan", 30.228, -88.023},
    {"Fort Pickens", 30.327, -87.290},
};

// The blues of the sky and water ramps: the sea's and the lakes' wash, shores, water-lining.
bool waterColour(uint8_t c) { return (c >= 112 && c <= 127) || (c >= 176 && c <= 191); }

class StrategicMapFile : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        for (const char* file : {"art/maps/mapzoom.bm", "art/maps/bigmap.LBM"})
            if (!std::filesystem::exists(std::string(MRK_DATA_DIR "/") + file)) GTEST_SKIP() << "the data tree has not been built";
        std::filesystem::create_directories("art/maps");
        for (const char* file : {"art/maps/mapzoom.bm", "art/maps/bigmap.LBM"})
            std::filesystem::copy_file(std::string(MRK_DATA_DIR "/") + file, file);
        std::ifstream in("art/maps/mapzoom.bm", std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        std::string error;
        ASSERT_TRUE(kit::geo::readProjection(MRK_SOURCE_DIR "/data/geo/projection.txt", projection_, error)) << error;
    }
    Point pixel(const Place& p) const {
        kit::geo::XY at = kit::geo::projectPixels(projection_, {p.lat, p.lon});
        return Point(int16_t(at.x), int16_t(at.y));
    }
    // How many of the 5 x 5 pixels around a point of the full-size map are water's colours, as
    // the detail view reads them.
    static int wetAround(Point at) {
        Image window(5, 5);
        readRawBitmapWindow(window, MapBitmapFile, Point(int16_t(at.x - 2), int16_t(at.y - 2)));
        int wet = 0;
        for (int i = 0; i < 25; ++i) wet += waterColour(window.pixels[i]);
        return wet;
    }
    std::vector<uint8_t> bytes_;
    kit::geo::MapProjection projection_;
};

TEST_F(StrategicMapFile, TheDetailViewReadsItsWindowsFromTheFullSizeMap) {
    ASSERT_EQ(bytes_.size(), 8u + 2400u * 1700u);
    EXPECT_EQ(bytes_[4] | bytes_[5] << 8, 2400);
    EXPECT_EQ(bytes_[6] | bytes_[7] << 8, 1700);
    // The corners the detail view can reach, and one in the middle.
    for (Point origin : {Point(0, 0), Point(1914, 1369), Point(1000, 600)}) {
        Image window(486, 331);
        readRawBitmapWindow(window, MapBitmapFile, origin);
        for (int y = 0; y < 331; y += 10)
            for (int x = 0; x < 486; ++x)
                ASSERT_EQ(window.row(y)[x], bytes_[8 + size_t(origin.y + y) * 2400 + size_t(origin.x + x)]) << x << "," << y;
    }
    long outside = 0;
    for (size_t i = 8; i < bytes_.size(); ++i) outside += !kit::maps::mapColours().has(bytes_[i]);
    EXPECT_EQ(outside, 0) << "pixels in colours the map may not use";
}

TEST_F(StrategicMapFile, WaterUnderTheSeaAndTheLakesLandUnderTheCities) {
    for (const Place& p : Waters) EXPECT_EQ(wetAround(pixel(p)), 25) << p.name;
    // A city on a river stands beside its blue, but never in water alone.
    for (const Place& p : Cities) EXPECT_LE(wetAround(pixel(p)), 20) << p.name;
    // A barrier island is a strip of land with water on both sides: the open sea to the east or
    // south, the sound behind it.
    auto wetAt = [this](Point at) {
        return waterColour(bytes_[8 + size_t(at.y) * 2400 + size_t(at.x)]);
    };
    for (const Place& p : Banks) {
        const Point at = pixel(p);
        EXPECT_FALSE(wetAt(at)) << p.name;
        EXPECT_LE(wetAround(at), 20) << p.name;
        int seaward = 0, inland = 0;
        for (int d = 3; d <= 8; ++d) {
            seaward += wetAt(Point(int16_t(at.x + d), at.y)) || wetAt(Point(at.x, int16_t(at.y + d)));
            inland += wetAt(Point(int16_t(at.x - d), at.y)) || wetAt(Point(at.x, int16_t(at.y - d)));
        }
        EXPECT_GT(seaward, 0) << p.name;
        EXPECT_GT(inland, 0) << p.name;
    }
}

TEST_F(StrategicMapFile, TheWholeMapIsTheSameMapAtOneFifthOnTheCommonPalette) {
    Image whole;
    uint8_t palette[768];
    ASSERT_EQ(loadLbm("art\\maps\\bigmap", &whole, palette, nullptr), 0);
    ASSERT_EQ(whole.width, 486);
    ASSERT_EQ(whole.height, 350);
    std::string error;
    const std::vector<uint8_t> common = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(std::equal(common.begin(), common.end(), palette));
    // The cities stand on land and the open waters are water at one fifth too.
    for (const Place& p : Cities) {
        const Point at = pixel(p);
        int wet = 0;
        for (int y = at.y / 5 - 1; y <= at.y / 5 + 1; ++y)
            for (int x = at.x / 5 - 1; x <= at.x / 5 + 1; ++x) wet += waterColour(whole.row(y)[x]);
        EXPECT_LE(wet, 6) << p.name;
    }
    for (const Place& p : {Waters[0], Waters[1], Waters[7], Waters[8]}) {
        const Point at = pixel(p);
        EXPECT_TRUE(waterColour(whole.row(at.y / 5)[at.x / 5])) << p.name;
    }
    // Each state keeps its tint: around a city well inside its state the commonest entry but the
    // paper and the railways' ink (the lines meet at the cities) is the same on both maps.
    auto commonest = [](const std::vector<uint8_t>& pixels) {
        int count[256] = {};
        for (uint8_t c : pixels)
            if (c != 31 && c != kit::maps::RailInk) ++count[c];
        return int(std::max_element(count, count + 256) - count);
    };
    for (const Place& p : Inland) {
        const Point at = pixel(p);
        Image near(15, 15);
        readRawBitmapWindow(near, MapBitmapFile, Point(at.x - 7, at.y - 7));
        std::vector<uint8_t> small;
        for (int y = at.y / 5 - 2; y <= at.y / 5 + 2; ++y)
            for (int x = at.x / 5 - 2; x <= at.x / 5 + 2; ++x) small.push_back(whole.row(y)[x]);
        EXPECT_EQ(commonest(std::vector<uint8_t>(near.pixels, near.pixels + 225)), commonest(small)) << p.name;
    }
    // The map fills the top-left 480 x 340; only the margin lies beyond it.
    for (int y = 0; y < 350; ++y)
        for (int x = 480; x < 486; ++x) ASSERT_EQ(whole.row(y)[x], whole.row(0)[485]);
}

} // namespace
