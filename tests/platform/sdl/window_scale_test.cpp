#include "platform/sdl/window_scale.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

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

TEST(WindowScale, EachHostPixelShowsTheNearestModePixelAndBandsMapBack) {
    // A 320 x 200 mode in 640 x 480: two columns each; rows 2, 3, 2, 3, 2 high.
    std::vector<int> heights(200, 0);
    for (int t = 0; t < 480; ++t) ++heights[size_t(shownSource(t, 480, 200))];
    EXPECT_EQ(std::vector<int>(heights.begin(), heights.begin() + 6), (std::vector<int>{2, 3, 2, 3, 2, 2}));
    for (int t = 0; t < 640; ++t) ASSERT_EQ(shownSource(t, 640, 320), t / 2);
    // At a whole scale every mode pixel is k x k.
    for (int t = 0; t < 1920; ++t) ASSERT_EQ(shownSource(t, 1920, 640), t / 3);
    // The host pixels a run of mode pixels takes are exactly those that show it, at any size.
    struct Axis {
        int n, m;
    } axes[] = {{480, 200}, {480, 480}, {1440, 480}, {479, 480}, {300, 480}, {7, 200}};
    for (const Axis& a : axes) {
        EXPECT_EQ(firstShowing(0, a.n, a.m), 0);
        EXPECT_EQ(firstShowing(a.m, a.n, a.m), a.n);
        for (int source = 0; source < a.m; ++source)
            for (int t = firstShowing(source, a.n, a.m); t < firstShowing(source + 1, a.n, a.m); ++t)
                ASSERT_EQ(shownSource(t, a.n, a.m), source) << a.n << " showing " << a.m << ", host pixel " << t;
    }
}
