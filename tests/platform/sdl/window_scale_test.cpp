/*
 * Tests the integer scale the window opens at and where the 640 x 480 picture sits inside a window
 * of a given size. The cases for the window fit the smaller of width / 640 and height / 480,
 * rounded down, with 1 as the least. The cases for the picture show it at that whole multiple,
 * centred, or, below 640 x 480, at the largest 4:3 rectangle that fits, centred.
 */
#include "platform/sdl/window_scale.h"

#include <gtest/gtest.h>

using namespace platform;

// Traces: 1920 x 1050 gives 3 across but 2 down, so 2; 2560 x 1440 gives 4 and 3, so 3; 600 x 400
// and 0 x 0 still get 1.
TEST(WindowScale, TheWindowOpensAtTheLargestWholeMultipleThatFits) {
    struct Case {
        int width, height, scale;
    } cases[] = {
        {1024, 768, 1},  {1280, 960, 2},   {1279, 960, 1},  {1280, 959, 1},  {1920, 1050, 2},
        {2560, 1400, 2}, {2560, 1440, 3},  {3840, 2160, 4}, {640, 480, 1},   {600, 400, 1},
        {0, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(windowScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

// Traces: 1920 x 1080 at 2 is 1280 x 960, with (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60;
// 1300 x 1441 leaves 481 spare rows, so y = 240; 639 x 480 gives 639 * 3 / 4 = 479 rows; 800 x 300
// gives 400 columns, so x = 200.
TEST(WindowScale, ThePictureIsAWholeMultipleCentredOrElseTheLargest4To3) {
    struct Case {
        int width, height;
        PictureRect rect;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {960, 720, {160, 120, 640, 480}},    // 1.5 times: shown at 1 rather than unevenly
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {320, 60, 1280, 960}},  // a wide window: black at the sides
        {1300, 1441, {10, 240, 1280, 960}},  // a tall one: width decides
        {639, 480, {0, 0, 639, 479}},        // smaller than 640 x 480: the largest 4:3
        {800, 300, {200, 0, 400, 300}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PictureRect r = pictureRect(c.width, c.height);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.w, c.rect.w);
        EXPECT_EQ(r.h, c.rect.h);
    }
}
