#include "campaign/stepping.h"

#include <gtest/gtest.h>

#include "framework/core/fixed_trig.h"

namespace {

TEST(MapPoint, OctagonalDistance) {
    struct Case {
        int32_t dx, dy, distance;
    } const cases[] = {{0, 0, 0}, {10, 4, 12}, {4, -10, 12}, {-7, -7, 10}, {-3, 0, 3}, {5, 1, 5}};
    for (const Case& c : cases) EXPECT_EQ(octagonalDistance(c.dx, c.dy), c.distance) << c.dx << "," << c.dy;
    MapPoint a{10, -20}, b{4, 6};
    EXPECT_EQ(a - b, (MapPoint{6, -26}));
    EXPECT_EQ(a + b, (MapPoint{14, -14}));
    EXPECT_EQ((MapPoint{-7, 7}) / 2, (MapPoint{-3, 3}));  // toward zero
}

TEST(Stepping, ArrivesWhenTheStepCoversTheDistance) {
    const MapPoint target{110, 54};
    for (uint32_t speed : {11u, 12u, 13u}) {
        MapPoint p{100, 50};  // 10 in x and 4 in y: distance 12
        int32_t step = -1;
        bool arrived = stepTowards(p, target, speed, 256, &step);
        EXPECT_EQ(step, int32_t(speed));
        EXPECT_EQ(arrived, speed >= 12) << speed;
        if (arrived) {
            EXPECT_EQ(p, target);
        }
    }
    MapPoint p = target;
    EXPECT_TRUE(stepTowards(p, target, 0, 0));  // already there
    EXPECT_EQ(p, target);
}

// A step that truncates to nothing still moves 10 units toward the target.
TEST(Stepping, ZeroStepMovesTen) {
    MapPoint p{0, 0};
    int32_t step = -1;
    EXPECT_FALSE(stepTowards(p, MapPoint{1000, 0}, 2, 100, &step));
    EXPECT_EQ(step, 10);
    EXPECT_EQ(p, (MapPoint{10, 0}));
    p = {0, 0};
    EXPECT_FALSE(stepTowards(p, MapPoint{0, -1000}, 1, 255));
    EXPECT_EQ(p, (MapPoint{0, -10}));
}

TEST(Stepping, MovesAlongTheBearing) {
    // Every direction: the step lands where fixedCos and fixedSin of the bearing put it.
    for (MapPoint target : {MapPoint{5000, 5000}, MapPoint{-3000, 100}, MapPoint{-200, -4000},
                            MapPoint{4000, -1}}) {
        MapPoint p{0, 0};
        int32_t step = 0;
        EXPECT_FALSE(stepTowards(p, target, 256, 1000, &step));
        EXPECT_EQ(step, 1000);
        uint16_t bearing = uint16_t(fixedAtan2(target.x, target.y));
        EXPECT_EQ(p, (MapPoint{fixedCos(1000, bearing), fixedSin(1000, bearing)}));
        // Closer to the target by about the step.
        EXPECT_NEAR(octagonalDistance(target.x - p.x, target.y - p.y),
                    octagonalDistance(target.x, target.y) - 1000, 300);
    }
    // A long stride does not wrap into a short one: it arrives.
    MapPoint p{0, 0};
    EXPECT_TRUE(stepTowards(p, MapPoint{1000000, 0}, 0x10000, 0x10000));
}

TEST(Stepping, OnHeadingFollowsTheHeadingButArrivesAtTheTarget) {
    MapPoint p{0, 0};
    const MapPoint target{1000, 0};
    int32_t step = 0;
    EXPECT_FALSE(stepOnHeading(0x4000, p, target, 256, 100, &step));
    EXPECT_EQ(step, 100);
    EXPECT_EQ(p, (MapPoint{0, 100}));  // along +y, away from the target's bearing
    EXPECT_FALSE(stepOnHeading(0x8000, p, target, 1, 1, &step));
    EXPECT_EQ(step, 10);
    EXPECT_EQ(p, (MapPoint{-10, 100}));
    EXPECT_TRUE(stepOnHeading(0x8000, p, target, 256, 1060, &step));
    EXPECT_EQ(p, target);
}

} // namespace
