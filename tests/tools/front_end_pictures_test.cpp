// Every front-end picture of the data tree shown by the game's own display code on a headless
// machine, and held to what the palette promises: the picture ramps 112-239 (which the battle
// takes over for its terrain shades) carry the paintings, the screen's own colours carry the
// surrounds, the strips and the lettering, and a painting is rich enough to look painted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/lbm.h"
#include "tools/kit/art/modules/game_art.h"
#include "platform/devices/video_card.h"
#include "platform/machine.h"
#include "tools/kit/art/painter/colour_use.h"
#include "tools/kit/sources/palette_source.h"
#include "tests/tools/data_tree_fixture.h"
#include "data/texts/names.h"

namespace {

using kit::painter::ColourUse;
using kit::painter::IndexSet;
using kit::painter::Ramp;

class FrontEndPictures : public DataTreeTest {
protected:
    FrontEndPictures()
        : DataTreeTest({"art/palette.lbm", "art/screens/mn_menu.lbm", "art/screens/realism.lbm", "art/system.SPR",
                        "art/mice.SPR"}) {}
    void SetUp() override {
        DataTreeTest::SetUp();
        if (IsSkipped()) return;
        platform::resetHeadless();
        graphicsSystem.start();
        ASSERT_EQ(graphicsSystem.started, 1);
    }
    void TearDown() override {
        graphicsSystem.shutDown();
        platform::resetHeadless();
        DataTreeTest::TearDown();
    }

    // What the display shows.
    static void shown(Image& screen) { memcpy(screen.pixels, platform::videoMemory(), 640 * 480); }
    // The DAC's palette, six bits a component, scaled to eight.
    static std::vector<uint8_t> dac() {
        std::vector<uint8_t> p(768);
        for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t(platform::displayState().dac[i] * 4);
        return p;
    }
};

const IndexSet pictureRange{Ramp{112, 128}};

IndexSet screenColours() {
    IndexSet s;
    s.add(Ramp{0, 112}).add(Ramp{240, 16});
    return s;
}

struct Expected {
    const char* name;        // nullptr: the start-up picture as the graphics start shows it
    Box painting;            // where the painting lies (w 0: none)
    int paintedColours;      // at least this many entries of the picture range in it
    double paintedShare;     // at least this share of its pixels in the picture range
};

TEST_F(FrontEndPictures, PaintingsUseThePictureRampsAndSurroundsTheScreensColours) {
    std::string error;
    std::vector<uint8_t> source = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    const Expected expected[] = {
        {nullptr, Box(0, 0, 640, 480), 90, 0.85},
        {"art\\screens\\mn_menu", Box(10, 16, 497, 341), 100, 0.85},
        {"art\\screens\\realism", Box(), 0, 0},
    };
    for (const Expected& e : expected) {
        std::string name = e.name ? e.name : "art\\palette";
        if (e.name) {
            showPicture(e.name);
            graphicsSystem.screen->update();
        }
        // The whole screen, palette included, as the picture file gives it.
        std::vector<uint8_t> sixBit;
        for (uint8_t c : source) sixBit.push_back(uint8_t(c & ~3));   // the DAC keeps six bits of each
        EXPECT_EQ(dac(), sixBit) << name;
        Image screen(640, 480);
        shown(screen);
        ColourUse all = kit::painter::colourUse(screen);
        ColourUse painted = kit::painter::colourUse(screen, e.painting.w ? e.painting : Box(0, 0, 1, 1));
        long paintedPixels = long(e.painting.w) * e.painting.h;
        if (e.painting.w) {
            EXPECT_GE(painted.distinctIn(pictureRange), e.paintedColours) << name << ": " << kit::painter::describe(painted);
            RecordProperty(name, kit::painter::describe(painted));
            EXPECT_GE(paintedPixels - painted.pixelsOutside(pictureRange), long(e.paintedShare * paintedPixels)) << name;
        }
        // Outside the painting only the screen's own colours, which no battle changes.
        EXPECT_EQ(all.pixelsOutside(screenColours()) - (e.painting.w ? painted.pixelsOutside(screenColours()) : 0), 0) << name;
    }
}

// The pictures are painted the same way every time: what the data build wrote is what painting
// them again now gives, to the byte.
TEST_F(FrontEndPictures, PaintingAgainGivesTheSamePictures) {
    std::string error;
    const kit::painter::Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_EQ(error, "");
    struct Case {
        const char* file;
        void (*draw)(Image&, const kit::painter::Palette&);
    } cases[] = {{"art\\palette.lbm", kit::art::drawTitle},
                 {"art\\screens\\mn_menu.lbm", kit::art::drawMainMenu},
                 {"art\\screens\\realism.lbm", kit::art::drawRealism}};
    for (const Case& c : cases) {
        Image built, again(640, 480);
        ASSERT_EQ(loadLbm(c.file, &built, nullptr, nullptr), 0) << c.file;
        c.draw(again, palette);
        ASSERT_EQ(built.width, 640);
        ASSERT_EQ(built.height, 480);
        EXPECT_EQ(memcmp(built.pixels, again.pixels, 640 * 480), 0) << c.file;
    }
}

// The message box sizes itself to its text (font 2) and its widest label (font 1): the pages of
// "About the Game" are one size, so the box stands still while the player pages through, and
// its buttons are wider than their words.
TEST_F(FrontEndPictures, AboutPagesShareOneSize) {
    Font* text = fontSet->font(2);
    Point first = text->textExtent(getString(texts::InfoPage));
    EXPECT_GT(first.x, 300);
    for (int k = 1; k < texts::InfoPageCount; ++k) {
        Point page = text->textExtent(getString(texts::InfoPage + k));
        EXPECT_EQ(page.x, first.x) << k;
        EXPECT_EQ(page.y, first.y) << k;
    }
    std::string labels = getString(texts::InfoButtons);
    size_t bar = labels.find('|');
    ASSERT_NE(bar, std::string::npos);
    for (std::string label : {labels.substr(0, bar), labels.substr(bar + 1)}) {
        std::string word = label.substr(label.find_first_not_of(' '));
        word = word.substr(0, word.find(' '));
        EXPECT_GE(fontSet->font(1)->textExtent(label.c_str()).x, fontSet->font(1)->textExtent(word.c_str()).x + 16) << label;
    }
}

} // namespace
