// The encyclopedia's pictures as the built tree holds them, read back by the game's own readers:
// every scene fits the page and is richly painted, every page background and map fills the
// screen.
#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "framework/graphics/image.h"
#include "framework/media/lbm.h"
#include "framework/media/sprite_library.h"
#include "tests/tools/data_tree_fixture.h"

namespace {

class EncyclopediaPictures : public DataTreeTest {
protected:
    EncyclopediaPictures() : DataTreeTest({"anim/pics.SPR", "dbdata/datamain.LBM", "dbdata/map_05.LBM"}) {}
};

int coloursIn(const Image& image) {
    std::bitset<256> used;
    for (int i = 0; i < image.width * image.height; ++i) used.set(image.pixels[i]);
    return int(used.count());
}

TEST_F(EncyclopediaPictures, EverySceneFitsThePageAndIsRichlyPainted) {
    SpriteLibrary pictures("anim/pics.SPR");
    ASSERT_EQ(pictures.count(), 67);
    for (int n = 0; n < pictures.count(); ++n) {
        Sprite* s = pictures.get(n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_LE(s->width, 640) << n;
        EXPECT_LE(s->height, 480) << n;
        EXPECT_GE(coloursIn(*s), 100) << "picture " << n;
        pictures.release(s);
    }
}

TEST_F(EncyclopediaPictures, BackgroundsAndMapsFillTheScreen) {
    for (const char* name : {"datamain", "biogslct", "biogtext", "weapslct", "tacttext", "battslct", "history", "features", "histslct",
                             "tcatslct", "flictext", "map_00", "map_01", "map_02", "map_03", "map_04", "map_05"}) {
        Image image;
        uint8_t palette[768];
        BitmapHeader header;
        ASSERT_EQ(loadLbm((std::string("dbdata/") + name + ".LBM").c_str(), &image, palette, &header), 0) << name;
        EXPECT_EQ(image.width, 640) << name;
        EXPECT_EQ(image.height, 480) << name;
        // The menus' small pictures and the maps are painted, not washed flat.
        EXPECT_GE(coloursIn(image), 60) << name;
    }
}

} // namespace
