// The strategic map painted from the theatre's geography, at one fifth (the whole map, quick to
// paint): the picture's size and layout, only the map's own colours, water under the sea and
// the lakes and land under the cities and on the barrier islands, the same bytes on every run;
// and the data tree's maps are what the sources paint.
#include "tools/kit/art/maps/theatre_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/maps/map_layers.h"
#include "tools/kit/art/painter/colour_use.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/raw_bitmap_writer.h"
#include "tools/kit/sources/palette_source.h"

namespace {

using namespace kit::maps;
using kit::painter::IndexSet;
using kit::painter::Ramp;

struct Place {
    const char* name;
    double lat, lon;
};

// Open water: at one fifth a shore or the border through the lakes may touch the 5 x 5 around.
const Place Waters[] = {
    {"the Atlantic off Cape Hatteras", 34.60, -74.60}, {"the Atlantic off Charleston", 32.00, -78.60},
    {"the Gulf off Mobile", 29.40, -87.80}, {"the Gulf off Apalachicola", 29.00, -85.60},
    {"Lake Erie", 41.75, -81.95}, {"Lake Michigan", 42.50, -87.30},
};
// Cities inland of any shore (a river may run beside them).
const Place Cities[] = {
    {"Richmond", 37.54, -77.44},    {"Nashville", 36.16, -86.78}, {"Atlanta", 33.75, -84.39},
    {"St. Louis", 38.63, -90.20},   {"Harrisburg", 40.27, -76.88}, {"Chattanooga", 35.05, -85.31},
    {"Knoxville", 35.96, -83.92},   {"Lexington", 38.05, -84.50}, {"Raleigh", 35.78, -78.64},
    {"Jackson", 32.30, -90.18},     {"Little Rock", 34.75, -92.29}, {"Columbus", 39.96, -83.00},
};

// Barrier islands far out from the mainland, and the sounds behind them.
const Place Banks[] = {{"Hatteras Island at Avon", 35.350, -75.508}, {"Bodie Island at Nags Head", 35.958, -75.631}};
const Place PamlicoSound{"Pamlico Sound", 35.30, -75.85};

// The blues of the sky and water ramps: the sea's and the lakes' wash, shores, water-lining.
IndexSet waterColours() { return IndexSet{kit::painter::ramps::Sky, kit::painter::ramps::Water}; }

class WholeMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        sources_ = new TheatreSources;
        ASSERT_TRUE(readTheatreSources(MRK_SOURCE_DIR "/data/geo", MRK_SOURCE_DIR "/data/campaign", *sources_, error)) << error;
        palette_ = new kit::painter::Palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
        ASSERT_EQ(error, "");
        image_ = new Image;
        paintWholeMap(*image_, *palette_, *sources_);
    }
    static void TearDownTestSuite() {
        delete image_;
        delete palette_;
        delete sources_;
    }
    // How many pixels of the 5 x 5 around a place are the water's colours.
    static int wetAround(const Place& p) {
        kit::geo::XY at = kit::geo::projectPixels(sources_->projection, {p.lat, p.lon});
        const int cx = int(at.x) / WholeMapShrink, cy = int(at.y) / WholeMapShrink;
        int wet = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x) wet += waterColours().has(image_->row(y)[x]);
        return wet;
    }
    static TheatreSources* sources_;
    static kit::painter::Palette* palette_;
    static Image* image_;
};
TheatreSources* WholeMap::sources_ = nullptr;
kit::painter::Palette* WholeMap::palette_ = nullptr;
Image* WholeMap::image_ = nullptr;

TEST_F(WholeMap, FillsTheTopLeftOfItsPictureInTheMapsOwnColours) {
    ASSERT_EQ(image_->width, WholeMapWidth);
    ASSERT_EQ(image_->height, WholeMapHeight);
    const int mw = sources_->projection.width / WholeMapShrink, mh = sources_->projection.height / WholeMapShrink;
    EXPECT_EQ(mw, 480);
    EXPECT_EQ(mh, 340);
    // The margin is paper alone; the map is painted richly, and only in the map's colours.
    EXPECT_EQ(kit::painter::colourUse(*image_, Box(mw, 0, WholeMapWidth - mw, WholeMapHeight)).distinct(), 1);
    EXPECT_EQ(kit::painter::colourUse(*image_, Box(0, mh, WholeMapWidth, WholeMapHeight - mh)).distinct(), 1);
    const kit::painter::ColourUse map = kit::painter::colourUse(*image_, Box(0, 0, mw, mh));
    EXPECT_EQ(map.pixelsOutside(mapColours()), 0);
    EXPECT_GE(map.distinct(), 40);
    // The colours the game draws its places, names and markers in are never the map's.
    for (int reserved : {1, 20, 22, 23, 24, 38, 56, 58, 240, 255}) EXPECT_FALSE(mapColours().has(reserved)) << reserved;
}

