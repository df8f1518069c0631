#include "battle/view/battle_camera.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "battle/ground/terrain.h"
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

BattleCamera framed(const Terrain& terrain, int zoom, int32_t x, int32_t z, uint16_t yaw = 0) {
    BattleCamera c;
    c.init(x, z, yaw, BattleCamera::StartPitch, zoom);
    c.setScreenSize(486, 312);
    c.frameTerrain(terrain);
    return c;
}

TEST(BattleCamera, WindowsByZoomAndFocus) {
    const Terrain terrain;
    struct Case {
        int zoom;
        int32_t x, z;
        CellWindow window, finest;
        int32_t west, east, north, south;
    } cases[] = {
        // Zoom 0: eight level-0 cells around the centre.
        {0, 0, 0, {60, 60, 8, 8}, {60, 60, 8, 8}, -480, 480, -480, 480},
        {1, 0, 0, {56, 56, 16, 16}, {56, 56, 16, 16}, -960, 960, -960, 960},
        {2, 0, 0, {24, 24, 16, 16}, {48, 48, 32, 32}, -1920, 1920, -1920, 1920},
        {3, 0, 0, {8, 8, 16, 16}, {32, 32, 64, 64}, -3840, 3840, -3840, 3840},
        // Zoom 4: the whole field, sixteen cells of level 3.
        {4, 0, 0, {0, 0, 16, 16}, {0, 0, 128, 128}, -7680, 7680, -7680, 7680},
        // A focus at the edge pushes the window inside the field.
        {1, -7680, 0, {0, 56, 16, 16}, {0, 56, 16, 16}, -7680, -5760, -960, 960},
        {0, 7679, 7679, {120, 120, 8, 8}, {120, 120, 8, 8}, 6720, 7680, 6720, 7680},
        // Far off the field, where focus + 7680 no longer fits 32 bits.
        {2, INT32_MAX, INT32_MIN, {48, 0, 16, 16}, {96, 0, 32, 32}, 3840, 7680, -7680, -3840},
        {3, INT32_MIN, INT32_MAX, {0, 16, 16, 16}, {0, 64, 64, 64}, -7680, 0, 0, 7680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.x << ", " << c.z);
        const BattleCamera cam = framed(terrain, c.zoom, c.x, c.z);
        EXPECT_EQ(cam.window.firstColumn, c.window.firstColumn);
        EXPECT_EQ(cam.window.firstRow, c.window.firstRow);
        EXPECT_EQ(cam.window.columns, c.window.columns);
        EXPECT_EQ(cam.window.rows, c.window.rows);
        EXPECT_EQ(cam.finestWindow.firstColumn, c.finest.firstColumn);
        EXPECT_EQ(cam.finestWindow.firstRow, c.finest.firstRow);
        EXPECT_EQ(cam.finestWindow.columns, c.finest.columns);
        EXPECT_EQ(cam.finestWindow.rows, c.finest.rows);
        EXPECT_EQ(cam.west, c.west);
        EXPECT_EQ(cam.east, c.east);
        EXPECT_EQ(cam.north, c.north);
        EXPECT_EQ(cam.south, c.south);
        EXPECT_EQ(cam.centreX, (c.west + c.east) / 2);
        EXPECT_EQ(cam.centreZ, (c.north + c.south) / 2);
        EXPECT_EQ(cam.eyeDistance, cameraZoomDistances[c.zoom] * 4);
    }
}

TEST(BattleCamera, CentreHeightIsTheGroundDrawnAtTheZoom) {
    Terrain terrain;
    for (uint8_t& h : terrain.finest().heights()) h = 40;
    terrain.buildCoarseLevels();
    EXPECT_EQ(framed(terrain, 0, 0, 0).centreY, 320);
    EXPECT_EQ(framed(terrain, 4, 0, 0).centreY, 320);
}

