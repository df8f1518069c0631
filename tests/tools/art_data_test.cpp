// The first art of the data tree: fonts, palette plate, mouse pointers and system sprites, read
// back with the game's own loaders and checked against what the screens need of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/graphics/font.h"
#include "framework/media/lbm.h"
#include "framework/media/sprite_library.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/sources/palette_source.h"
#include "tests/tools/data_tree_fixture.h"
#include "data/art/mice.h"
#include "data/art/system.h"

namespace {

std::string temporaryFile(const std::string& name, const std::string& content) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << content;
    return path;
}

TEST(PaletteSource, ReadsTheTableAndNamesTheFaultyLine) {
    std::string table = "# colours\n";
    for (int i = 0; i < 256; ++i) table += std::to_string(i) + " 0 255  # colour\n";
    std::string error;
    std::vector<uint8_t> palette = kit::readPaletteSource(temporaryFile("good.txt", table), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(palette.size(), 768u);
    EXPECT_EQ(palette[3 * 200], 200);
    EXPECT_EQ(palette[3 * 200 + 2], 255);

    struct Case {
        std::string content, error;
    } cases[] = {
        {"1 2\n", ":1: expected three components 0-255"},
        {"1 2 256\n", ":1: expected three components 0-255"},
        {"1 2 3 4\n", ":1: expected three components 0-255"},
        {"1 2 3\n", ": 1 colours, 256 needed"},
        {table + "1 2 3\n", ":258: more than 256 colours"},
    };
    for (const Case& c : cases) {
        std::string path = temporaryFile("bad.txt", c.content);
        EXPECT_TRUE(kit::readPaletteSource(path, error).empty());
        EXPECT_EQ(error, path + c.error);
    }
}

TEST(FontWriter, RefusesWhatTheGameCannotRead) {
    kit::FontSource font;
    font.height = 255;
    EXPECT_NE(kit::fontProblem(font), "");   // no glyphs
    font.glyphs.push_back(kit::glyphFromRows(std::vector<std::string>(255, std::string(255, '#'))));
    EXPECT_EQ(kit::fontProblem(font), "");    // 65025 bits
    font.glyphs.push_back(kit::glyphFromRows(std::vector<std::string>(255, std::string(3, '#'))));
    EXPECT_NE(kit::fontProblem(font), "");    // 65790 bits: offsets beyond 16 bits
    font.glyphs.pop_back();
    font.glyphs[0].pixels.pop_back();
    EXPECT_NE(kit::fontProblem(font), "");    // pixel count differs
}

// Runs in the built data tree, which holds install.dat and the language file.
class ArtData : public DataTreeTest {
protected:
    ArtData() : DataTreeTest({"art/system.SPR", "art/palette.lbm"}) {}
};

TEST_F(ArtData, FontsFitTheirUses) {
    FontSet set;
    ASSERT_EQ(set.count, 9);
    Font* tiny = set.font(0);
    EXPECT_LE(tiny->height, 6);                          // the clock's 45 x 6 date box
    EXPECT_LE(tiny->textWidth("30 Sep 61"), 45);
    EXPECT_LE(set.font(1)->height, 10);                  // the 30 x 10 percent caption
    EXPECT_LE(set.font(1)->textWidth("100%"), 30);
    EXPECT_GE(set.font(4)->height, 13);
    EXPECT_LE(set.font(4)->height, 15);
    EXPECT_GE(set.font(3)->height, 28);
    EXPECT_GE(set.font(8)->height, 28);
    for (int n = 0; n < 9; ++n) {
        Font* f = set.font(n);
        EXPECT_EQ(f->first, 32) << n;
        EXPECT_GE(f->first + f->count - 1, 126) << n;
        for (int c = 32; c < 127; ++c) EXPECT_GT(f->charWidth(c), 0) << "font " << n << " code " << c;
        EXPECT_LT(f->textWidth("Army of Northern Virginia"), 640) << n;
    }
}

TEST_F(ArtData, PointersHaveTheirHotSpotsOnInk) {
    SpriteLibrary mice("art\\mice");
    ASSERT_EQ(mice.count(), 30);
    EXPECT_EQ(mice.count(), mousepointer::LibrarySize);   // the catalogue read the recipe as built
    for (int n = 0; n < mice.count(); ++n) {
        Sprite* s = mice.get(n);
        ASSERT_LT(s->hotSpotX, s->width) << n;
        ASSERT_LT(s->hotSpotY, s->height) << n;
        // The point that clicks is visible: the hot spot or a neighbour is ink.
        bool ink = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int x = s->hotSpotX + dx, y = s->hotSpotY + dy;
                if (x >= 0 && y >= 0 && x < s->width && y < s->height && s->row(y)[x] != s->keyColour) ink = true;
            }
        EXPECT_TRUE(ink) << n;
        EXPECT_LE(s->width, 32) << n;
        EXPECT_LE(s->height, 32) << n;
        s->release();
    }
}

TEST_F(ArtData, SystemSpritesFillTheirButtonsAndTilesAreOpaque) {
    SpriteLibrary system("art\\system");
    ASSERT_EQ(system.count(), 18);
    EXPECT_EQ(system.count(), systemsprite::LibrarySize);
    // The scroll arrows fill the buttons the scroll bars give them.
    const int sizes[][3] = {{systemsprite::ArrowUp, 16, 19},
                            {systemsprite::ArrowDown, 16, 19},
                            {systemsprite::ArrowLeft, 19, 19},
                            {systemsprite::ArrowRight, 19, 19}};
    for (auto [n, width, height] : sizes) {
        Sprite* s = system.get(n);
        EXPECT_EQ(s->width, width) << n;
        EXPECT_EQ(s->height, height) << n;
        s->release();
    }
    for (int n : {systemsprite::Panel, systemsprite::MessageText, systemsprite::Menu, systemsprite::Toggle,
                  systemsprite::Button}) {
        Sprite* s = system.get(n);
        for (int i = 0; i < s->width * s->height; ++i) ASSERT_NE(s->pixels[i], s->keyColour) << n;
        s->release();
    }
}

int luminance(const uint8_t* palette, int i) {
    return (palette[3 * i] * 299 + palette[3 * i + 1] * 587 + palette[3 * i + 2] * 114) / 1000;
}

TEST_F(ArtData, PlateCarriesThePaletteAndTextStaysReadable) {
    std::string error;
    std::vector<uint8_t> source = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    Image plate;
    uint8_t palette[768];
    ASSERT_EQ(loadLbm("art\\palette.lbm", &plate, palette, nullptr), 0);
    EXPECT_EQ(plate.width, 640);
    EXPECT_EQ(plate.height, 480);
    EXPECT_EQ(memcmp(palette, source.data(), 768), 0);

    EXPECT_EQ(luminance(palette, 0), 0);
    EXPECT_EQ(luminance(palette, 255), 255);
    // Text colour 240 on the light grounds the toolkit draws it on, and white on the dark ones.
    for (int ground : {26, 29, 31, 48, 52, 55, 108, 242, 243, 244})
        EXPECT_GE(luminance(palette, ground) - luminance(palette, 240), 90) << ground;
    for (int ground : {20, 22, 58, 70, 100, 240})
        EXPECT_GE(luminance(palette, 255) - luminance(palette, ground), 120) << ground;
    // The two sides and no owner are told apart.
    for (auto [a, b] : {std::pair{58, 22}, {58, 38}, {22, 38}}) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(palette[3 * a + c] - palette[3 * b + c]);
        EXPECT_GE(d, 120) << a << " " << b;
    }
}

} // namespace
