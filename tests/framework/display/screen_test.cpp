#include "framework/display/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/display/mouse.h"
#include "framework/media/sprite_library.h"
#include "framework/display/vesa_screen.h"
#include "platform/machine.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video_card.h"
#include "tests/framework/display_fixture.h"

namespace {

class ScreenTest : public DisplayTest {};

std::vector<Box> dirtyBoxes(const Screen& s) {
    std::vector<Box> boxes;
    for (const Screen::RectNode* n = s.dirtyHead; n; n = n->next) boxes.push_back(n->box);
    return boxes;
}

std::vector<TrueColour> rampPalette(int scale) {
    std::vector<TrueColour> p(PaletteEntries);
    for (int i = 0; i < PaletteEntries; ++i)
        p[i] = TrueColour{uint8_t(i), uint8_t(255 - i), uint8_t((i * scale) & 0xFF)};
    return p;
}

void expectDacShows(const TrueColour* palette, const char* what) {
    const uint8_t* dac = platform::displayState().dac;
    for (int i = 0; i < PaletteEntries; ++i) {
        ASSERT_EQ(dac[i * 3], palette[i].red >> 2) << what << " entry " << i;
        ASSERT_EQ(dac[i * 3 + 1], palette[i].green >> 2) << what << " entry " << i;
        ASSERT_EQ(dac[i * 3 + 2], palette[i].blue >> 2) << what << " entry " << i;
    }
}

} // namespace

TEST_F(ScreenTest, ConstructionOpensTheDisplayBlackWithEverythingDirty) {
    {
        Screen screen;
        EXPECT_EQ(currentScreen, &screen);
        EXPECT_EQ(screen.width, 640);
        EXPECT_EQ(screen.height, 480);
        EXPECT_EQ(platform::displayState().mode, 0x101);
        EXPECT_EQ(dirtyBoxes(screen), std::vector<Box>{Box(0, 0, 640, 480)});
        EXPECT_EQ(screen.image->image->row(479)[639], 0);
        EXPECT_EQ(dacEntry(17), (std::vector<uint8_t>{0, 0, 0}));
    }
    EXPECT_EQ(currentScreen, nullptr);
    EXPECT_EQ(platform::displayState().mode, 0x03);
}

TEST_F(ScreenTest, DirtyRectanglesMergeOnlyByContainment) {
    Screen screen;
    screen.update();
    EXPECT_EQ(screen.dirtyCount(), 0);

    screen.invalidate(Box(10, 10, 20, 20));
    screen.invalidate(Box(10, 10, 20, 20));   // the same twice: once
    screen.invalidate(Box(12, 15, 5, 5));     // inside a recorded one: nothing
    EXPECT_EQ(dirtyBoxes(screen), std::vector<Box>{Box(10, 10, 20, 20)});

    screen.invalidate(Box(100, 100, 10, 10));
    screen.invalidate(Box(0, 0, 200, 200));   // contains both: one node left
    EXPECT_EQ(dirtyBoxes(screen), std::vector<Box>{Box(0, 0, 200, 200)});

    screen.invalidate(Box(150, 150, 100, 100));   // partial overlap: both kept, newest first
    EXPECT_EQ(dirtyBoxes(screen), (std::vector<Box>{Box(150, 150, 100, 100), Box(0, 0, 200, 200)}));

    screen.invalidate(Box(300, 0, 0, 10));   // width 0
    screen.invalidate(Box(300, 0, 10, 0));   // height 0
    EXPECT_EQ(screen.dirtyCount(), 2);
}

TEST_F(ScreenTest, DirtyRectanglesAreClippedToTheScreen) {
    Screen screen;
    screen.update();
    screen.invalidate(Box(-10, -5, 30, 20));
    screen.invalidate(Box(630, 470, 100, 100));
    screen.invalidate(Box(640, 0, 10, 10));    // wholly outside
    screen.invalidate(Box(0, -30, 10, 30));    // touching the top from outside
    EXPECT_EQ(dirtyBoxes(screen), (std::vector<Box>{Box(630, 470, 10, 10), Box(0, 0, 20, 15)}));
    // Clipped, the one over the far corner is covered by the whole screen. (A new rectangle
    // covers a recorded one only when it starts before it: the one at the origin stays.)
    screen.invalidateAll();
    EXPECT_EQ(dirtyBoxes(screen), (std::vector<Box>{Box(0, 0, 640, 480), Box(0, 0, 20, 15)}));
}

