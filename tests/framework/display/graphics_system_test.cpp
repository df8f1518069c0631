/*
 * Checks graphicsSystem start-up and shut-down against art files that SetUp writes into the
 * working directory: fonts, mouse pointers, a system sprite library and the start-up palette
 * picture. Each test starts the system itself, and TearDown always shuts it down. The tests cover
 * which globals start sets and shut-down clears, what a failed start leaves for shutDown to free,
 * showPicture's black palette until the next update, and byte-exact save and restore of a screen
 * area.
 */
#include "framework/display/graphics_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "framework/core/tick_timer.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/devices/video_card.h"
#include "tests/framework/display_fixture.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "data/art/system.h"
#include "data/art/mice.h"

namespace {

// A full-screen picture of horizontal bands and a palette of its own.
kit::LbmPicture bandsPicture(int seed) {
    // Pixel values run from 10 to 109 in bands 8 rows high and 64 columns wide, shifted by seed;
    // with seed 0, (0, 0) is 10 and (64, 8) is 12.
    kit::LbmPicture p;
    p.width = 640;
    p.height = 480;
    p.pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) p.pixels[size_t(y) * 640 + x] = uint8_t(10 + (y / 8 + x / 64 + seed) % 100);
    // 768 bytes, one RGB triple for each of 256 colours.
    p.palette.resize(768);
    for (int i = 0; i < 768; ++i) p.palette[i] = uint8_t((i * 7 + seed * 40) & 0xFF);
    return p;
}

class Graphics : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        std::filesystem::create_directories("art/screens");
        // Two glyphs 3 rows high from code 32 suffice; each standard font is written from this one
        // source.
        kit::FontSource font;
        font.height = 3;
        font.first = 32;
        font.glyphs.push_back(kit::glyphFromRows({"..", "..", ".."}));
        font.glyphs.push_back(kit::glyphFromRows({"#.", "##", "#."}));
        for (const char* name : standardFontNames) {
            std::string path = name;
            // The names use '\\' as separator; only the first one is replaced to form the host
            // path.
            path.replace(path.find('\\'), 1, "/");
            ASSERT_TRUE(kit::saveFont(path + ".FNT", font));
        }
        writeMice();
        std::vector<kit::SpriteSource> system;
        // Each system sprite is an 8 by 8 shape of colour 100 + n, so pixels reveal which sprite
        // was drawn.
        for (int n = 0; n < systemsprite::LibrarySize; ++n) system.push_back(pointerShape(8, 8, uint8_t(100 + n), 0, 0));
        ASSERT_TRUE(kit::saveSpriteLibrary("art/system.SPR", system));
        picture_ = bandsPicture(0);
        ASSERT_TRUE(kit::saveFile("art/palette.lbm", kit::writeLbm(picture_)));
    }
    void TearDown() override {
        // Shutting down here covers tests that stop half way; a second shutDown is harmless.
        graphicsSystem.shutDown();
        DisplayTest::TearDown();
    }

    static void expectDacShows(const std::vector<uint8_t>& palette, const char* what) {
        const uint8_t* dac = platform::displayState().dac;
        // The DAC holds each palette byte shifted right by 2, so 0xFF must read back as 63.
        for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], palette[i] >> 2) << what << " byte " << i;
    }

    // Samples every 7th row and every 5th column of the left 300 columns, away from the pointer.
    static void expectDisplayShows(const kit::LbmPicture& p, const char* what) {
        // Away from the pointer, which sits in the middle.
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 300; x += 5)
                ASSERT_EQ(displayPixel(x, y), p.pixels[size_t(y) * 640 + x]) << what << " at " << x << ", " << y;
    }

    kit::LbmPicture picture_;
};

// Gives the Error's message, or "no error" when start succeeds, so callers can compare strings.
std::string startError() {
    try {
        graphicsSystem.start();
    } catch (const Error& e) {
        return e.message();
    }
    return "no error";
}

} // namespace

TEST_F(Graphics, StartsEverythingAndFadesInThePalettePicture) {
    graphicsSystem.start();
    EXPECT_EQ(graphicsSystem.started, 1);
    ASSERT_NE(tickTimer, nullptr);
    ASSERT_NE(fontSet, nullptr);
    EXPECT_EQ(fontSet->count, 9);
    ASSERT_NE(graphicsSystem.screen, nullptr);
    EXPECT_EQ(currentScreen, graphicsSystem.screen);
    ASSERT_NE(graphicsSystem.mice, nullptr);
    ASSERT_NE(graphicsSystem.system, nullptr);
    ASSERT_NE(graphicsSystem.mouse, nullptr);
    EXPECT_EQ(graphicsSystem.screen->mouse, graphicsSystem.mouse);
    EXPECT_EQ(activeMouse, graphicsSystem.mouse);
    EXPECT_TRUE(platform::breakIgnored());

    // The picture went to the display and its palette was faded in completely, which took
    // time on the clock: the game tick ran meanwhile.
    EXPECT_EQ(platform::displayState().mode, 0x101);
    expectDisplayShows(picture_, "start-up");
    expectDacShows(picture_.palette, "start-up");
    // The fade took time on the clock, so the tick must have advanced.
    EXPECT_GT(tickTimer->tick, 0);
    // The busy pointer is drawn with the pointer library's colour at the centred pointer's drawing
    // position.
    EXPECT_EQ(displayPixel(319, 238), 200 + mousepointer::Busy);   // the busy pointer at the centre
    EXPECT_EQ(graphicsSystem.screen->dirtyCount(), 0);

    graphicsSystem.shutDown();
    EXPECT_EQ(graphicsSystem.started, 0);
    EXPECT_EQ(graphicsSystem.mouse, nullptr);
    EXPECT_EQ(graphicsSystem.screen, nullptr);
    EXPECT_EQ(graphicsSystem.mice, nullptr);
    EXPECT_EQ(graphicsSystem.system, nullptr);
    EXPECT_EQ(fontSet, nullptr);
    EXPECT_EQ(tickTimer, nullptr);
    EXPECT_EQ(activeMouse, nullptr);
    EXPECT_EQ(currentScreen, nullptr);
    EXPECT_EQ(platform::displayState().mode, 0x03);
    // Every pointer is already null, so the second call must change nothing.
    graphicsSystem.shutDown();   // the second time does nothing
    EXPECT_EQ(graphicsSystem.screen, nullptr);
}

