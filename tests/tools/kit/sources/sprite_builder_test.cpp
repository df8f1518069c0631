#include "tools/kit/sources/sprite_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "framework/media/sprite_library.h"
#include "tests/framework/data_dir_fixture.h"

namespace {

class SpriteBuilder : public DataDirTest {
protected:
    static void text(const std::string& path, const std::string& content) {
        std::ofstream(path) << content;
    }
};

} // namespace

TEST_F(SpriteBuilder, DrawsRecipesIntoALibrary) {
    std::filesystem::create_directories("src");
    text("src/arrow.pix",
         "pixmap 3 2\n"
         "map X 9\n"
         "row X.X\n"
         "row .X.   # comment\n");
    text("src/test.rcp",
         "# two sprites\n"
         "sprite 0 Arrow   # named\n"
         "  size 6 4\n"
         "  fill 3\n"
         "  key 3\n"
         "  frame 8 6\n"
         "  offset 1 -2\n"
         "  hotspot 2 1\n"
         "  extra 7\n"
         "  flags 5\n"
         "  bevel 0 0 6 4 242 250\n"
         "  pixel 2 1 40\n"
         "  image arrow.pix 3 1\n"
         "end\n"
         "sprite 1\n"
         "  size 5 5\n"
         "  compress\n"
         "  box 1 1 3 3 20\n"
         "  line 0 0 4 4 21\n"
         "end\n");
    std::string error;
    ASSERT_TRUE(kit::buildSpriteLibrary("src/test.rcp", "out.spr", error)) << error;

    SpriteLibrary library("out.spr");
    ASSERT_EQ(library.count(), 2);
    Sprite* a = library.get(0);
    const uint8_t expected[] = {242, 242, 242, 242, 242, 250,
                                242, 3,   40,  9,   3,   9,
                                242, 3,   3,   3,   9,   250,
                                242, 250, 250, 250, 250, 250};
    EXPECT_EQ(memcmp(a->pixels, expected, sizeof expected), 0);
    EXPECT_EQ(a->keyColour, 3);
    EXPECT_EQ(a->frameWidth, 8);
    EXPECT_EQ(a->frameHeight, 6);
    EXPECT_EQ(int16_t(a->yOffset), -2);
    EXPECT_EQ(a->hotSpotX, 2);
    EXPECT_EQ(a->extra, 7);
    EXPECT_EQ(a->flags, 0x02 | 0x10);
    Sprite* b = library.get(1);
    EXPECT_EQ(b->flags & 1, 1);
    EXPECT_EQ(b->pixels[0], 21);
    EXPECT_EQ(b->pixels[1 * 5 + 2], 20);
    EXPECT_EQ(b->pixels[2 * 5 + 2], 21);
    EXPECT_EQ(b->pixels[4 * 5 + 0], 0);
}

TEST_F(SpriteBuilder, ReportsTheFaultyLine) {
    struct Case {
        const char* recipe;
        const char* message;
    } cases[] = {
        {"sprite 1\n", "test.rcp:1: sprites must be numbered"},
        {"sprite 0\nsize 4 4\nline 0 0 3\nend\n", "test.rcp:3: bad line 'line'"},
        {"sprite 0\nsize 4 4\npixel 0 0 300\nend\n", "test.rcp:3: bad line 'pixel'"},
        {"sprite 0\nbox 0 0 1 1 1\nend\n", "test.rcp:2: draw before size"},
        {"sprite 0\nsize 4 4\n", "test.rcp:2: sprite not closed"},
        {"size 4 4\n", "test.rcp:1: 'size' outside a sprite"},
        {"sprite 0\nsize 4 4\nimage nothing.pix 0 0\nend\n", "nothing.pix: cannot open"},
    };
    for (const Case& c : cases) {
        text("test.rcp", c.recipe);
        std::string error;
        EXPECT_FALSE(kit::buildSpriteLibrary("test.rcp", "out.spr", error)) << c.recipe;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
