/*
 * Tests the Viewport drawing methods on a window inside a larger image, checking both what they
 * draw and that every write is clipped to the window. Canvas zeroes the image, and painted()
 * gathers the nonzero pixels in window coordinates while failing any that lie outside the window.
 * Each case compares that set against one built from run() rectangles or listed by hand. The cases
 * show the window is 16 wide and 12 high, so x = 16 and y = 12 are already outside.
 */
#include "framework/graphics/draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A viewport inside a larger image, so that any write outside the window shows as well.
struct Canvas {
    // The image is larger than the window on every side, so stray writes land in the margin.
    Image image{24, 20};
    Viewport view;
    explicit Canvas(Box box = Box(2, 3, 16, 12)) {
        // Starting from all zeros, every nonzero pixel was written by a drawing call.
        memset(image.pixels, 0, size_t(image.width) * size_t(image.height));
        view = Viewport(&image, box);
    }
    // Converts window coordinates to image coordinates through the viewport offset.
    uint8_t at(int vx, int vy) const { return image.row(view.y + vy)[view.x + vx]; }
    // The viewport pixels that are not 0, and a check that nothing outside it was written.
    std::set<std::pair<int, int>> painted() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (!image.row(y)[x]) continue;
                int vx = x - view.x, vy = y - view.y;
                // Fails the current test but still records the pixel.
                EXPECT_TRUE(vx >= 0 && vx < view.w && vy >= 0 && vy < view.h)
                    << "outside the window at " << x << "," << y;
                out.insert({vx, vy});
            }
        return out;
    }
};

using Pixels = std::set<std::pair<int, int>>;

// An inclusive rectangle of points; for example, run(7, 5, 9, 5) is {(7,5), (8,5), (9,5)}.
Pixels run(int x0, int y0, int x1, int y1) {
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.insert({x, y});
    return out;
}

} // namespace

// Negative lengths run backwards from just before the start. For example, x = 10, n = -3 covers x
// 7 to 9. Runs are cut at the window edges: x = -5, n = 8 covers -5 to 2, leaving 0 to 2.
TEST(Draw, HlineAndVlineRunsAndCuts) {
    struct Case {
        bool horizontal;
        int x, y, n;
        Pixels expected;
    } cases[] = {
        {true, 10, 5, -3, run(7, 5, 9, 5)},       // negative length: the pixels before x
        {true, 3, 2, 4, run(3, 2, 6, 2)},
        {true, -5, 1, 8, run(0, 1, 2, 1)},
        {true, 14, 0, 10, run(14, 0, 15, 0)},
        {true, 0, 12, 5, {}},                     // y = h
        {true, 0, -1, 5, {}},
        {false, 16, 0, 5, {}},                    // x = w
        {false, 4, -5, 10, run(4, 0, 4, 4)},
        {false, 2, 11, 5, run(2, 11, 2, 11)},
        {false, 1, 6, -2, run(1, 4, 1, 5)},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        if (c.horizontal)
            canvas.view.hline(c.x, c.y, c.n, 9);
        else
            canvas.view.vline(c.x, c.y, c.n, 9);
        EXPECT_EQ(canvas.painted(), c.expected) << c.horizontal << " " << c.x << "," << c.y << " " << c.n;
    }
}

TEST(Draw, FillRectClearAndPutPixel) {
    Canvas canvas;
    // x -3 to 1 keeps 0 to 1; y 10 to 19 is cut to 10 to 11 by the height of 12.
    canvas.view.fillRect(-3, 10, 5, 10, 4);
    EXPECT_EQ(canvas.painted(), run(0, 10, 1, 11));
    // A zero width or a negative height draws nothing, so the set is unchanged.
    canvas.view.fillRect(3, 3, 0, 5, 4);
    canvas.view.fillRect(3, 3, 5, -1, 4);
    EXPECT_EQ(canvas.painted(), run(0, 10, 1, 11));

    Canvas whole;
    whole.view.clear(6);
    EXPECT_EQ(whole.painted(), run(0, 0, 15, 11));

    Canvas dots;
    // Only (15, 11) is inside; (16, 0) is past the width and (0, -1) above the top.
    dots.view.putPixel(Point(15, 11), 1);
    dots.view.putPixel(Point(16, 0), 1);
    dots.view.putPixel(Point(0, -1), 1);
    EXPECT_EQ(dots.painted(), (Pixels{{15, 11}}));
}

TEST(Draw, BevelCornersAndRectangle) {
    Canvas canvas;
    const int w = canvas.view.w, h = canvas.view.h;
    // Both right corners take the second colour, both left corners the first, and the interior is
    // untouched.
    canvas.view.bevel(0, 0, w, h, 242, 250);
    EXPECT_EQ(canvas.at(w - 1, 0), 250);
    EXPECT_EQ(canvas.at(0, h - 1), 242);
    EXPECT_EQ(canvas.at(0, 0), 242);
    EXPECT_EQ(canvas.at(w - 1, h - 1), 250);
    EXPECT_EQ(canvas.at(1, 1), 0);

    Canvas box;
    // Outline 4 wide and 3 high: x 2 to 5, y 2 to 4.
    box.view.rectangle(2, 2, 4, 3, 7);
    Pixels expected = run(2, 2, 5, 2);
    expected.merge(run(2, 4, 5, 4));
    expected.insert({2, 3});
    expected.insert({5, 3});
    EXPECT_EQ(box.painted(), expected);
}

