/*
 * Checks the banked VESA screen against a headless video card: opening a mode and restoring the
 * earlier one, the errors for a card without VBE or a usable window, the info blocks in
 * conventional memory, and copies to and from the display. Each copy test fills an image with a
 * nonzero pattern, copies it with putImage, putKeyedImage or grabImage, and compares every display
 * byte with what expectCopied or a direct scan predicts. The parameterised suite repeats the
 * copies over six window sizes, granularities and read/write window layouts, so rows split at bank
 * boundaries fall at many offsets.
 */
#include "framework/display/vesa_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "platform/machine.h"
#include "platform/devices/video_card.h"

namespace {

// Resets the headless machine before and after each test, so a card configuration or mode set by
// one test does not reach the next.
class Vesa : public ::testing::Test {
protected:
    void SetUp() override { platform::resetHeadless(); }
    void TearDown() override { platform::resetHeadless(); }
};

// Values run from 1 to 250 and are never 0, so a copied pixel always differs from the zero-filled
// display; with seed 0, (0, 0) gets 1 and (1, 0) gets 4.
void fillPattern(Image& image, int seed) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.row(y)[x] = uint8_t(1 + (x * 3 + y * 7 + seed) % 250);
}

// What the display must hold after copying box b of the image to p over a display of `before`.
void expectCopied(const std::vector<uint8_t>& before, const Image& image, Point p, Box b,
                  const std::string& what) {
    const uint8_t* memory = platform::videoMemory();
    int wrong = 0;
    // Stops after five wrong pixels, so a broken copy reports a few positions rather than
    // thousands.
    for (int y = 0; y < 480 && wrong < 5; ++y)
        for (int x = 0; x < 640 && wrong < 5; ++x) {
            // Maps the display pixel back into the image: with p (0, 400) and b starting at (30,
            // 20), display (0, 400) reads image (30, 20).
            int sx = x - p.x + b.x, sy = y - p.y + b.y;
            // The image is expected only inside both the destination rectangle and the image;
            // everywhere else the display must still hold `before`.
            bool inside = x >= p.x && x < p.x + b.w && y >= p.y && y < p.y + b.h && sx >= 0 &&
                          sy >= 0 && sx < image.width && sy < image.height;
            uint8_t expected = inside ? image.row(sy)[sx] : before[size_t(y) * 640 + x];
            if (memory[size_t(y) * 640 + x] != expected) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ")";
                ++wrong;
            }
        }
}

// On success the screen is destroyed at once, which puts the card back in its earlier mode before
// the next call.
std::string openError(int mode, int second) {
    try {
        VesaScreen screen(mode, second);
    } catch (const Error& e) {
        return e.message();
    }
    return "no error";
}

// One simulated card: bank granularity and window size in kilobytes, the attribute bytes of
// windows A and B, and window B's segment.
struct CardCase {
    const char* name;
    uint16_t granularityKb, windowSizeKb;
    uint8_t attributesA, attributesB;
    uint16_t segmentB;
};

class VesaCards : public Vesa, public ::testing::WithParamInterface<CardCase> {};

} // namespace

TEST_F(Vesa, OpensMode101AndRestoresTheModeBefore) {
    {
        VesaScreen screen(0x101, -1);
        EXPECT_EQ(platform::displayState().mode, 0x101);
        EXPECT_EQ(screen.savedMode, 0x03);
        EXPECT_EQ(screen.width, 640);
        EXPECT_EQ(screen.height, 480);
        EXPECT_EQ(screen.bytesPerLine, 640u);
        EXPECT_EQ(screen.windowSize, 65536u);
        EXPECT_EQ(screen.granularity, 65536u);
        EXPECT_EQ(screen.banksPerWindow, 1);
        EXPECT_EQ(screen.windowABank, -1);
        EXPECT_EQ(screen.writeAddress, 0xA0000u);
        EXPECT_EQ(Box(screen.x, screen.y, screen.w, screen.h), Box(0, 0, 640, 480));
        EXPECT_EQ(screen.right, 640);
        // A width of 0 comes back as the full 640, while x, y and height are kept as given.
        screen.setRect(10, 20, 0, 100);
        EXPECT_EQ(Box(screen.x, screen.y, screen.w, screen.h), Box(10, 20, 640, 100));
    }
    EXPECT_EQ(platform::displayState().mode, 0x03);
}