TEST_F(ScreenTest, OnlyDirtyRectanglesReachTheDisplayAndAThirtyThirdIsMergedNotLost) {
    Screen screen;
    screen.update();
    screen.image->clear(7);
    for (int i = 0; i < 32; ++i) screen.invalidate(Box(i * 20, 0, 10, 10));
    // The 33rd disjoint one finds no node: it joins the one whose box grows least, the one at
    // the origin (a column 10 wide), not a wider neighbour; the grown box is recorded anew.
    screen.invalidate(Box(0, 100, 10, 10));
    screen.invalidate(Box(2, 2, 3, 3));       // inside a recorded one: not needed
    EXPECT_EQ(screen.dirtyCount(), 32);
    EXPECT_EQ(dirtyBoxes(screen).front(), Box(0, 0, 10, 110));
    screen.update();
    EXPECT_EQ(screen.dirtyCount(), 0);
    EXPECT_EQ(displayPixel(0, 0), 7);
    EXPECT_EQ(displayPixel(629, 9), 7);
    EXPECT_EQ(displayPixel(10, 0), 0);    // between two rectangles
    EXPECT_EQ(displayPixel(9, 109), 7);   // the merged one
    EXPECT_EQ(displayPixel(10, 100), 0);
    // The nodes are free again.
    for (int i = 0; i < 32; ++i) screen.invalidate(Box(i * 20, 200, 10, 10));
    EXPECT_EQ(screen.dirtyCount(), 32);
}

TEST_F(ScreenTest, AGrownRectangleTakesInTheOnesItNowCovers) {
    Screen screen;
    screen.update();
    screen.invalidate(Box(0, 0, 100, 100));
    screen.invalidate(Box(50, 95, 1, 6));   // pokes out below the first
    for (int i = 0; i < 30; ++i) screen.invalidate(Box(i * 20, 400, 10, 10));
    ASSERT_EQ(screen.dirtyCount(), 32);
    // A row under the first grows it least (by 100 pixels, the poking one by 594); grown, it
    // covers the poking one, whose node is freed.
    screen.invalidate(Box(0, 100, 100, 1));
    EXPECT_EQ(screen.dirtyCount(), 31);
    EXPECT_EQ(dirtyBoxes(screen).front(), Box(0, 0, 100, 101));
}

TEST_F(ScreenTest, EveryChangedRectangleReachesTheDisplayHoweverMany) {
    for (int count : {31, 33, 40, 200}) {
        Screen screen;
        screen.update();
        uint32_t seed = uint32_t(count);
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(n));
        };
        for (int i = 0; i < count; ++i) {
            Box b(next(620), next(460), 1 + next(60), 1 + next(40));
            Viewport(screen.image->image, b).clear(uint8_t(1 + i % 250));
            screen.invalidate(b);
        }
        EXPECT_LE(screen.dirtyCount(), DirtyRectNodes);
        screen.update();
        EXPECT_EQ(memcmp(platform::videoMemory(), screen.image->image->pixels, 640 * 480), 0)
            << count << " changed rectangles";
    }
}

TEST_F(ScreenTest, PutImageGrabAndDrawKeyed) {
    Screen screen;
    screen.update();
    Image picture(30, 20);
    memset(picture.pixels, 9, 600);
    screen.putImage(picture, Point(100, 50), Box(0, 0, 10, 5));
    EXPECT_EQ(dirtyBoxes(screen), std::vector<Box>{Box(100, 50, 10, 5)});
    screen.putImage(picture, Point(620, 470), Box());
    EXPECT_EQ(dirtyBoxes(screen).front(), Box(620, 470, 20, 10));
    EXPECT_EQ(screen.image->image->row(54)[109], 9);
    EXPECT_EQ(screen.image->image->row(55)[109], 0);

    Image saved(12, 7);
    screen.grab(saved, Point(99, 49));
    EXPECT_EQ(saved.row(0)[0], 0);
    EXPECT_EQ(saved.row(1)[1], 9);
    EXPECT_EQ(saved.row(6)[11], 0);

    KeyedImage keyed(2, 1, 0);
    keyed.pixels[0] = 0;
    keyed.pixels[1] = 4;
    int dirty = screen.dirtyCount();
    screen.drawKeyed(keyed, Point(100, 50));
    EXPECT_EQ(screen.image->image->row(50)[100], 9);
    EXPECT_EQ(screen.image->image->row(50)[101], 4);
    EXPECT_EQ(screen.dirtyCount(), dirty);
}

