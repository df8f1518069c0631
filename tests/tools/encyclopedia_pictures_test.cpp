// The encyclopedia's pictures as the built tree holds them, read back by the game's own readers:
// every scene fits the page and is richly painted, every page background and map fills the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "framework/graphics/image.h"
#include "framework/media/lbm.h"
#include "framework/media/sprite_library.h"
#include "tests/tools/data_tree_fixture.h"

namespace {

class EncyclopediaPictures : public DataTreeTest {
protected:
    EncyclopediaPictures() : DataTreeTest({"anim/pics.SPR", "dbdata/datamain.LBM", "dbdata/histslct.LBM", "dbdata/map_05.LBM"}) {}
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

// The menus' picture boxes, where the player clicks: each holds a framed picture, the frame's
// dark outer line exactly on the box's edge, lighter gilt inside it, the painting within.
struct VignetteBox {
    int x, y;
};
struct MenuPage {
    const char* name;
    std::vector<VignetteBox> boxes;
};
constexpr int VignetteWidth = 113, VignetteHeight = 105, VignetteMoulding = 5;

int lightness(const uint8_t* palette, uint8_t colour) {
    const uint8_t* rgb = palette + 3 * colour;
    return (3 * rgb[0] + 6 * rgb[1] + rgb[2]) / 10;
}

// The pixels of the ring `inset` pixels inside the box (negative: outside it).
std::vector<uint8_t> ringOf(const Image& image, VignetteBox b, int inset) {
    std::vector<uint8_t> ring;
    const int x0 = b.x + inset, y0 = b.y + inset, x1 = b.x + VignetteWidth - 1 - inset, y1 = b.y + VignetteHeight - 1 - inset;
    for (int x = x0; x <= x1; ++x) {
        ring.push_back(image.pixels[y0 * image.width + x]);
        ring.push_back(image.pixels[y1 * image.width + x]);
    }
    for (int y = y0 + 1; y < y1; ++y) {
        ring.push_back(image.pixels[y * image.width + x0]);
        ring.push_back(image.pixels[y * image.width + x1]);
    }
    return ring;
}

TEST_F(EncyclopediaPictures, EveryMenuPictureBoxHoldsAFramedPicture) {
    const MenuPage pages[] = {
        {"datamain", {{125, 7}, {125, 114}, {125, 221}, {383, 112}, {383, 5}, {383, 219}, {125, 328}, {383, 326}}},
        {"weapslct", {{125, 13}, {126, 262}, {382, 260}, {383, 13}}},
        {"tcatslct", {{125, 13}, {126, 262}, {382, 260}, {383, 13}}},
        {"histslct", {{125, 13}, {126, 262}, {383, 260}, {382, 13}}},
    };
    for (const MenuPage& page : pages) {
        Image image;
        uint8_t palette[768];
        BitmapHeader header;
        ASSERT_EQ(loadLbm((std::string("dbdata/") + page.name + ".LBM").c_str(), &image, palette, &header), 0) << page.name;
        ASSERT_EQ(image.width, 640) << page.name;
        for (const VignetteBox& b : page.boxes) {
            const std::string where = std::string(page.name) + " box at " + std::to_string(b.x) + ", " + std::to_string(b.y);
            // The outer line: one dark colour all round the box's own edge, not beyond it.
            const std::vector<uint8_t> edge = ringOf(image, b, 0);
            const uint8_t line = edge.front();
            EXPECT_EQ(std::count(edge.begin(), edge.end(), line), std::ptrdiff_t(edge.size())) << where;
            const std::vector<uint8_t> outside = ringOf(image, b, -1);
            EXPECT_LT(std::count(outside.begin(), outside.end(), line), std::ptrdiff_t(outside.size() / 2)) << where;
            // The gilt moulding: every pixel of it well lighter than the line.
            for (int inset = 1; inset < VignetteMoulding - 1; ++inset)
                for (uint8_t p : ringOf(image, b, inset))
                    ASSERT_GT(lightness(palette, p), lightness(palette, line) + 40) << where << ", moulding ring " << inset;
            // The painting: the inside richly coloured, not a wash.
            std::bitset<256> used;
            for (int y = b.y + VignetteMoulding; y < b.y + VignetteHeight - VignetteMoulding; ++y)
                for (int x = b.x + VignetteMoulding; x < b.x + VignetteWidth - VignetteMoulding; ++x)
                    used.set(image.pixels[y * image.width + x]);
            EXPECT_GE(used.count(), 40u) << where;
        }
    }
}

} // namespace