TEST_F(WholeMap, WaterUnderTheSeaAndLandUnderTheCities) {
    for (const Place& p : Waters) EXPECT_GE(wetAround(p), 20) << p.name;
    for (const Place& p : Cities) EXPECT_LE(wetAround(p), 20) << p.name;
    // The barrier islands stand as a line of land even at one fifth, the sounds behind them open.
    for (const Place& p : Banks) {
        EXPECT_LT(wetAround(p), 25) << p.name;
        EXPECT_GE(wetAround(p), 10) << p.name;
    }
    EXPECT_GE(wetAround(PamlicoSound), 20);
}

TEST_F(WholeMap, ReliefFadesOutAtTheEdgesOfTheHillsAndMountains) {
    // The engraver's earth inks (hachures and the mountains' stipple) on the ground's edge
    // pixels against those well inside: an outline band would make the edge the darker.
    const kit::maps::detail::MapLayers l = kit::maps::detail::buildLayers(*sources_, 480, 340);
    long edgeInk = 0, edgeAll = 0, deepInk = 0, deepAll = 0;
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            const size_t i = l.at(x, y);
            if (l.kind[i] != kit::geo::Mountains && l.kind[i] != kit::geo::Hills) continue;
            const bool ink = kit::painter::ramps::Earth.holds(image_->row(y)[x]);
            if (l.depth[i] < 1.5f) edgeInk += ink, ++edgeAll;
            else if (l.depth[i] > 4.5f) deepInk += ink, ++deepAll;
        }
    ASSERT_GT(edgeAll, 1000);
    ASSERT_GT(deepAll, 1000);
    EXPECT_GT(deepInk * 10, deepAll) << "the relief is drawn";
    EXPECT_LT(double(edgeInk) / edgeAll, 0.5 * double(deepInk) / deepAll) << "the relief fades toward its edges";
}

TEST_F(WholeMap, IsTheSameOnEveryRun) {
    Image again;
    paintWholeMap(again, *palette_, *sources_);
    EXPECT_EQ(memcmp(again.pixels, image_->pixels, size_t(WholeMapWidth) * WholeMapHeight), 0);
}

// The data build's two files are exactly what the sources paint now: the build is not stale,
// and painting the full-size map again gives the same bytes.
class BuiltMaps : public DataTreeTest {
protected:
    BuiltMaps() : DataTreeTest({"art/maps/mapzoom.bm", "art/maps/bigmap.LBM"}) {}
    static std::vector<uint8_t> bytesOf(const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(BuiltMaps, AreWhatTheSourcesPaint) {
    std::string error;
    TheatreSources sources;
    ASSERT_TRUE(readTheatreSources(MRK_SOURCE_DIR "/data/geo", MRK_SOURCE_DIR "/data/campaign", sources, error)) << error;
    const std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    const kit::painter::Palette paints(palette);

    Image full(2400, 1700);
    kit::painter::Canvas c(full, paints);
    paintTheatreMap(c, sources);
    EXPECT_TRUE(bytesOf("art/maps/mapzoom.bm") ==
                kit::writeRawBitmap(2400, 1700, std::vector<uint8_t>(full.pixels, full.pixels + 2400 * 1700)));

    Image whole;
    paintWholeMap(whole, paints, sources);
    kit::LbmPicture lbm;
    lbm.width = whole.width;
    lbm.height = whole.height;
    lbm.palette = palette;
    lbm.pixels.assign(whole.pixels, whole.pixels + size_t(whole.width) * whole.height);
    EXPECT_TRUE(bytesOf("art/maps/bigmap.LBM") == kit::writeLbm(lbm));
}

TEST(TheatreSources, AFaultNamesItsFile) {
    TheatreSources sources;
    std::string error;
    EXPECT_FALSE(readTheatreSources(MRK_SOURCE_DIR "/data/no-such-folder", sources, error));
    EXPECT_NE(error.find("projection.txt"), std::string::npos) << error;
}

} // namespace