TEST_F(ScreenTest, FadeToWithoutStepsSetsTheDacAtOnce) {
    Screen screen;
    std::vector<TrueColour> palette = rampPalette(3);
    screen.fadeTo(palette.data(), 0);
    expectDacShows(palette.data(), "fadeTo 0");
    EXPECT_EQ(screen.fading, 0);

    // A palette change asked for by setPaletteEntries is shown by the next update at once.
    TrueColour two[2] = {{40, 80, 120}, {200, 100, 0}};
    screen.setPaletteEntries(10, 2, two);
    EXPECT_EQ(dacEntry(10), (std::vector<uint8_t>{2, 61, 7}));   // still the ramp
    screen.update();
    EXPECT_EQ(dacEntry(10), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ(dacEntry(11), (std::vector<uint8_t>{50, 25, 0}));
}

TEST_F(ScreenTest, FadeStepsMoveAKthOfTheWayAndWriteOnlyChangedEntries) {
    Screen screen;
    std::vector<TrueColour> target(PaletteEntries);
    target[1] = TrueColour{200, 100, 40};
    target[2] = TrueColour{0, 0, 0};   // unchanged all along
    memcpy(screen.fadeTarget, target.data(), sizeof(TrueColour) * PaletteEntries);
    screen.fadeCounter = 4;
    screen.fading = 1;
    // A marker in an entry that does not change: a step must not rewrite it.
    platform::outPort(0x3C8, 2);
    for (int i = 0; i < 3; ++i) platform::outPort(0x3C9, 33);

    const uint8_t expected[4][3] = {{50, 25, 10}, {100, 50, 20}, {150, 75, 30}, {200, 100, 40}};
    for (int step = 0; step < 4; ++step) {
        fadeStep();
        const TrueColour& c = screen.fadeCurrent[1];
        EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue}),
                  (std::vector<int>{expected[step][0], expected[step][1], expected[step][2]}))
            << "step " << step;
        EXPECT_EQ(dacEntry(1), (std::vector<uint8_t>{uint8_t(c.red >> 2), uint8_t(c.green >> 2),
                                                     uint8_t(c.blue >> 2)}));
        if (step < 3) {
            EXPECT_EQ(dacEntry(2), (std::vector<uint8_t>{33, 33, 33})) << "step " << step;
        }
    }
    // The last step (counter 1) sets the whole DAC to the target.
    EXPECT_EQ(screen.fading, 0);
    EXPECT_EQ(dacEntry(2), (std::vector<uint8_t>{0, 0, 0}));
    fadeStep();   // not fading: nothing
    EXPECT_EQ(dacEntry(1), (std::vector<uint8_t>{50, 25, 10}));
}

TEST_F(ScreenTest, AFadeAlwaysEndsAtItsTarget) {
    Screen screen;
    // Every component below 40: a 40-step fade from black moves nothing in its first step.
    std::vector<TrueColour> dim(PaletteEntries);
    for (int i = 0; i < PaletteEntries; ++i) dim[i] = TrueColour{uint8_t(i % 40), 39, 4};
    screen.fadeTo(dim.data(), 40);
    EXPECT_EQ(screen.fading, 0);
    expectDacShows(dim.data(), "dim fade");

    // A requested fade runs inside the next update, after the copies, to the palette.
    std::vector<TrueColour> palette = rampPalette(5);
    memcpy(screen.palette, palette.data(), sizeof(TrueColour) * PaletteEntries);
    screen.requestFade(40);
    screen.image->clear(3);
    screen.invalidateAll();
    screen.update();
    EXPECT_EQ(displayPixel(320, 240), 3);
    expectDacShows(palette.data(), "requested fade");

    // To black and back: the palette itself is kept.
    screen.fadeToBlack(40);
    std::vector<TrueColour> black(PaletteEntries);
    expectDacShows(black.data(), "to black");
    EXPECT_EQ(screen.palette[200], palette[200]);
    screen.requestFade(20);
    screen.update();
    expectDacShows(palette.data(), "back");
}

