// The view is not mirrored: turning the camera through its four quarters shows a landmark east
// of the centre and one north of it where a person standing there would see them, names the
// direction the camera faces, and pans a shot from the side it comes from.
#include <gtest/gtest.h>

#include "battle/view/battle_sound.h"
#include "data/texts/names.h"
#include "tests/battle/view/view_fixture.h"

namespace {

using namespace viewtest;

constexpr uint8_t Ground = 69;      // ramp 1
constexpr uint8_t EastMark = 71;    // ramp 6
constexpr uint8_t NorthMark = 72;   // ramp 2

struct Centroid {
    double x = 0, y = 0;
    int count = 0;
};

class Orientation : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        flatField(terrain, Ground);
        // Whole cells of the farthest level, so the landmarks show at every zoom: east of the
        // centre (x 3840..4800, z -960..960) and north of it (x -960..960, z -4800..-3840).
        for (int z = 56; z < 72; ++z)
            for (int x = 96; x < 104; ++x) terrain.finest().setTile(x, z, EastMark);
        for (int z = 24; z < 32; ++z)
            for (int x = 56; x < 72; ++x) terrain.finest().setTile(x, z, NorthMark);
        terrain.buildCoarseLevels();
    }

    Centroid of(int ramp) const {
        Centroid c;
        for (int y = 0; y < BattleViewHeight; ++y)
            for (int x = 0; x < BattleViewWidth; ++x)
                if (isTerrain(pixel(x, y)) && rampOf(pixel(x, y)) == ramp) {
                    c.x += x, c.y += y;
                    ++c.count;
                }
        if (c.count) c.x /= c.count, c.y /= c.count;
        return c;
    }

    Terrain terrain;
};

TEST_F(Orientation, LandmarksCompassAndPanFollowTheQuarterTheCameraFaces) {
    constexpr double Middle = BattleViewWidth / 2.0, Horizon = BattleViewHeight / 2.0;
    enum Side { Left, Ahead, Right, Behind };
    const struct {
        uint16_t yaw;
        Side east, north;
        int16_t compass;
    } quarters[] = {
        {0x0000, Right, Ahead, texts::Compass + 0},    // "Looking North"
        {0x4000, Ahead, Left, texts::Compass + 1},     // "Looking East"
        {0x8000, Left, Behind, texts::Compass + 2},    // "Looking South"
        {0xC000, Behind, Right, texts::Compass + 3},   // "Looking West"
    };
    auto expectSide = [&](const Centroid& c, Side side, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_GT(c.count, 50);
        switch (side) {
        case Left: EXPECT_LT(c.x, Middle - 40); break;
        case Right: EXPECT_GT(c.x, Middle + 40); break;
        case Ahead:
            EXPECT_NEAR(c.x, Middle, 20);
            EXPECT_LT(c.y, Horizon - 20);
            break;
        case Behind:
            EXPECT_NEAR(c.x, Middle, 20);
            EXPECT_GT(c.y, Horizon + 20);
            break;
        }
    };
    const int32_t eastShot = 3840 * 64, northShot = -3840 * 64;
    for (const auto& q : quarters) {
        SCOPED_TRACE(testing::Message() << "yaw " << std::hex << q.yaw);
        render(terrain, 4, q.yaw);
        expectSide(of(6), q.east, "east landmark");
        expectSide(of(2), q.north, "north landmark");
        const BattleCamera& camera = scene->camera;
        EXPECT_EQ(camera.compassText(), q.compass);
        // Half the window's half-width to the side: pan 31 of 63.
        const int eastPan = battleSoundLevel(camera, eastShot, 0).pan;
        const int northPan = battleSoundLevel(camera, 0, northShot).pan;
        EXPECT_EQ(eastPan, q.east == Right ? 31 : q.east == Left ? -31 : 0);
        EXPECT_EQ(northPan, q.north == Right ? 31 : q.north == Left ? -31 : 0);
        // The near edge runs from the left of the screen to the right, below the horizon.
        const SkyBand& band = scene->skyBand;
        ASSERT_EQ(band.count(), 17);
        for (int i = 1; i < band.count(); ++i) EXPECT_GT(band.point(i).x, band.point(i - 1).x);
        EXPECT_GT(band.point(8).y, Horizon);
        EXPECT_GT(band.baseLine, band.point(8).y);
    }
}

// Below the horizon the zoom-0 view is ground from side to side in every quarter: the
// triangles that face the camera are kept.
TEST_F(Orientation, NearViewsAreGroundBelowTheHorizonInEveryQuarter) {
    for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
        render(terrain, 0, yaw, 3000, 3000);
        int ground = 0;
        for (int y = 160; y < 285; ++y)
            for (int x = 0; x < BattleViewWidth; ++x) ground += drawn(x, y);
        EXPECT_EQ(ground, 125 * BattleViewWidth) << std::hex << yaw;
    }
}

} // namespace
