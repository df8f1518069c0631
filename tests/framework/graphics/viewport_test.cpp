/*
 * Tests Viewport, a window onto an Image. Construction clamps the asked position into the image
 * and cuts the size to fit, and a zero width stands for the whole image. contains works in window
 * coordinates, and drawKeyed clips to the window. A viewport on an empty image, or one with no
 * image, covers nothing and draws nothing. OwnedViewport is checked to make its own image and to
 * cover it when resized.
 */
#include "framework/graphics/viewport.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Viewport, SetRectClampsPositionAndCutsSize) {
    Image screen(640, 480);
    struct Case {
        Box asked, covered;
    } cases[] = {
        {Box(-10, 5, 100, 50), Box(0, 5, 100, 50)},
        {Box(600, 0, 100, 50), Box(600, 0, 40, 50)},
        {Box(0, 0, 0, 99), Box(0, 0, 640, 480)},     // width 0: the whole image
        {Box(700, 500, 10, 10), Box(639, 479, 1, 1)},
        {Box(10, 20, 30, 40), Box(10, 20, 30, 40)},
    };
    // A position past the image is clamped to its last pixel, e.g. (700, 500) becomes (639, 479),
    // and the size is then cut to what remains, 1 x 1. Right and bottom must follow the final x,
    // y, w and h.
    for (const Case& c : cases) {
        Viewport v(&screen, c.asked);
        EXPECT_EQ(Box(v.x, v.y, v.w, v.h), c.covered);
        EXPECT_EQ(v.right, v.x + v.w);
        EXPECT_EQ(v.bottom, v.y + v.h);
    }
}

TEST(Viewport, OnAnEmptyImageIsEmpty) {
    Image empty;
    Viewport v(&empty, Box(5, 5, 10, 10));
    EXPECT_EQ(Box(v.x, v.y, v.w, v.h), Box(0, 0, 0, 0));
    v.fillRect(0, 0, 10, 10, 3);   // must not touch anything
    v.hline(0, 0, 5, 3);
    KeyedImage k(2, 2, 0);
    memset(k.pixels, 1, 4);
    v.drawKeyed(k, Point(0, 0));
    // A default viewport has no image, so setRect leaves it empty and clear must not write.
    Viewport none;
    none.setRect(3, 3, 4, 4);
    EXPECT_EQ(none.w, 0);
    none.clear(4);
}

TEST(Viewport, ContainsExcludesTheFarEdges) {
    Image image(20, 10);
    Viewport v(&image, Box(2, 2, 5, 4));
    // Coordinates are relative to the window's corner (2, 2). (4, 3) is its last pixel, and x 5 or
    // y 4 is one past it.
    EXPECT_TRUE(v.contains(Point(0, 0)));
    EXPECT_TRUE(v.contains(Point(4, 3)));
    EXPECT_FALSE(v.contains(Point(5, 0)));
    EXPECT_FALSE(v.contains(Point(0, 4)));
    EXPECT_FALSE(v.contains(Point(-1, 0)));
}

TEST(Viewport, DrawKeyedClipsToTheWindow) {
    Image image(8, 8);
    memset(image.pixels, 0, 64);
    Viewport v(&image, Box(2, 2, 4, 4));
    KeyedImage k(3, 3, 7);
    const uint8_t src[] = {1, 2, 3,
                           4, 7, 6,
                           7, 8, 9};
    memcpy(k.pixels, src, 9);
    v.drawKeyed(k, Point(-1, 2));   // left column cut away, bottom row cut at the window
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t expected = 0;
            // With the window at (2, 2), the sprite at window (-1, 2) puts its columns 1..2 at
            // image x 2..3. Its rows 0..2 fall on image y 4..6, and y 6 lies below the window,
            // which ends at y 5.
            if (y == 4 && x == 2) expected = 2;
            if (y == 4 && x == 3) expected = 3;
            if (y == 5 && x == 3) expected = 6;   // (2, 5) holds key 7: left unchanged
            ASSERT_EQ(image.row(y)[x], expected) << x << "," << y;
        }
}

TEST(OwnedViewport, MakesResizesAndCoversItsImage) {
    OwnedViewport empty;
    // Even a default OwnedViewport has an image; it has width 0 until resized.
    ASSERT_NE(empty.image, nullptr);
    EXPECT_EQ(empty.w, 0);
    empty.resize(Point(30, 20));
    EXPECT_EQ(Box(empty.x, empty.y, empty.w, empty.h), Box(0, 0, 30, 20));
    EXPECT_EQ(empty.image->width, 30);

    OwnedViewport sized(Point(16, 8));
    EXPECT_EQ(sized.w, 16);
    EXPECT_EQ(sized.h, 8);
    sized.clear(5);
    // clear must reach the image's last pixel, index 16 * 8 - 1 = 127.
    EXPECT_EQ(sized.image->pixels[16 * 8 - 1], 5);
}