TEST_F(Vesa, OpeningErrors) {
    platform::VideoCardConfig config;
    config.vbePresent = false;
    platform::configureVideoCard(config);
    EXPECT_EQ(openError(0x101, -1), "No Vesa Bios installed!");

    config = platform::VideoCardConfig();
    // Attributes 0x01 fail the readable check; 0x03 passes it and fails the writeable one instead.
    config.windowAAttributes = 0x01;
    platform::configureVideoCard(config);
    EXPECT_EQ(openError(0x101, -1), "No readable VESA Window");

    config.windowAAttributes = 0x03;
    platform::configureVideoCard(config);
    EXPECT_EQ(openError(0x101, -1), "No writeable VESA Window");

    platform::configureVideoCard(platform::VideoCardConfig());
    EXPECT_EQ(openError(0x105, -1), "Could not allocate real mode memory for Vesa Mode Info block");
    // The second choice is taken when the first has no mode information.
    VesaScreen screen(0x105, 0x101);
    EXPECT_EQ(screen.mode, 0x101);
    EXPECT_EQ(platform::displayState().mode, 0x101);
}

TEST_F(Vesa, InfoBlocksComeBackInConventionalMemory) {
    uint16_t selector = 0;
    // Returns the block's linear address and sets selector to the conventional memory holding it,
    // which the test frees below.
    uint32_t linear = vbeGetControllerInfo(selector);
    ASSERT_NE(linear, 0u);
    const uint8_t* block = platform::mapLinear(linear, 256, false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 4), "VESA");
    // The mode list pointer is now a linear address: its first entry is mode 0x101.
    uint32_t list = bytes::le32(block + 14);
    const uint8_t* modes = platform::mapLinear(list, 2, false);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(bytes::le16(modes), 0x101);
    EXPECT_TRUE(platform::freeDosMemory(selector));

    // An unknown mode gives address 0 and selector 0, leaving nothing to free.
    EXPECT_EQ(vbeGetModeInfo(0x105, selector), 0u);
    EXPECT_EQ(selector, 0);
}

TEST_F(Vesa, RowCrossingTheWindowEndIsSplitThere) {
    VesaScreen screen(0x101, -1);
    Image image(640, 5);
    fillPattern(image, 0);
    std::vector<uint8_t> before(640 * 480, 0);
    // Rows 100 to 104: offset 65,280 of row 102 + 640 bytes passes 65,536.
    screen.setWindowABank(0);
    uint32_t switches = platform::bankSwitchCount();
    // Returns 0 on success; row 102 puts 256 bytes in bank 0 and the other 384 in bank 1.
    EXPECT_EQ(screen.putImage(image, Point(0, 100), Box()), 0);
    expectCopied(before, image, Point(0, 100), Box(0, 0, 640, 5), "rows 100-104");
    // One switch to bank 1 inside row 102, one back to the bank that was set.
    EXPECT_EQ(platform::bankSwitchCount() - switches, 2u);
    EXPECT_EQ(screen.windowABank, 0);
    EXPECT_EQ(platform::windowBank(0), 0);
}

TEST_F(Vesa, DestinationOutsideTheDisplayCopiesNothing) {
    VesaScreen screen(0x101, -1);
    Image image(50, 50);
    fillPattern(image, 1);
    screen.setWindowABank(2);
    uint32_t switches = platform::bankSwitchCount();
    // At x 640, or at x -50 with width 50, no column is visible, so -1 comes back.
    EXPECT_EQ(screen.putImage(image, Point(640, 0), Box()), -1);
    EXPECT_EQ(screen.putImage(image, Point(-50, 10), Box()), -1);
    EXPECT_EQ(screen.grabImage(image, Point(0, 480)), -1);
    EXPECT_EQ(platform::bankSwitchCount(), switches);
    EXPECT_EQ(screen.windowABank, 2);
}

