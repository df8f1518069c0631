#include "shell/screens/gauges.h"

#include <gtest/gtest.h>

#include "tests/shell/panels_fixture.h"

using namespace panels_test;

namespace {

constexpr uint8_t Under = 3;  // what lies under the gauges

class GaugesTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        resetGreyTableForTest();
        Viewport(&screenImage(), Box(0, 0, 640, 480)).clear(Under);
    }
    void TearDown() override {
        resetGreyTableForTest();
        PanelsTest::TearDown();
    }
    // The gauges draw into a viewport at (100, 50) of the screen image.
    Viewport view() { return Viewport(&screenImage(), Box(100, 50, 300, 100)); }
    // Row y of box-relative columns 0 to n - 1 of a box at (bx, by) of the view.
    static std::vector<uint8_t> row(int bx, int by, int y, int n) { return region(100 + bx, 50 + by + y, n, 1); }
    static std::vector<uint8_t> runs(std::initializer_list<std::pair<int, uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (auto [n, c] : parts) out.insert(out.end(), size_t(n), c);
        return out;
    }
};

struct StrengthCase {
    int32_t a, b, c;
    int width;
    int wa, wb, wc;  // the painted parts; the rest of the row stays as it was
};

class StrengthBarTest : public GaugesTest, public ::testing::WithParamInterface<StrengthCase> {};

TEST_P(StrengthBarTest, PartsAreSharesOfTheWidthRoundedDown) {
    StrengthCase k = GetParam();
    Viewport v = view();
    drawStrengthBar(v, StrengthCounts{k.a, k.b, k.c}, Box(10, 20, k.width, 12));
    // The 8-high total sits on rows 2 to 9; rows 0, 1, 10 and 11 show the bar alone.
    const int rest = k.width - k.wa - k.wb - k.wc;
    auto expected = runs({{k.wa, 100}, {k.wb, 95}, {k.wc, 20}, {rest, Under}});
    for (int y : {0, 1, 10, 11}) EXPECT_EQ(row(10, 20, y, k.width), expected) << y;
    EXPECT_EQ(pixel(100 + 10 + k.width, 50 + 20), Under);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrengthBarTest,
                         ::testing::Values(StrengthCase{50, 25, 25, 100, 50, 25, 25},
                                           StrengthCase{1, 1, 1, 10, 3, 3, 3},
                                           StrengthCase{0, 7, 0, 40, 0, 40, 0},
                                           // Beyond 32 bits in sum and product: still shares.
                                           StrengthCase{2000000000, 2000000000, 0, 100, 50, 50, 0}));

TEST_F(GaugesTest, AnEmptyStrengthIsGroundWithTheZeroWrittenAtTheLeft) {
    Viewport v = view();
    drawStrengthBar(v, StrengthCounts{0, 0, 0}, Box(10, 20, 40, 12));
    // "0": one 6-wide block from the pen at x 1, rows 2 to 9, in colour 255.
    for (int y = 0; y < 12; ++y) {
        const bool inked = y >= 2 && y <= 9;
        EXPECT_EQ(row(10, 20, y, 40), inked ? runs({{1, 242}, {6, 255}, {33, 242}}) : runs({{40, 242}})) << y;
    }
}

TEST_F(GaugesTest, AFullProgressBarFillsAllButTheLastColumn) {
    Viewport v = view();
    drawProgressBar(v, 255, 255, Box(0, 0, 101, 7), nullptr);
    // Top and bottom rows: ground with the ticks at 25, 50 and 75.
    auto edge = runs({{25, 242}, {1, 250}, {24, 242}, {1, 250}, {24, 242}, {1, 250}, {25, 242}});
    EXPECT_EQ(row(0, 0, 0, 101), edge);
    EXPECT_EQ(row(0, 0, 6, 101), edge);
    for (int y = 1; y <= 5; ++y) EXPECT_EQ(row(0, 0, y, 101), runs({{100, 100}, {1, 242}})) << y;
}

TEST_F(GaugesTest, AnEmptyProgressBarIsGroundAndTicksWithTheCaptionOver) {
    Viewport v = view();
    drawProgressBar(v, 0, 255, Box(0, 30, 99, 10), "i");
    // Ticks at 24, 49 and 74; "i" (2 wide) from x 1, rows 1 to 8.
    auto plain = runs({{24, 242}, {1, 250}, {24, 242}, {1, 250}, {24, 242}, {1, 250}, {24, 242}});
    for (int y = 0; y < 10; ++y) {
        auto want = plain;
        if (y >= 1 && y <= 8) want[1] = want[2] = 255;
        EXPECT_EQ(row(0, 30, y, 99), want) << y;
    }
    // No maximum: nothing is filled rather than divided by 0.
    drawProgressBar(v, 100, 0, Box(0, 60, 99, 10), nullptr);
    EXPECT_EQ(row(0, 60, 5, 99), plain);
}

