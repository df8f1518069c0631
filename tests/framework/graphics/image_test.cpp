/*
 * Covers Image resizing and empty construction, and the clipping done by blit and blitKeyed at the
 * destination edges and at the source-box edges. Each blit test first fills the destination with a
 * known value and then draws. It then checks every destination pixel against a value worked out
 * from the source rows, so any stray write or missing pixel fails at its own coordinates.
 */
#include "framework/graphics/image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Values run from 1 to 251, since (x + 3y) % 251 is 0..250 plus 1. They are never 0, so a copied
// pixel always differs from a zeroed destination, and neighbouring pixels differ so a shift of one
// shows up.
void fillPattern(Image& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.row(y)[x] = uint8_t((x + 3 * y) % 251 + 1);
}

} // namespace

TEST(Image, ResizeKeepsPixelsAtTheSameSize) {
    Image image(4, 3);
    uint8_t* before = image.pixels;
    image.pixels[5] = 77;
    // With an unchanged size, resize returns the buffer it already has and keeps its contents, so
    // index 5 still holds 77.
    EXPECT_EQ(image.resize(4, 3), before);
    EXPECT_EQ(image.pixels[5], 77);

    // A zero width leaves no buffer but still records the asked height, so width and height can
    // disagree with pixels being null.
    image.resize(0, 7);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 7);

    // Growing from the empty state must allocate again.
    image.resize(2, 2);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 2);
}

TEST(Image, EmptyConstruction) {
    Image none;
    EXPECT_EQ(none.pixels, nullptr);
    Image zero(0, 5);
    EXPECT_EQ(zero.pixels, nullptr);
}

TEST(Image, BlitClipsAtTheDestinationEdges) {
    Image screen(640, 480);
    memset(screen.pixels, 0, 640 * 480);
    Image src(100, 100);
    fillPattern(src);
    // An all-zero box is passed where the whole source is wanted. The 100 x 100 source at x -20
    // loses 20 columns on the left, and rows past 480 are dropped.
    Image::blit(screen, src, Point(-20, 460), Box(0, 0, 0, 0));
    // The 80 x 20 part from source (20, 0) lands at (0, 460).
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Destination (x, y) maps to source (x + 20, y - 460). Every other pixel must stay 0,
            // a value fillPattern never writes.
            uint8_t expected = (y >= 460 && x < 80) ? src.row(y - 460)[x + 20] : 0;
            ASSERT_EQ(screen.row(y)[x], expected) << x << "," << y;
        }
}

TEST(Image, BlitClipsTheSourceBox) {
    Image d(10, 10);
    memset(d.pixels, 0, 100);
    Image s(4, 4);
    fillPattern(s);
    // A box reaching left of and beyond the source copies only its inside, shifted along.
    Image::blit(d, s, Point(2, 2), Box(-1, 1, 10, 2));
    // Trimmed to the 4 x 4 source, the box keeps columns 0..3 of rows 1..2. The one column cut on
    // the left moves the target from x 2 to x 3, so the copy covers x 3..6, y 2..3 and reads
    // source row y - 1.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = y >= 2 && y < 4 && x >= 3 && x < 7;
            uint8_t expected = inside ? s.row(y - 2 + 1)[x - 3] : 0;
            ASSERT_EQ(d.row(y)[x], expected) << x << "," << y;
        }
    // Nothing of the source lies in the box: nothing copied.
    Image::blit(d, s, Point(0, 0), Box(4, 0, 2, 2));
    // The box starts at x 4, one past the last source column 3.
    EXPECT_EQ(d.pixels[0], 0);
}

TEST(Image, BlitKeyedSkipsTheKeyColour) {
    Image d(6, 3);
    memset(d.pixels, 9, 18);
    KeyedImage k(3, 2, 5);
    const uint8_t src[] = {1, 5, 2, 5, 3, 5};
    memcpy(k.pixels, src, 6);
    // At (4, 2) only source row 0 fits the 3-row destination, and its columns 0..1 land at x 4..5.
    // The key 5 at source column 1 leaves (5, 2) at its old 9.
    Image::blitKeyed(d, k, Point(4, 2), Box(0, 0, 0, 0));
    const uint8_t expected[] = {9, 9, 9, 9, 9, 9,
                                9, 9, 9, 9, 9, 9,
                                9, 9, 9, 9, 1, 9};
    EXPECT_EQ(memcmp(d.pixels, expected, 18), 0);
}

TEST(Image, BlitKeyedWideRowsMatchPixelByPixel) {
    // Rows long enough for the word-at-a-time path, keys at every position and of every value
    // that might confuse a byte mask (0, 0x80, 0xFF).
    for (int key : {0, 0x7F, 0x80, 0xFF}) {
        // A width of 37 at x offset 5 gives rows that start and end off any word boundary.
        KeyedImage k(37, 5, uint8_t(key));
        // Index i is a key exactly when i is a multiple of 3, so keys fall at shifting columns
        // from row to row.
        for (int i = 0; i < 37 * 5; ++i) k.pixels[i] = (i * 7) % 3 == 0 ? uint8_t(key) : uint8_t(i * 13 + 1);
        Image d(50, 8);
        for (int i = 0; i < 400; ++i) d.pixels[i] = uint8_t(i * 3);
        Image expected(50, 8);
        memcpy(expected.pixels, d.pixels, 400);
        // Expected is built one pixel at a time: the untouched destination, with each non-key
        // source pixel written at offset (5, 2).
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x)
                if (k.row(y)[x] != key) expected.row(y + 2)[x + 5] = k.row(y)[x];
        Image::blitKeyed(d, k, Point(5, 2), Box(0, 0, 0, 0));
        EXPECT_EQ(memcmp(d.pixels, expected.pixels, 400), 0) << key;
    }
}