TEST_P(VesaCards, CopiesAcrossBanksPutKeyedAndGrabAgree) {
    const CardCase& c = GetParam();
    platform::VideoCardConfig config;
    config.granularityKb = c.granularityKb;
    config.windowSizeKb = c.windowSizeKb;
    config.windowAAttributes = c.attributesA;
    config.windowBAttributes = c.attributesB;
    config.windowBSegment = c.segmentB;
    platform::configureVideoCard(config);
    VesaScreen screen(0x101, -1);

    Image full(640, 480);
    fillPattern(full, 3);
    std::vector<uint8_t> blank(640 * 480, 0);
    // A full-screen copy spans all 300 KB of the display, which is 300 bank settings with the 1 KB
    // window.
    EXPECT_EQ(screen.putImage(full, Point(0, 0), Box()), 0);
    expectCopied(blank, full, Point(0, 0), Box(0, 0, 640, 480), "full screen");

    // A box of a larger image, partly off the bottom and the left of the display.
    std::vector<uint8_t> before(platform::videoMemory(), platform::videoMemory() + 640 * 480);
    Image part(300, 200);
    fillPattern(part, 99);
    screen.putImage(part, Point(-20, 400), Box(10, 20, 250, 150));
    // At x -20 the first 20 box columns fall off the left, leaving image columns 30 to 259 at
    // display x 0; rows 400 to 479 take only 80 of the 150 box rows.
    expectCopied(before, part, Point(0, 400), Box(30, 20, 230, 80), "clipped box");

    // Colour-keyed: pixels of the key colour leave the display unchanged.
    before.assign(platform::videoMemory(), platform::videoMemory() + 640 * 480);
    KeyedImage keyed(333, 77, 5);
    fillPattern(keyed, 7);
    for (int y = 0; y < keyed.height; ++y)
        for (int x = 0; x < keyed.width; x += 3) keyed.row(y)[x] = 5;
    EXPECT_EQ(screen.putKeyedImage(keyed, Point(300, 90)), 0);
    const uint8_t* memory = platform::videoMemory();
    int wrong = 0;
    for (int y = 0; y < keyed.height; ++y)
        for (int x = 0; x < keyed.width && x + 300 < 640; ++x) {
            uint8_t s = keyed.row(y)[x];
            size_t at = size_t(y + 90) * 640 + x + 300;
            wrong += memory[at] != (s == 5 ? before[at] : s);
        }
    EXPECT_EQ(wrong, 0);

    // A grab reads back what is there, across the same boundaries.
    Image grabbed(640, 480);
    EXPECT_EQ(screen.grabImage(grabbed, Point(0, 0)), 0);
    EXPECT_EQ(0, memcmp(grabbed.pixels, memory, 640 * 480));
    Image corner(64, 64);
    // Only 40 x 30 of the 64 x 64 grab at (600, 450) lie on the display, so only those are
    // compared.
    screen.grabImage(corner, Point(600, 450));
    for (int y = 0; y < 30; ++y)
        ASSERT_EQ(0, memcmp(corner.row(y), memory + size_t(450 + y) * 640 + 600, 40)) << y;
}

// Six card layouts, each test named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Windows, VesaCards,
    ::testing::Values(CardCase{"Window64Granularity64", 64, 64, 0x07, 0x00, 0xA000},
                      CardCase{"Window64Granularity4", 4, 64, 0x07, 0x00, 0xA000},
                      CardCase{"Window32Granularity16", 16, 32, 0x07, 0x00, 0xA000},
                      CardCase{"Window1Granularity1", 1, 1, 0x07, 0x00, 0xA000},
                      CardCase{"Window4Granularity1", 1, 4, 0x07, 0x00, 0xA000},
                      // Window A only reads, window B only writes, at another segment.
                      CardCase{"ReadAWriteB", 4, 8, 0x03, 0x05, 0xB000}),
    [](const ::testing::TestParamInfo<CardCase>& info) { return std::string(info.param.name); });
