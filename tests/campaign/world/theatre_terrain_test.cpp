// The data tree's campaign terrain, read by the game's own loader: the grid covers the map,
// the sea stops a march and the cities do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "campaign/world/campaign_world.h"
#include "campaign/world/terrain_grid.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/geo/map_projection.h"

namespace {

class TheatreTerrainFile : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        const std::string built = MRK_DATA_DIR "/art/terrmap.ter";
        if (!std::filesystem::exists(built)) GTEST_SKIP() << "the data tree has not been built";
        std::filesystem::create_directories("art");
        std::filesystem::copy_file(built, "art/terrmap.ter");
        std::string error;
        ASSERT_TRUE(kit::geo::readProjection(MRK_SOURCE_DIR "/data/geo/projection.txt", projection_, error)) << error;
    }
    MapPoint at(double lat, double lon) const {
        kit::geo::XY p = kit::geo::projectPixels(projection_, {lat, lon});
        return {int32_t(p.x * 65536), int32_t(p.y * 65536)};
    }
    kit::geo::MapProjection projection_;
};

TEST_F(TheatreTerrainFile, TheGameReadsItAndOnlyWaterStopsAMarch) {
    TerrainGrid terrain;
    terrain.load(CampaignTerrainFile);
    EXPECT_EQ(terrain.width(), 480);
    EXPECT_EQ(terrain.height(), 340);
    auto speed = [&](double lat, double lon) { return terrainSpeedPercent[terrain.codeAt(at(lat, lon))]; };
    EXPECT_EQ(speed(35.10, -75.20), 0) << "the Atlantic off Cape Hatteras";
    EXPECT_EQ(speed(37.60, -76.15), 0) << "Chesapeake Bay";
    EXPECT_EQ(speed(42.20, -81.20), 0) << "Lake Erie";
    EXPECT_GT(speed(37.54, -77.44), 0) << "Richmond";
    EXPECT_GT(speed(36.16, -86.78), 0) << "Nashville";
    EXPECT_GT(speed(33.75, -84.39), 0) << "Atlanta";
    EXPECT_GT(speed(38.63, -90.20), 0) << "St. Louis";
    EXPECT_GT(speed(40.27, -76.88), 0) << "Harrisburg";
}

} // namespace
