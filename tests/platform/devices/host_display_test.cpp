#include "platform/devices/host_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/machine.h"
#include "platform/devices/video_card.h"

using namespace platform;

namespace {

bool vbe(RealModeRegs& r) { return simulateRealModeInterrupt(0x10, r) && r.ax() == 0x004F; }

void setMode(uint16_t mode) {
    RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(mode);
    ASSERT_TRUE(vbe(r));
}

// Writes n bytes of colour at offset `at` of the 640 x 480 page through window A, moving the
// window on where the bytes cross its end.
void writeVideo(uint32_t at, uint32_t n, uint8_t colour) {
    while (n > 0) {
        const uint32_t piece = std::min(n, 65536 - at % 65536);
        RealModeRegs r;
        r.setAx(0x4F05);
        r.setDx(uint16_t(at / 65536));
        ASSERT_TRUE(vbe(r));
        uint8_t* window = mapLinear(0xA0000 + at % 65536, piece, true);
        ASSERT_NE(window, nullptr);
        memset(window, colour, piece);
        at += piece;
        n -= piece;
    }
}

class ShownFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        setMode(0x101);
    }
    void TearDown() override { resetHeadless(); }

    bool take() { return shown.take(displayState(), takeDisplayWrites()); }

    ShownFrame shown;
};

} // namespace

TEST(HostDisplay, DacEntriesWidenToEightBitsThroughThePixelMask) {
    uint8_t dac[768] = {};
    dac[3 * 1 + 0] = 63;   // entry 1: full red
    dac[3 * 5 + 1] = 32;   // entry 5: green 32 -> 130 (the top bits fill the bottom)
    dac[3 * 5 + 2] = 1;    // blue 1 -> 4
    uint32_t table[256];
    dacToArgb(dac, 0xFF, table);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[5], 0xFF008204u);
    // The mask is applied to the index: with 0x0F, entry 0x15 shows entry 5.
    dacToArgb(dac, 0x0F, table);
    EXPECT_EQ(table[0x15], 0xFF008204u);
    EXPECT_EQ(table[0x11], 0xFFFF0000u);
}

TEST(HostDisplay, FastAndPortableConversionAgreeOnEveryShape) {
    struct Shape {
        int width, height;
        uint32_t srcPitch, outPitch;
    } shapes[] = {{1, 1, 1, 1}, {63, 3, 64, 70}, {64, 2, 64, 64}, {65, 3, 80, 65},
                  {200, 5, 333, 201}, {640, 4, 640, 640}, {320, 200, 320, 512}};
    for (bool oneAlpha : {true, false}) {
        uint32_t table[256];
        for (uint32_t i = 0; i < 256; ++i)
            table[i] = (oneAlpha ? 0xFF000000u : (255 - i) << 24) | ((i * 0x010307u ^ i << 16) & 0xFFFFFFu);
        for (const Shape& s : shapes) {
            std::vector<uint8_t> pixels(size_t(s.srcPitch) * s.height);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 + i / 11);
            const uint32_t untouched = 0x12345678;
            std::vector<uint32_t> fast(size_t(s.outPitch) * s.height, untouched), portable = fast;
            convertFrame(pixels.data(), s.width, s.height, s.srcPitch, table, fast.data(), s.outPitch);
            convertFramePortable(pixels.data(), s.width, s.height, s.srcPitch, table, portable.data(), s.outPitch);
            EXPECT_EQ(fast, portable) << s.width << " x " << s.height << (oneAlpha ? "" : ", alpha varying");
            for (int y = 0; y < s.height; ++y) {
                ASSERT_EQ(portable[size_t(y) * s.outPitch], table[pixels[size_t(y) * s.srcPitch]]);
                const uint32_t last = portable[size_t(y) * s.outPitch + s.width - 1];
                ASSERT_EQ(last, table[pixels[size_t(y) * s.srcPitch + s.width - 1]]);
                if (uint32_t(s.width) < s.outPitch) {
                    ASSERT_EQ(fast[size_t(y) * s.outPitch + s.width], untouched);
                }
            }
        }
    }
}