TEST_F(Graphics, FailedStartKeepsWhatWasMadeForTheShutDown) {
    // Without the system sprites, start fails naming the file after the screen, pointer library,
    // fonts and tick already exist; these stay for shutDown to free.
    std::filesystem::remove("art/system.SPR");
    EXPECT_NE(startError().find("art\\system"), std::string::npos);
    EXPECT_EQ(graphicsSystem.started, 0);
    EXPECT_EQ(graphicsSystem.mouse, nullptr);
    EXPECT_EQ(graphicsSystem.system, nullptr);
    EXPECT_NE(graphicsSystem.screen, nullptr);
    EXPECT_NE(graphicsSystem.mice, nullptr);
    EXPECT_NE(fontSet, nullptr);
    EXPECT_NE(tickTimer, nullptr);
    graphicsSystem.shutDown();
    EXPECT_EQ(graphicsSystem.screen, nullptr);
    EXPECT_EQ(graphicsSystem.mice, nullptr);
    EXPECT_EQ(fontSet, nullptr);
    EXPECT_EQ(tickTimer, nullptr);
    EXPECT_EQ(platform::displayState().mode, 0x03);

    // A missing font stops the start before the screen exists: the tick is running already.
    std::filesystem::rename("art/f_urvo32.FNT", "art/f_urvo32.old");
    // A missing font fails earlier: only the tick exists and the display mode is unchanged.
    EXPECT_NE(startError(), "no error");
    EXPECT_NE(tickTimer, nullptr);
    EXPECT_EQ(fontSet, nullptr);
    EXPECT_EQ(graphicsSystem.screen, nullptr);
    EXPECT_EQ(platform::displayState().mode, 0x03);
    graphicsSystem.shutDown();
    EXPECT_EQ(tickTimer, nullptr);
    std::filesystem::rename("art/f_urvo32.old", "art/f_urvo32.FNT");

    // A palette picture of the wrong size is a failed start too.
    ASSERT_TRUE(kit::saveSpriteLibrary("art/system.SPR", {pointerShape(8, 8, 1, 0, 0)}));
    kit::LbmPicture small = bandsPicture(1);
    small.width = 320;
    small.pixels.resize(320 * 480);
    ASSERT_TRUE(kit::saveFile("art/palette.lbm", kit::writeLbm(small)));
    EXPECT_NE(startError(), "no error");
    EXPECT_EQ(graphicsSystem.started, 0);
    EXPECT_NE(graphicsSystem.mouse, nullptr);
}

TEST_F(Graphics, ShowPictureIsBlackUntilTheNextUpdate) {
    graphicsSystem.start();
    kit::LbmPicture next = bandsPicture(5);
    ASSERT_TRUE(kit::saveFile("art/screens/next.lbm", kit::writeLbm(next)));
    // showPicture sets the DAC to black and leaves the display alone until the update brings both
    // picture and palette.
    showPicture("art\\screens\\next");
    expectDacShows(std::vector<uint8_t>(768, 0), "after showPicture");
    expectDisplayShows(picture_, "after showPicture");
    graphicsSystem.screen->update();
    expectDisplayShows(next, "after the update");
    expectDacShows(next.palette, "after the update");

    EXPECT_THROW(showPicture("art\\screens\\missing"), Error);
}

TEST_F(Graphics, SaveAndRestoreUnderAPopupIsByteForByte) {
    graphicsSystem.start();
    Screen& screen = *graphicsSystem.screen;
    std::vector<uint8_t> before(platform::videoMemory(), platform::videoMemory() + 640 * 480);

    Image saved(120, 90);
    // The area under the 120 by 90 popup is grabbed before being painted over with colour 250.
    graphicsSystem.grabImage(saved, Point(40, 50));
    Image popup(120, 90);
    memset(popup.pixels, 250, 120 * 90);
    graphicsSystem.putImage(popup, Point(40, 50));
    // Key colour 0 makes the middle pixel transparent, so (61, 60) keeps the popup's 250.
    KeyedImage mark(3, 1, 0);
    mark.pixels[0] = 7;
    mark.pixels[1] = 0;
    mark.pixels[2] = 7;
    graphicsSystem.drawKeyed(mark, Point(60, 60));
    // The test invalidates the keyed mark's box itself before the update.
    screen.invalidate(Box(60, 60, 3, 1));
    screen.update();
    EXPECT_EQ(displayPixel(40, 50), 250);
    EXPECT_EQ(displayPixel(60, 60), 7);
    EXPECT_EQ(displayPixel(61, 60), 250);

    // Putting the grabbed image back must restore video memory byte for byte, the keyed mark
    // included.
    graphicsSystem.putImage(saved, Point(40, 50));
    screen.update();
    EXPECT_EQ(0, memcmp(before.data(), platform::videoMemory(), 640 * 480));
}
