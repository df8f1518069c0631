// The campaign's two pictures as the data build wrote them: the play screen keeps a plain status
// bar and recesses in the screen's own colours where the game draws, and paints the column the
// player sees beside the map; the end of the war keeps light ground under the game's dark
// lettering and paints its scene in the picture ramps. Both are painted the same every time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/media/lbm.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/colour_use.h"
#include "tools/kit/sources/palette_source.h"

namespace {

using kit::painter::ColourUse;
using kit::painter::IndexSet;
using kit::painter::Ramp;

class CampaignPictures : public DataTreeTest {
protected:
    CampaignPictures() : DataTreeTest({"art/screens/playscrn.lbm", "art/screens/endgame.lbm", "art/screens/cal_scrn.lbm"}) {}

    static void load(const char* name, Image& picture, uint8_t* palette = nullptr) {
        EXPECT_EQ(loadLbm(name, &picture, palette, nullptr), 0) << name;
        EXPECT_EQ(picture.width, 640) << name;
        EXPECT_EQ(picture.height, 480) << name;
    }
};

std::vector<uint8_t> gamePalette() {
    std::string error;
    std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    EXPECT_EQ(error, "");
    return palette;
}

const IndexSet pictureRamps{Ramp{112, 128}};
IndexSet screenColours() {
    IndexSet s;
    s.add(Ramp{0, 112}).add(Ramp{240, 16});
    return s;
}

int lumaOf(const std::vector<uint8_t>& p, int i) { return (p[3 * i] * 299 + p[3 * i + 1] * 587 + p[3 * i + 2] * 114) / 1000; }

TEST_F(CampaignPictures, PlayScreenLeavesTheGamesPlacesPlainAndPaintsTheColumnBesideTheMap) {
    std::vector<uint8_t> source = gamePalette();
    uint8_t palette[768];
    Image picture;
    load("art\\screens\\playscrn.lbm", picture, palette);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(memcmp(palette, source.data(), 768), 0);
    // The status bar as the text panel draws it: light parchment in a cream and umber bevel; the
    // orders screen keeps the colour at (10, 1).
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 516; ++x) ASSERT_EQ(picture.row(y)[x], 29) << x << "," << y;
    EXPECT_EQ(picture.row(0)[10], 31);
    EXPECT_EQ(picture.row(20)[10], 80);   // the frame is one pixel inside the bottom and right edges
    EXPECT_EQ(picture.row(10)[516], 80);
    // The map pane, the bottom row, the side panel's zoom button: recesses in the screen's own
    // colours, all but their brass lip dark.
    struct Well {
        Box box;
        const char* what;
    } wells[] = {{Box(0, 22, 486, 350), "map pane"},        {Box(0, 372, 129, 107), "exit"},
                 {Box(129, 372, 129, 107), "clock"},        {Box(258, 372, 129, 107), "options"},
                 {Box(387, 372, 129, 107), "save"},         {Box(518, 426, 122, 53), "zoom"}};
    for (const Well& w : wells) {
        Box inner(w.box.x, w.box.y, w.box.w - 1, w.box.h - 1);
        ColourUse use = kit::painter::colourUse(picture, inner);
        EXPECT_EQ(use.pixelsOutside(screenColours()), 0) << w.what;
        for (int c = 0; c < 256; ++c) {
            if (use.count[size_t(c)]) {
                EXPECT_LT(lumaOf(source, c), 70) << w.what << " colour " << c;
            }
        }
    }
    // Right of the pane: seen in the whole-map view, and half of it beside the detail view's
    // scroll bar; painted walnut and brass.
    ColourUse column = kit::painter::colourUse(picture, Box(502, 22, 16, 350));
    EXPECT_GE(column.distinctIn(pictureRamps), 20) << kit::painter::describe(column);
}

TEST_F(CampaignPictures, EndOfWarKeepsLightGroundUnderTheTextAndPaintsItsScene) {
    std::vector<uint8_t> source = gamePalette();
    Image picture;
    load("art\\screens\\endgame.lbm", picture);
    ASSERT_FALSE(picture.empty());
    // The date (4, 0) 632 x 16 and the headline and account (12, 124) 616 x 352, in colour 240.
    for (Box text : {Box(4, 0, 632, 16), Box(12, 124, 616, 352)}) {
        ColourUse use = kit::painter::colourUse(picture, text);
        EXPECT_EQ(use.pixelsOutside(screenColours()), 0);
        for (int c = 0; c < 256; ++c) {
            if (use.count[size_t(c)]) {
                EXPECT_GE(lumaOf(source, c) - lumaOf(source, 240), 100) << "colour " << c;
            }
        }
    }
    // The scene between them: painted, in the picture ramps.
    const Box scene(14, 22, 612, 94);
    ColourUse painted = kit::painter::colourUse(picture, scene);
    EXPECT_GE(painted.distinctIn(pictureRamps), 80) << kit::painter::describe(painted);
    const long pixels = long(scene.w) * scene.h;
    EXPECT_GE(pixels - painted.pixelsOutside(pictureRamps), pixels * 9 / 10);
}

TEST_F(CampaignPictures, OrganisationScreenHasDarkWellsForItsPanelsAndBrassBetweenThem) {
    std::vector<uint8_t> source = gamePalette();
    Image picture;
    load("art\\screens\\cal_scrn.lbm", picture);
    ASSERT_FALSE(picture.empty());
    // The information line, the tree, the two pools and the done button.
    for (Box well : {Box(5, 5, 630, 38), Box(5, 47, 630, 321), Box(8, 377, 288, 97), Box(300, 377, 215, 97),
                     Box(519, 373, 113, 105)}) {
        ColourUse use = kit::painter::colourUse(picture, Box(well.x, well.y, well.w - 1, well.h - 1));
        EXPECT_EQ(use.pixelsOutside(screenColours()), 0) << well.x << "," << well.y;
        for (int c = 0; c < 256; ++c)
            if (use.count[size_t(c)]) {
                EXPECT_LT(lumaOf(source, c), 70) << well.x << "," << well.y << " colour " << c;
            }
    }
    // The seams the player sees between them: painted walnut and brass.
    ColourUse seams = kit::painter::colourUse(picture, Box(0, 368, 640, 9));
    EXPECT_GE(seams.distinctIn(pictureRamps), 10) << kit::painter::describe(seams);
}

// What the data build wrote is what painting the pictures again now gives, to the byte.
TEST_F(CampaignPictures, PaintingAgainGivesTheSamePictures) {
    const kit::painter::Palette palette(gamePalette());
    for (const kit::art::PictureArt& p : kit::art::campaignPictures()) {
        std::string name = std::string("art\\screens\\") + p.file;
        Image built, again(640, 480);
        load(name.c_str(), built);
        ASSERT_FALSE(built.empty());
        p.draw(again, palette);
        EXPECT_EQ(memcmp(built.pixels, again.pixels, 640 * 480), 0) << p.file;
    }
}

} // namespace
