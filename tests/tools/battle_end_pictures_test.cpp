// The three pictures of a battle's end as the data build painted them: the same bytes when
// painted again, and calm where the game letters its texts (dark letters over pale sky at the
// top, white ones over deep shade at the bottom).
#include <gtest/gtest.h>

#include <cstring>

#include "framework/media/lbm.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/colour_use.h"
#include "tools/kit/sources/palette_source.h"
#include "tests/tools/data_tree_fixture.h"

namespace {

class BattleEndPictures : public DataTreeTest {
protected:
    BattleEndPictures()
        : DataTreeTest({"art/screens/victoryu.lbm", "art/screens/victoryc.lbm", "art/screens/victoryn.lbm"}) {}
};

TEST_F(BattleEndPictures, PaintingAgainGivesTheSameBytes) {
    std::string error;
    const kit::painter::Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_EQ(error, "");
    const std::vector<kit::art::PictureArt> pictures = kit::art::battleEndPictures();
    ASSERT_EQ(pictures.size(), 3u);
    for (const kit::art::PictureArt& p : pictures) {
        Image built, again(640, 480);
        ASSERT_EQ(loadLbm((std::string("art\\screens\\") + p.file).c_str(), &built, nullptr, nullptr), 0) << p.file;
        ASSERT_EQ(built.width, 640);
        ASSERT_EQ(built.height, 480);
        p.draw(again, palette);
        EXPECT_EQ(memcmp(built.pixels, again.pixels, 640 * 480), 0) << p.file;
    }
}

TEST_F(BattleEndPictures, TheTextsPlacesAreCalmAndTheRestIsPainted) {
    std::string error;
    const kit::painter::Palette palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    ASSERT_EQ(error, "");
    struct Case {
        const char* file;
        Box commanders, report;
    } cases[] = {
        {"art\\screens\\victoryu.lbm", Box(286, 4, 350, 108), Box(0, 350, 640, 130)},
        {"art\\screens\\victoryc.lbm", Box(252, 4, 384, 108), Box(4, 406, 632, 72)},
        {"art\\screens\\victoryn.lbm", Box(4, 4, 632, 108), Box(4, 403, 632, 74)},
    };
    for (const Case& c : cases) {
        Image picture;
        ASSERT_EQ(loadLbm(c.file, &picture, nullptr, nullptr), 0) << c.file;
        auto share = [&](Box b, auto keep) {
            long n = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) n += keep(kit::painter::luminance(palette.rgb(picture.pixels[y * 640 + x])));
            return double(n) / (double(b.w) * b.h);
        };
        // Near-black letters need a light ground, white ones a dark one.
        EXPECT_GE(share(c.commanders, [](double l) { return l >= 150; }), 0.98) << c.file;
        EXPECT_GE(share(c.report, [](double l) { return l <= 72; }), 0.98) << c.file;
        const kit::painter::ColourUse use = kit::painter::colourUse(picture);
        EXPECT_GE(use.distinctIn(kit::painter::IndexSet{kit::painter::Ramp{112, 128}}), 80) << c.file;
    }
}

} // namespace