TEST_F(ScreenTest, FromHsv) {
    struct Case {
        uint8_t h, s;
        int16_t v;
        TrueColour rgb;
    } cases[] = {
        {0, 0, 8192, {128, 128, 128}},   {0, 255, 8192, {128, 0, 0}},     {84, 255, 8192, {0, 128, 0}},
        {168, 255, 8192, {0, 0, 128}},   {0, 0, 16383, {255, 255, 255}},  {0, 255, 0, {0, 0, 0}},
        // band 0 with f = 126: T = 8192 x (65536 - 255 x 130) / 4194304 = 63
        {21, 255, 8192, {128, 63, 0}},
        // band 1 with f = 126: Q = 8192 x (65536 - 255 x 126) / 4194304 = 65
        {63, 255, 8192, {65, 128, 0}},
        // hues 252 to 255 count as band 0: f = 0 for 252
        {252, 255, 8192, {128, 0, 0}},
        // half saturation: P = 128 x 8192 / 16384 = 64
        {210, 128, 8192, {128, 64, 128}},
    };
    for (const Case& c : cases) {
        TrueColour got = TrueColour::fromHSV(c.h, c.s, c.v);
        EXPECT_EQ((std::vector<int>{got.red, got.green, got.blue}),
                  (std::vector<int>{c.rgb.red, c.rgb.green, c.rgb.blue}))
            << "hue " << int(c.h) << " saturation " << int(c.s) << " value " << c.v;
    }
}

TEST_F(ScreenTest, PaletteHelpers) {
    TrueColour palette[PaletteEntries];
    palette[5] = TrueColour{1, 2, 3};
    clearPalette(palette);
    EXPECT_EQ(palette[5], TrueColour());
    TrueColour entries[2] = {{4, 5, 6}, {7, 8, 9}};
    copyPaletteEntries(palette, 254, entries, 2);
    EXPECT_EQ(palette[255], (TrueColour{7, 8, 9}));
    uint8_t dac[768] = {};
    const uint8_t source[6] = {255, 128, 3, 4, 8, 252};
    toDacPalette(dac, 2, source, 2);
    EXPECT_EQ((std::vector<uint8_t>(dac + 6, dac + 12)), (std::vector<uint8_t>{63, 32, 0, 1, 2, 63}));
    EXPECT_EQ(dac[5], 0);
    EXPECT_EQ(dac[12], 0);
}

TEST_F(ScreenTest, UpdateThroughTheMouseComposesThePointer) {
    writeMice();
    SpriteLibrary mice("art\\mice");
    Screen screen;
    Mouse mouse(&screen, &mice);
    screen.mouse = &mouse;
    screen.image->clear(1);
    screen.invalidateAll();
    screen.update();
    // Pointer 4: 8 x 8 in colour 204, top-right pixel transparent, hot spot (1, 2), centred.
    const int px = 319, py = 238;
    EXPECT_EQ(displayPixel(px, py + 1), 204);
    EXPECT_EQ(displayPixel(px + 7, py), 1);   // transparent: the picture shows through
    EXPECT_EQ(displayPixel(px - 1, py), 1);
    EXPECT_EQ(screen.image->image->row(py)[px], 1);   // the image itself is untouched

    // New picture under part of the pointer: the pointer stays on top of it...
    Viewport(screen.image->image, Box(300, 230, 40, 10)).clear(2);
    screen.invalidate(Box(300, 230, 40, 10));
    screen.update();
    EXPECT_EQ(displayPixel(px + 1, py + 1), 204);
    EXPECT_EQ(displayPixel(px + 7, py), 2);
    EXPECT_EQ(displayPixel(px + 1, py + 7), 204);
    EXPECT_EQ(screen.image->image->row(py + 1)[px + 1], 2);

    // ...and when it moves away, the new picture is what it leaves behind.
    platform::mouseHostMove(100, 100);
    platform::yield();
    EXPECT_EQ(mouse.position, Point(100, 100));
    EXPECT_EQ(displayPixel(px + 1, py + 1), 2);
    EXPECT_EQ(displayPixel(px + 1, py + 7), 1);
    EXPECT_EQ(displayPixel(99, 98), 204);
}
