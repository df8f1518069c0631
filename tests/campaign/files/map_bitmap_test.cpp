#include "campaign/files/map_bitmap.h"

#include <gtest/gtest.h>

#include "tests/framework/data_dir_fixture.h"
#include "tests/framework/error_of.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/raw_bitmap_writer.h"

namespace {

constexpr int W = 40, H = 30;
constexpr uint8_t Untouched = 0xEE;

uint8_t pixelAt(int x, int y) { return uint8_t((x * 3 + y * 41) % 251); }

class MapBitmapTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::vector<uint8_t> pixels;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) pixels.push_back(pixelAt(x, y));
        std::filesystem::create_directories("art/maps");
        ASSERT_TRUE(writeHostFile("art/maps/mapzoom.bm", kit::writeRawBitmap(W, H, pixels)));
    }

    // The window of the size at the origin; every pixel checked against the bitmap for the
    // columns and rows expected to be read (into the top-left corner), untouched elsewhere.
    static void check(int width, int height, Point origin, int columns, int rows, int firstX, int firstY) {
        Image image(width, height);
        std::fill(image.pixels, image.pixels + width * height, Untouched);
        readRawBitmapWindow(image, MapBitmapFile, origin);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t expected = x < columns && y < rows ? pixelAt(firstX + x, firstY + y) : Untouched;
                ASSERT_EQ(image.row(y)[x], expected) << origin.x << "," << origin.y << " at " << x << "," << y;
            }
    }
};

TEST_F(MapBitmapTest, TheWindowLandsAtTheTopLeftClippedToTheBitmap) {
    check(10, 8, Point(5, 7), 10, 8, 5, 7);                // inside
    check(25, 4, Point(W - 10, 3), 10, 4, W - 10, 3);      // running off the right edge
    check(25, 6, Point(-20, 2), 5, 6, 0, 2);               // starting left of the bitmap: not shifted
    check(6, 12, Point(4, -5), 6, 7, 4, 0);                // starting above it
    check(50, 40, Point(-3, -4), W, H, 0, 0);              // larger than the bitmap
    check(8, 8, Point(W, 0), 0, 0, 0, 0);                  // entirely outside: unchanged
    check(8, 8, Point(-8, 3), 0, 0, 0, 0);
    check(8, 8, Point(2, H + 1), 0, 0, 0, 0);
}

// Opened once, the bitmap gives every window after it, also when the file is gone; a file cut
// short fills what it holds, the last row as far as it goes.
TEST_F(MapBitmapTest, KeptOpenItReadsEveryWindowAndACutFileAsFarAsItGoes) {
    RawBitmap bitmap(MapBitmapFile);
    std::filesystem::remove("art/maps/mapzoom.bm");
    for (Point origin : {Point(0, 0), Point(7, 3), Point(W - 4, H - 2)}) {
        Image image(4, 2);
        bitmap.readWindow(image, origin);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(image.row(y)[x], pixelAt(origin.x + x, origin.y + y));
    }

    std::vector<uint8_t> pixels;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels.push_back(pixelAt(x, y));
    std::vector<uint8_t> file = kit::writeRawBitmap(W, H, pixels);
    file.resize(8 + 5 * W + 12);  // five rows and twelve pixels of the sixth
    ASSERT_TRUE(writeHostFile("art/maps/mapzoom.bm", file));
    Image image(20, 10);
    std::fill(image.pixels, image.pixels + 20 * 10, Untouched);
    readRawBitmapWindow(image, MapBitmapFile, Point(2, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool held = y < 5 || (y == 5 && 2 + x < 12);
            ASSERT_EQ(image.row(y)[x], held ? pixelAt(2 + x, y) : Untouched) << x << "," << y;
        }
}

TEST_F(MapBitmapTest, AMissingFileIsAnError) {
    Image image(4, 4);
    EXPECT_NE(errorOf([&] { readRawBitmapWindow(image, "art\\maps\\missing.bm", Point(0, 0)); }), "<no error>");
}

} // namespace
