// The theatre's geography text: the shape and projection readers refuse what they cannot use,
// and our projection agrees with the points gmt projected when it made the files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/kit/geo/geo_shapes.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/geo/terrain_raster.h"

namespace {

using namespace kit::geo;

const std::string GeoSources = MRK_SOURCE_DIR "/data/geo";

TEST(GeoShapes, ReadsKindsNamesAndPoints) {
    std::string error;
    auto shapes = parseGeoShapes("# a comment\n\n> state New York\n 42.5 -75.25\n41 -74\r\n40.5 -73.5\n> state Ohio\n"
                                 "41 -84\n40 -81\n39 -82\n",
                                 "t", {{"state"}, 3}, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].name, "New York");
    EXPECT_EQ(shapes[0].line, 3);
    ASSERT_EQ(shapes[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(shapes[0].points[0].lat, 42.5);
    EXPECT_DOUBLE_EQ(shapes[0].points[0].lon, -75.25);
    EXPECT_EQ(shapes[1].points.size(), 3u);
}

TEST(GeoShapes, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"40 -80\n", "t:1: a point before the first '>' line"},
        {">\n", "t:1: a shape without a kind"},
        {"> lake Erie\n1 2\n", "t:1: unknown kind \"lake\""},
        {"> sea\n40 -80\n41 -80\n> sea\n1 2\n2 3\n3 4\n", "t:1: a shape needs 3 points"},
        {"> sea\n40 -80\n41 -80\n", "t:1: a shape needs 3 points"},
        {"> sea\n40 -80\n41\n", "t:3: expected \"latitude longitude\""},
        {"> sea\n40 -80 7\n", "t:2: expected \"latitude longitude\""},
        {"> sea\n40N -80\n", "t:2: expected \"latitude longitude\""},
        {"> sea\nnan -80\n", "t:2: expected \"latitude longitude\""},
        {"> sea\n91 -80\n", "t:2: latitude or longitude out of range"},
        {"> sea\n40 -180.5\n", "t:2: latitude or longitude out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(parseGeoShapes(c.text, "t", {{"sea"}, 3}, error).empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_TRUE(readGeoShapes(GeoSources + "/missing.txt", {}, error).empty());
    EXPECT_EQ(error, GeoSources + "/missing.txt: cannot open");
}

TEST(States, StandAsInAprilEighteenSixtyOne) {
    std::string error;
    auto states = readGeoShapes(GeoSources + "/states.txt", {{"state"}, 3}, error);
    ASSERT_EQ(error, "");
    struct Case {
        const char* place;
        double lat, lon;
        const char* state;
    } cases[] = {
        // The eastern panhandle went to West Virginia only in 1863.
        {"Harpers Ferry", 39.322, -77.735, "Virginia"}, {"Martinsburg", 39.456, -77.964, "Virginia"},
        {"Shepherdstown", 39.430, -77.805, "Virginia"}, {"Berkeley Springs", 39.627, -78.228, "Kanawah"},
        {"Wheeling", 40.064, -80.721, "Kanawah"},        {"Charleston", 38.350, -81.633, "Kanawah"},
        {"Romney", 39.342, -78.757, "Kanawah"},         {"Richmond", 37.540, -77.440, "Virginia"},
        {"Winchester", 39.186, -78.163, "Virginia"},     {"Hagerstown", 39.642, -77.720, "Maryland"},
        {"Nashville", 36.160, -86.780, "Tennessee"},     {"Cairo", 37.005, -89.176, "Illinois"},
        {"Tahlequah", 35.915, -94.970, "Indian Territory"}, {"the Atlantic", 34.0, -74.0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(stateAt(states, {c.lat, c.lon}), c.state) << c.place;
}

TEST(MapProjection, AgreesWithThePointsGmtProjected) {
    MapProjection projection;
    std::string error;
    ASSERT_TRUE(readProjection(GeoSources + "/projection.txt", projection, error)) << error;
    ASSERT_GE(projection.checks.size(), 10u);
    for (const ProjectionCheck& check : projection.checks) {
        XY m = projectMetres(projection, check.at);
        EXPECT_NEAR(m.x, check.metres.x, 0.01) << check.at.lat << " " << check.at.lon;
        EXPECT_NEAR(m.y, check.metres.y, 0.01) << check.at.lat << " " << check.at.lon;
    }
    // The map's corners are the rectangle's; the origin lies on the centre column.
    XY origin = projectPixels(projection, {projection.lat0, projection.lon0});
    EXPECT_DOUBLE_EQ(origin.x, 1200);
    EXPECT_NEAR(origin.y, (projection.mapOrigin.y) / projection.metresPerPixel, 1e-9);
    XY corner = metresToPixels(projection, {1140000, -695000});
    EXPECT_DOUBLE_EQ(corner.x, 2400);
    EXPECT_DOUBLE_EQ(corner.y, 1700);
}

TEST(MapProjection, FaultsNameTheirLine) {
    const std::string good =
        "projection lambert_conformal_conic\nellipsoid 6378137 298.257223563\norigin -85 35\n"
        "standard_parallels 31 41\nmap_origin_metres -1140000 920000\nmetres_per_pixel 950\nmap_pixels 2400 1700\n";
    MapProjection projection;
    std::string error;
    ASSERT_TRUE(parseProjection(good + "check 35 -85 0 0\n", "p", projection, error)) << error;
    EXPECT_EQ(projection.checks.size(), 1u);
    struct Case {
        std::string text, error;
    } cases[] = {
        {"projection mercator\n", "p:1: only \"projection lambert_conformal_conic\" is known"},
        {good + "origin -85 35\n", "p:8: \"origin\" given twice"},
        {good + "check 35 -85 0\n", "p:8: bad \"check\" line"},
        {good + "check 35 -85 0 zero\n", "p:8: \"zero\" is not a number"},
        {good + "colour 3\n", "p:8: bad \"colour\" line"},
        {"projection lambert_conformal_conic\nmetres_per_pixel 0\n", "p:2: bad \"metres_per_pixel\" line"},
        {"projection lambert_conformal_conic\nmap_pixels 2400.5 1700\n", "p:2: bad \"map_pixels\" line"},
        {"projection lambert_conformal_conic\nstandard_parallels 41 31\n", "p:2: bad \"standard_parallels\" line"},
        {"projection lambert_conformal_conic\n", "p: no \"ellipsoid\" line"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parseProjection(c.text, "p", projection, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(TerrainSources, RegionsAndRiversAreChecked) {
    TerrainSources sources;
    std::string error;
    ASSERT_TRUE(readTerrainSources(GeoSources, sources, error)) << error;
    EXPECT_FALSE(sources.sea.empty());
    EXPECT_FALSE(sources.regions.empty());
    for (const std::string& kind : regionKinds()) EXPECT_NE(regionCode(kind), 0) << kind;
    EXPECT_TRUE(parseGeoShapes("> desert Sahara\n1 2\n2 3\n3 1\n", "r", {regionKinds(), 3}, error).empty());
    EXPECT_EQ(error, "r:1: unknown kind \"desert\"");
}

} // namespace