TEST(HostDisplay, EveryConversionThisProcessorRunsIsThePlainLoopOnRandomFramesAndPalettes) {
    std::mt19937 random(35);
    ColourPairs pairs;
    std::vector<ColourPairs::Loop> loops{ColourPairs::Loop::Portable};
    if (ColourPairs::runs(ColourPairs::Loop::Avx2)) loops.push_back(ColourPairs::Loop::Avx2);
    for (int round = 0; round < 40; ++round) {
        uint32_t table[256];
        for (uint32_t& c : table) c = uint32_t(random());
        pairs.build(table);   // built again over the last: nothing of it may stay
        // Narrow rows too, where the loops' steps of 8 and 16 leave only their tails.
        const int width = int(random() % (round % 4 == 0 ? 40 : 700)) + 1, height = int(random() % 6) + 1;
        const uint32_t srcPitch = uint32_t(width) + random() % 9, outPitch = uint32_t(width) + random() % 5;
        std::vector<uint8_t> pixels(size_t(srcPitch) * height + 7);
        for (uint8_t& p : pixels) p = uint8_t(random());
        // An unaligned start, as a band of rows or a pane's window gives.
        const uint8_t* start = pixels.data() + round % 7;
        const uint32_t untouched = 0x12345678;
        std::vector<uint32_t> plain(size_t(outPitch) * height, untouched);
        convertFramePortable(start, width, height, srcPitch, table, plain.data(), outPitch);
        for (ColourPairs::Loop loop : loops) {
            std::vector<uint32_t> paired(plain.size(), untouched);
            pairs.convert(loop, start, width, height, srcPitch, paired.data(), outPitch);
            ASSERT_EQ(paired, plain) << width << " x " << height << " round " << round << " loop " << int(loop);
        }
        // The processor's own byte look-up, where it has one.
        std::vector<uint32_t> fastest(plain.size(), untouched);
        convertFrame(start, width, height, srcPitch, table, fastest.data(), outPitch);
        ASSERT_EQ(fastest, plain) << width << " x " << height << " round " << round;
    }
}

// The pairs are kept in an order of their own: every one of the 65536 must come out as its
// two colours, whichever way the frame is read.
TEST(HostDisplay, EveryPairOfColoursComesOutAsItsTwoColours) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 0x01030507u ^ 0x5A00A5u;
    ColourPairs pairs;
    pairs.build(table);
    // Row `second` holds (first, second) for every first; read from its second pixel too, it
    // holds (second, first).
    constexpr int width = 513, height = 256;
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int second = 0; second < height; ++second)
        for (int first = 0; first < 256; ++first) {
            pixels[size_t(second) * width + 2 * first] = uint8_t(first);
            pixels[size_t(second) * width + 2 * first + 1] = uint8_t(second);
        }
    std::vector<uint32_t> plain(pixels.size());
    convertFramePortable(pixels.data(), width, height, width, table, plain.data(), width);
    for (ColourPairs::Loop loop : {ColourPairs::Loop::Portable, ColourPairs::Loop::Avx2}) {
        if (!ColourPairs::runs(loop)) continue;
        for (int start : {0, 1}) {
            std::vector<uint32_t> paired(pixels.size());
            pairs.convert(loop, pixels.data() + start, width - start, height, width, paired.data() + start, width);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(0, memcmp(paired.data() + size_t(y) * width + start, plain.data() + size_t(y) * width + start,
                                    4 * size_t(width - start)))
                    << "loop " << int(loop) << ", second colour " << y << ", start " << start;
        }
    }
}