struct VictoryCase {
    int32_t usa, csa;
    int share;
};

class VictoryGaugeTest : public GaugesTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(VictoryGaugeTest, ThePartsAreNeverNegative) {
    VictoryCase k = GetParam();
    EXPECT_EQ(victoryGaugeShare(k.usa, k.csa), k.share);
    Viewport bar(&screenImage(), Box(0, 400, 518, 22));
    drawVictoryGauge(bar, k.usa, k.csa, 0, 100, 300);
    // Row 10 of the bar: outline, USA part, CSA part, outline; the 12-wide end pictures.
    auto want = runs({{10, Under}, {12, gamesprite::UnionVictoryFlag}, {7, Under}, {1, 240}, {k.share, 58},
                      {458 - k.share, 22}, {1, 240}, {6, Under}, {12, gamesprite::ConfederateVictoryFlag}, {11, Under}});
    EXPECT_EQ(region(0, 410, 518, 1), want);
}

INSTANTIATE_TEST_SUITE_P(Totals, VictoryGaugeTest,
                         ::testing::Values(VictoryCase{1, 1, 229}, VictoryCase{300, 100, 343},
                                           VictoryCase{100, -50, 458}, VictoryCase{-10, 40, 0},
                                           VictoryCase{0, 0, 229}, VictoryCase{-5, -5, 229}));

TEST_F(GaugesTest, TheVictoryGaugeMarksBoundsAndBalance) {
    Viewport bar(&screenImage(), Box(0, 400, 518, 22));
    drawVictoryGauge(bar, 1, 3, 20, 80, 128);
    // Bounds at 20 x 458 / 100 + 30 = 121 and 396: rows 3, 4 and 17, 18 in colour 20.
    for (int x : {121, 396}) {
        for (int y : {3, 4, 17, 18}) EXPECT_EQ(pixel(x, 400 + y), 20) << x << "," << y;
        EXPECT_EQ(pixel(x, 402), Under);
        EXPECT_EQ(pixel(x, 405), 240);  // the outline between the marks
        EXPECT_EQ(pixel(x, 419), Under);
    }
    // Balance at 128 x 458 / 256 + 30 = 259, rows 7 to 14 in 255 over the bar.
    for (int y = 6; y <= 15; ++y) EXPECT_EQ(pixel(259, 400 + y), y >= 7 && y <= 14 ? 255 : 22) << y;
    EXPECT_EQ(pixel(30 + 113, 410), 58);
    EXPECT_EQ(pixel(30 + 114, 410), 22);
}

TEST_F(GaugesTest, GreyOutMapsEachColourToTheNearestGreyOfItsBrightestComponent) {
    // The fixture's palette is grey: entry i is (i, i, i). Entry 7 becomes pure red and 200
    // pure white, so red's grey (255, 255, 255) is equally near 200 and 255.
    TrueColour red{255, 0, 0}, white{255, 255, 255}, blue{0, 0, 90};
    graphicsSystem.screen->setPaletteEntries(7, 1, &red);
    graphicsSystem.screen->setPaletteEntries(200, 1, &white);
    graphicsSystem.screen->setPaletteEntries(9, 1, &blue);
    Viewport v = view();
    v.fillRect(0, 0, 4, 1, 7);
    v.fillRect(0, 1, 4, 1, 9);
    v.fillRect(0, 2, 4, 1, 120);
    greyOut(v, Box(1, 0, 2, 3));
    EXPECT_EQ(row(0, 0, 0, 4), (std::vector<uint8_t>{7, 200, 200, 7}));
    EXPECT_EQ(row(0, 0, 1, 4), (std::vector<uint8_t>{9, 90, 90, 9}));
    EXPECT_EQ(row(0, 0, 2, 4), (std::vector<uint8_t>{120, 120, 120, 120}));

    // Made once: a later palette change does not alter it.
    TrueColour black{0, 0, 0};
    graphicsSystem.screen->setPaletteEntries(200, 1, &black);
    EXPECT_EQ(greyTable()[7], 200);
    EXPECT_EQ(colourDistance(red, white), 2u * 255 * 255);
}

} // namespace
