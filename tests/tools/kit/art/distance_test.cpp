// The painter's distances and remembered blends: the transform is the exact Euclidean distance
// (checked against a search of every marked cell, on a grid with scattered and edge marks), and
// the cache answers what blend() answers, and the quick line lies where the stroke does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/kit/art/painter/blend_cache.h"
#include "tools/kit/art/painter/distance.h"
#include "tools/kit/sources/palette_source.h"

namespace {

using namespace kit::painter;

TEST(Distance, IsTheExactDistanceToTheNearestMark) {
    const int w = 37, h = 23;
    std::vector<uint8_t> marks(size_t(w) * h, 0);
    for (auto [x, y] : {std::pair{0, 0}, {36, 22}, {5, 17}, {20, 3}, {21, 3}, {30, 11}}) marks[size_t(y) * w + x] = 1;
    const std::vector<float> d = distanceToMarked(marks, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double best = 1e9;
            for (int my = 0; my < h; ++my)
                for (int mx = 0; mx < w; ++mx)
                    if (marks[size_t(my) * w + mx]) best = std::min(best, std::hypot(x - mx, y - my));
            ASSERT_NEAR(d[size_t(y) * w + x], best, 1e-4) << x << "," << y;
        }
}

TEST(Distance, NoMarksLeaveEveryCellFarAndOneRowGridsWork) {
    std::vector<float> none = distanceToMarked(std::vector<uint8_t>(12, 0), 4, 3);
    for (float v : none) EXPECT_GT(v, 1e4f);
    std::vector<float> row = distanceToMarked({0, 0, 1, 0, 0, 0}, 6, 1);
    EXPECT_EQ(row, (std::vector<float>{2, 1, 0, 1, 2, 3}));
}

TEST(BlendCache, AnswersAsBlendAndInksOnlyNearItsLine) {
    std::string error;
    const Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_EQ(error, "");
    BlendCache cache(palette);
    for (uint8_t background : {uint8_t(31), uint8_t(127), uint8_t(159)})
        for (uint8_t ink : {uint8_t(183), uint8_t(164)})
            for (double share : {0.0, 0.25, 0.5, 0.75, 1.0})
                EXPECT_EQ(cache(background, ink, share), blend(palette, background, ink, share));
    Image image(20, 20);
    memset(image.pixels, 31, 400);
    Canvas c(image, palette);
    inkLine(c, cache, {3, 10.5}, {17, 10.5}, 1.0, 183);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool onLine = y == 10 && x >= 3 && x < 17;
            if (onLine) {
                EXPECT_EQ(c.at(x, y), 183) << x;
            } else if (y < 9 || y > 11 || x < 2 || x > 17) {
                EXPECT_EQ(c.at(x, y), 31) << x << "," << y;
            }
        }
}

} // namespace