TEST_F(ShownFrameTest, ItConvertsThroughTheTableItTookLast) {
    // Narrow bands as well as whole rows: the vector look-up wants 64 pixels, so narrow ones
    // go through the pairs wherever the processor has it.
    auto check = [&](const char* what) {
        const DisplayState d = displayState();
        for (int width : {5, 63, 640}) {
            std::vector<uint32_t> converted(size_t(width) * 3), plain(converted.size());
            shown.convert(d.memory + 200 * 640, width, 3, 640, converted.data(), uint32_t(width));
            convertFramePortable(d.memory + 200 * 640, width, 3, 640, shown.table(), plain.data(), uint32_t(width));
            EXPECT_EQ(converted, plain) << what << ", " << width << " wide";
        }
    };
    for (int row = 200; row < 203; ++row)
        for (int x = 0; x < 640; ++x) writeVideo(uint32_t(row * 640 + x), 1, uint8_t(x * 7 + row));
    take();
    check("first");
    outPort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) outPort(0x3C9, uint8_t(i * 5 % 64));
    ASSERT_TRUE(take());
    check("after a palette change");
    outPort(0x3C6, 0x0F);
    ASSERT_TRUE(take());
    check("after a mask change");
}

TEST_F(ShownFrameTest, OnlyRowsThatChangedWaitToBeShown) {
    ASSERT_TRUE(take());   // the first look: everything
    EXPECT_EQ(shown.bands(), std::vector<RowBand>{RowBand({0, 480})});
    shown.shown();
    EXPECT_FALSE(take());   // nothing written

    writeVideo(100 * 640 + 10, 20, 0);   // the same pixels again: nothing new
    EXPECT_FALSE(take());

    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> writes;   // offset, length
        std::vector<RowBand> bands;
    } cases[] = {
        {"one row", {{200 * 640 + 5, 3}}, {{200, 1}}},
        {"a row split by the window end", {{65280, 640}}, {{102, 1}}},
        {"rows far apart", {{10 * 640, 1}, {400 * 640 + 639, 1}}, {{10, 1}, {400, 1}}},
        {"rows a few apart are joined", {{50 * 640, 1}, {55 * 640, 1}, {300 * 640, 2 * 640}}, {{50, 6}, {300, 2}}},
        {"the last byte", {{480 * 640 - 1, 1}}, {{479, 1}}},
    };
    uint8_t colour = 1;
    for (const Case& c : cases) {
        for (auto [at, n] : c.writes) writeVideo(at, n, colour);
        ++colour;
        EXPECT_TRUE(take()) << c.what;
        EXPECT_EQ(shown.bands(), c.bands) << c.what;
        shown.shown();
        EXPECT_FALSE(shown.waiting()) << c.what;
    }

    // Changes taken in one after another wait together until they are shown.
    writeVideo(20 * 640, 1, 77);
    EXPECT_TRUE(take());
    writeVideo(21 * 640, 1, 77);
    writeVideo(470 * 640, 1, 77);
    EXPECT_TRUE(take());
    writeVideo(20 * 640, 1, 77);   // again the same: nothing more
    EXPECT_TRUE(take());
    EXPECT_EQ(shown.bands(), (std::vector<RowBand>{{20, 2}, {470, 1}}));
}

TEST_F(ShownFrameTest, APaletteOrModeChangeShowsEveryRow) {
    take();
    shown.shown();
    outPort(0x3C8, 7);
    for (int i = 0; i < 3; ++i) outPort(0x3C9, 20);
    ASSERT_TRUE(take());
    EXPECT_EQ(shown.bands(), std::vector<RowBand>{RowBand({0, 480})});
    EXPECT_EQ(shown.table()[7], 0xFF515151u);
    shown.shown();

    // The pixel mask changes what the rows show as well.
    outPort(0x3C6, 0x0F);
    ASSERT_TRUE(take());
    EXPECT_EQ(shown.bands().size(), 1u);
    shown.shown();

    // A mode set with the memory kept: the page is the same, yet it is shown anew.
    RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x8101);
    ASSERT_TRUE(vbe(r));
    ASSERT_TRUE(take());
    EXPECT_EQ(shown.bands(), std::vector<RowBand>{RowBand({0, 480})});
    shown.shown();

    // Into text mode: something new to show, no rows.
    setMode(0x03);
    EXPECT_TRUE(take());
    EXPECT_TRUE(shown.bands().empty());
    shown.shown();

    setMode(0x101);
    take();
    shown.shown();
    shown.forget();
    ASSERT_TRUE(take());
    EXPECT_EQ(shown.bands(), std::vector<RowBand>{RowBand({0, 480})});
}