TEST(BattleCamera, ZoomStepsStopAtTheEndsAndRefuseStepsOutsideTheRange) {
    BattleCamera c;
    c.init(10, 20, 0, BattleCamera::StartPitch, 0);
    EXPECT_FALSE(c.zoomIn());
    EXPECT_EQ(c.zoom, 0);
    EXPECT_TRUE(c.zoomOut());
    EXPECT_EQ(c.zoom, 1);
    EXPECT_EQ(c.eyeDistance, 1920 * 4);
    c.setZoom(4);
    EXPECT_FALSE(c.zoomOut());
    EXPECT_TRUE(c.zoomIn());
    EXPECT_EQ(c.eyeDistance, 7680 * 4);
    for (int bad : {-1, 5, 127}) {
        EXPECT_EQ(messageOf([&] { c.setZoom(bad); }), "Array out of range (id=" + std::to_string(bad) + ")");
        EXPECT_EQ(messageOf([&] { c.setZoomAt(bad, 999, 999); }), "Array out of range (id=" + std::to_string(bad) + ")");
        EXPECT_EQ(messageOf([&] { c.init(0, 0, 0, 0, bad); }), "Array out of range (id=" + std::to_string(bad) + ")");
    }
    EXPECT_EQ(c.zoom, 3);
    EXPECT_EQ(c.focusX, 10);
    EXPECT_EQ(c.focusZ, 20);
    EXPECT_EQ(c.eyeDistance, 7680 * 4);
    c.setZoomAt(2, -300, 400);
    EXPECT_EQ(c.zoom, 2);
    EXPECT_EQ(c.focusX, -300);
    EXPECT_EQ(c.focusZ, 400);
}

TEST(BattleCamera, InViewIncludesTheBounds) {
    const Terrain terrain;
    const BattleCamera c = framed(terrain, 0, 0, 0);   // -480 .. 480 both ways
    const struct {
        int32_t x, z;
        bool seen;
    } cases[] = {{0, 0, true},           {480 * 64, 480 * 64, true},  {-480 * 64, -480 * 64, true},
                 {480 * 64 + 63, 0, true}, {481 * 64, 0, false},       {0, -481 * 64 + 63, false},
                 {-480 * 64 - 1, 0, false}};
    for (const auto& c_ : cases) EXPECT_EQ(c.inView(c_.x, c_.z), c_.seen) << c_.x << ", " << c_.z;
}

TEST(BattleCamera, TheCentreProjectsOntoTheScreenCentre) {
    Terrain terrain;
    for (uint8_t& h : terrain.finest().heights()) h = 100;
    terrain.buildCoarseLevels();
    for (int zoom = 0; zoom < 5; ++zoom)
        for (uint16_t yaw : {0x0000, 0x2345, 0x4000, 0xC000}) {
            const BattleCamera c = framed(terrain, zoom, 1234, -2345, yaw);
            ViewPoint p{c.centreX, c.centreY, c.centreZ};
            c.project(p);
            EXPECT_EQ(p.x, 243);
            EXPECT_EQ(p.y, 156);
            EXPECT_EQ(p.z, c.eyeDistance);
        }
}

TEST(BattleCamera, ADepthOfZeroProjectsOntoTheCentre) {
    const Terrain terrain;
    BattleCamera c = framed(terrain, 0, 0, 0);
    // Straight below the eye, 3840 units in front of the centre seen from above.
    c.pitch = 0x4000;
    ViewPoint p{500, c.centreY + c.eyeDistance, 300};
    c.project(p);
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.x, 243);
    EXPECT_EQ(p.y, 156);
}

