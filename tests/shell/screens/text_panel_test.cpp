#include "shell/screens/text_panel.h"

#include <gtest/gtest.h>

#include "tests/shell/panels_fixture.h"

using namespace panels_test;

namespace {

class TextPanelTest : public PanelsTest {};

TEST_F(TextPanelTest, AOneLineTextIsCentredInsideAFrameOnePixelIn) {
    Viewport(&screenImage(), Box(0, 0, 640, 480)).clear(3);
    TextPanel panel(&screenImage(), Box(0, 450, 518, 22));
    panel.show("ii");
    // "ii" is 6 wide with its gaps and 8 high: from x (518 - 6) / 2, rows 7 to 14.
    const int left = (518 - 6) / 2;
    for (int y = 449; y <= 472; ++y)
        for (int x = 0; x <= 518; ++x) {
            const int py = y - 450;
            uint8_t want;
            if (y < 450 || y > 471 || x > 517) want = 3;
            else if (x == 517 || py == 21) want = 29;
            // Drawn top, bottom, left, right: the sides win at the corners.
            else if (x == 516) want = 80;
            else if (x == 0) want = 31;
            else if (py == 20) want = 80;
            else if (py == 0) want = 31;
            else if (py >= 7 && py <= 14 && ((x >= left && x < left + 2) || (x >= left + 3 && x < left + 5))) want = 240;
            else want = 29;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
}

TEST_F(TextPanelTest, WithoutTextOnlyTheFrameIsDrawn) {
    TextPanel panel(&screenImage(), Box(10, 10, 30, 12));
    panel.show(nullptr);
    for (int y = 11; y < 20; ++y)
        for (int x = 11; x < 38; ++x) ASSERT_EQ(pixel(x, y), 29) << x << "," << y;
}

TEST_F(TextPanelTest, TheSidePanelIsTiledBySideWithTheEmblemCentredAt64) {
    for (uint8_t side : {1, 2}) {
        gameOptions->ownSide = side;
        Viewport v(&screenImage(), Box(518, 0, 122, 100));
        drawSidePanelBackdrop(v);
        const uint8_t ink = side == 1 ? TileUsaInk : TileCsaInk;
        // The tile is anchored to the screen's origin: even rows one colour, odd rows the other.
        EXPECT_EQ(pixel(518, 0), ink);
        EXPECT_EQ(pixel(600, 1), ink + 1);
        EXPECT_EQ(pixel(639, 99), ink + 1);
        // Emblem: frame 30 wide centred in 122 gives 46, plus its offset 4; its corner keyed.
        const int ex = 518 + (122 - 30) / 2 + 4;
        EXPECT_EQ(pixel(ex, 64), ink);
        EXPECT_EQ(pixel(ex + 1, 64), EmblemInk);
        EXPECT_EQ(pixel(ex + 9, 69), EmblemInk);
        EXPECT_EQ(pixel(ex + 10, 69), ink + 1);
        EXPECT_EQ(pixel(ex - 1, 65), ink + 1);
        EXPECT_EQ(pixel(ex, 70), ink);
    }
}

} // namespace