TEST(Draw, LinesPixelExact) {
    struct Case {
        Point a, b;
        Pixels expected;
    } cases[] = {
        {Point(10, 10), Point(10, 7), run(10, 7, 10, 10)},
        {Point(3, 0), Point(0, 0), run(0, 0, 3, 0)},
        {Point(0, 0), Point(4, 2), {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {Point(4, 2), Point(0, 0), {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {Point(0, 0), Point(3, 3), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {Point(5, 5), Point(5, 5), {{5, 5}}},
        {Point(2, 0), Point(0, 4), {{2, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}}},
        {Point(-10, 2), Point(-1, 9), {}},   // wholly left of the window
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.view.line(c.a, c.b, 3);
        EXPECT_EQ(canvas.painted(), c.expected) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

TEST(Draw, LineCrossingTheWindowIsClippedToItsVisiblePart) {
    Canvas canvas;
    Point a(-8, 6), b(30, 6);
    // clipLine moves the ends onto the window in place and returns true when part of the line is
    // visible.
    ASSERT_TRUE(canvas.view.clipLine(a, b));
    EXPECT_EQ(a, Point(0, 6));
    EXPECT_EQ(b, Point(15, 6));

    // A diagonal from outside to outside: both ends land on edges, every pixel inside.
    Point c(-4, -4), d(40, 40);
    ASSERT_TRUE(canvas.view.clipLine(c, d));
    EXPECT_EQ(c, Point(0, 0));
    // The height of 12 stops the diagonal first, at (11, 11).
    EXPECT_EQ(d, Point(11, 11));
    canvas.view.line(Point(-4, -4), Point(40, 40), 1);
    Pixels diagonal;
    for (int i = 0; i < 12; ++i) diagonal.insert({i, i});
    EXPECT_EQ(canvas.painted(), diagonal);

    // Far ends near the 16-bit limits do not wrap.
    Canvas far;
    Point e(-32000, 5), f(32000, 5);
    ASSERT_TRUE(far.view.clipLine(e, f));
    EXPECT_EQ(e, Point(0, 5));
    EXPECT_EQ(f, Point(15, 5));
    // Only painted()'s outside check matters for these extreme ends.
    far.view.line(Point(-32768, -32768), Point(32767, 32767), 2);
    far.painted();

    Point g(-5, -5), h(-1, 20);
    // Both ends have negative x, so nothing is visible.
    EXPECT_FALSE(far.view.clipLine(g, h));
}

TEST(Draw, SteepLinesStayInsideWhenClipped) {
    // Lines through every edge in both directions: nothing may land outside the window.
    for (int i = -30; i <= 45; i += 5)
        for (int j = -30; j <= 45; j += 7) {
            Canvas canvas;
            canvas.view.line(Point(i, -20), Point(j, 35), 1);
            canvas.view.line(Point(-20, i), Point(40, j), 1);
            // Called only for its check that no pixel landed outside the window.
            canvas.painted();
        }
}

TEST(Draw, StippleLeavesEveryThirdDiagonal) {
    Canvas canvas;
    // Leaves the pixels where (x + y) % 3 == 0: (0,0), (1,2) and (2,1).
    canvas.view.stipple(Box(0, 0, 3, 3), 5);
    Pixels expected = run(0, 0, 2, 2);
    expected.erase({0, 0});
    expected.erase({1, 2});
    expected.erase({2, 1});
    EXPECT_EQ(canvas.painted(), expected);

    // Counting starts at the cut box's corner.
    Canvas cut;
    // The box is cut to x 0 to 1; counted from x 0, (0,0) is skipped and (1,0) painted.
    cut.view.stipple(Box(-1, 0, 3, 1), 5);
    EXPECT_EQ(cut.painted(), (Pixels{{1, 0}}));
}

TEST(Draw, TileIsAnchoredToTheImageOrigin) {
    Image pattern(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) pattern.row(y)[x] = uint8_t(10 * y + x + 1);
    // A 9 x 7 window at image (5, 3).
    Canvas canvas(Box(5, 3, 9, 7));
    canvas.view.tile(pattern);
    // The pattern follows image coordinates, so window (0, 0), at image (5, 3), takes pattern
    // column 1 of row 0.
    EXPECT_EQ(canvas.at(0, 0), pattern.row(3 % 3)[5 % 4]);
    for (int y = 0; y < canvas.view.h; ++y)
        for (int x = 0; x < canvas.view.w; ++x)
            ASSERT_EQ(canvas.at(x, y), pattern.row((y + 3) % 3)[(x + 5) % 4]);
    EXPECT_EQ(canvas.painted(), run(0, 0, 8, 6));
}

TEST(Draw, RemapThroughTable) {
    Canvas canvas;
    canvas.view.fillRect(0, 0, 4, 4, 3);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
    table[3] = 200;
    // The box is cut to the window, and 0 maps to itself, so only the 3s at (2,2) and (3,3)
    // change.
    canvas.view.remap(Box(2, 2, 20, 20), table);
    EXPECT_EQ(canvas.at(1, 1), 3);
    EXPECT_EQ(canvas.at(2, 2), 200);
    EXPECT_EQ(canvas.at(3, 3), 200);
    EXPECT_EQ(canvas.at(5, 5), 0);
}