// A ground point projected and unprojected comes back within the ground a pixel covers: a
// pixel is depth / (4 x 486) units across, twice that along the ground seen at this pitch,
// and the projection's truncations add a unit or two.
TEST(BattleCamera, ProjectThenUnprojectComesBackWithinAPixel) {
    Terrain terrain;
    for (size_t i = 0; i < terrain.finest().heights().size(); ++i) terrain.finest().heights()[i] = uint8_t(i * 7 % 200);
    terrain.buildCoarseLevels();
    for (int zoom = 0; zoom < 5; ++zoom)
        for (uint16_t yaw : {0x0000, 0x1000, 0x4000, 0x8000, 0xA000, 0xC000})
            for (int32_t fx : {0, -5000, 7000}) {
                const BattleCamera c = framed(terrain, zoom, fx, -fx / 2, yaw);
                const int32_t half = (c.east - c.west) / 2;
                for (int32_t i = -2; i <= 2; ++i)
                    for (int32_t j = -2; j <= 2; ++j) {
                        const int32_t x = c.centreX + i * half / 2, z = c.centreZ + j * half / 2;
                        ViewPoint screen{x, terrain.groundHeight(zoom, x, z), z};
                        c.project(screen);
                        ViewPoint world = screen;
                        ASSERT_TRUE(c.unproject(world));
                        SCOPED_TRACE(testing::Message() << "zoom " << zoom << " yaw " << yaw << " point " << x << ", " << z);
                        const int32_t footprint = 5 * screen.z / (2 * 4 * 486) + 2;
                        EXPECT_LE(std::abs(world.x - x), footprint);
                        EXPECT_LE(std::abs(world.z - z), footprint);
                        ViewPoint again = world;
                        c.project(again);
                        EXPECT_LE(std::abs(again.x - screen.x), 3);
                        EXPECT_LE(std::abs(again.y - screen.y), 3);
                    }
            }
}

TEST(BattleCamera, NothingIsUnprojectedBeforeTheViewHasASize) {
    const Terrain terrain;
    BattleCamera c;
    c.init(0, 0, 0, BattleCamera::StartPitch, 4);
    c.frameTerrain(terrain);
    ViewPoint p{100, 100, 60000};
    EXPECT_FALSE(c.unproject(p));
    EXPECT_EQ(p, (ViewPoint{100, 100, 60000}));
    Arena arena(64);
    FullDepthBuffer depth;
    depth.create(arena, 4, 4);
    depth.depths[5] = 1000;   // something drawn at (1, 1)
    int32_t x = 7, z = 7;
    EXPECT_FALSE(c.pickGround(depth, 1, 1, x, z));
    EXPECT_EQ(x, 7);
    c.setScreenSize(4, 4);
    EXPECT_TRUE(c.pickGround(depth, 1, 1, x, z));
    EXPECT_FALSE(c.pickGround(depth, 2, 1, x, z));
    depth.release();
}

TEST(Vector3, NormaliseCrossAndDot) {
    Vector3 v{3, 0, 0};
    v.normalise();
    EXPECT_EQ(v, (Vector3{255, 0, 0}));
    Vector3 w{0, -40, 30};   // octagonal length 40 + 15
    w.normalise();
    EXPECT_EQ(w, (Vector3{0, -40 * 255 / 55, 30 * 255 / 55}));
    Vector3 zero;
    EXPECT_EQ(messageOf([&] { zero.normalise(); }), "Zero Viewpoint");
    EXPECT_EQ(Vector3::cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
    EXPECT_EQ(Vector3::dot({1, 2, 3}, {4, -5, 6}), 12);
}

TEST(BattleLight, TheStartingLightFallsDownwardsAndNorthward) {
    BattleLight light;
    light.setDirection();
    EXPECT_EQ(light.direction.x, 0);
    EXPECT_LT(light.direction.y, 0);
    EXPECT_LT(light.direction.z, 0);   // z runs south
    // Flat ground, and a slope turned to the light, brighter than one turned away.
    const int32_t flat = light.shade({0, 255, 0});
    EXPECT_GT(flat, light.ambient);
    EXPECT_LT(flat, 0x4000);
    EXPECT_GT(light.shade({0, 200, 120}), light.shade({0, 200, -120}));
    EXPECT_EQ(light.shade({0, 0, 0}), light.ambient);
    // Full contrast straight into the light stays within the range.
    light.contrast = 0x3FFF;
    Vector3 into = light.direction;
    into.x = -into.x, into.y = -into.y, into.z = -into.z;
    EXPECT_LE(light.shade(into), 0x4000);
    // A normal far longer than 255 does not wrap to a dark shade.
    EXPECT_EQ(light.shade({0, 30000, 0}), INT16_MAX);
}

} // namespace
