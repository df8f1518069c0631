// The game's own sprites "art\game" and the two front-end pictures, read back with the game's
// loaders and checked against the places the screens draw them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/lbm.h"
#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/tools/data_tree_fixture.h"
#include "data/art/game.h"

namespace {

template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// In a directory of its own: the errors leave their report behind.
class GameArtList : public DataDirTest {};

// A list that does not match the modules stops the drawing before anything is drawn: a run
// longer than its drawing knows would index past the drawing's tables.
TEST_F(GameArtList, TheModulesDrawExactlyTheListedRuns) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/game.txt", error);
    ASSERT_EQ(error, "");
    ASSERT_FALSE(list.empty());
    kit::ListedSprite extra = list.back();
    extra.number += 1;
    extra.index += 1;
    kit::ListedSprite unknown = extra;
    unknown.run = "Unknown";
    unknown.first = unknown.number;
    unknown.index = 0;
    struct Case {
        std::vector<kit::ListedSprite> list;
        const char* error;
    } cases[] = {
        {std::vector(list.begin(), list.end() - 1), "is drawn but not listed"},
        {list + std::vector{extra}, "is listed 2 long but drawn 1 long"},
        {list + std::vector{unknown}, "no module draws Unknown"},
    };
    const std::vector<uint8_t> palette(768);
    for (const Case& c : cases) {
        try {
            kit::art::drawGameSprites(c.list, palette);
            ADD_FAILURE() << c.error;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.message()).find(c.error), std::string::npos) << e.message();
        }
    }
}

class GameArt : public DataTreeTest {
protected:
    GameArt() : DataTreeTest({"art/game.SPR", "art/screens/mn_menu.lbm"}) {}
};

using namespace gamesprite;

// The numbers of a run.
std::vector<int> run(int first, int count) {
    std::vector<int> numbers;
    for (int n = first; n < first + count; ++n) numbers.push_back(n);
    return numbers;
}

struct Expected {
    std::vector<int> sprites;
    int width, height;
    const char* use;
};

// Sizes that follow from the rectangles the screens give the sprites.
const Expected expected[] = {
    {{NewCampaign, NewBattle, OnePlayer, TwoPlayers, UnionSide, ConfederateSide}, 120, 105,
     "main menu column: campaign, battle, players, side"},
    {{LoadGame, SaveGame, Encyclopedia, Quit, ExitButton, Options}, 129, 107,
     "bottom row: load, save, encyclopedia, quit, exit, options"},
    {{Start}, 123, 107, "start"},
    {{ConfirmOrders}, 113, 105, "battle order confirmation"},
    {{ExitButtonGerman}, 129, 107, "exit, German"},
    {{Info}, 120, 48, "info"},
    {run(Preset, PresetCount), 123, 75, "realism presets"},
    {run(SettingLevel, SettingLevelCount), 113, 53, "realism levels, drawn 53 below the setting"},
    {run(Setting, SettingCount), 113, 53, "realism settings"},
    {{ModeButton, Organisation, Zoom}, 122, 53, "campaign side panel: mode, organisation, zoom"},
    {{OrderMenu, OrderMenu + 3, OrderMenu + 6}, 113, 52, "order menu, wide"},
    {{OrderMenu + 1, OrderMenu + 2, OrderMenu + 4, OrderMenu + 5, OrderMenu + 7, OrderMenu + 8}, 57, 53, "order menu"},
    {{ByRail, ByWater}, 57, 53, "order menu: rail and water journeys"},
    {{Back, AutoResolve}, 122, 53, "back, auto resolve"},
    {run(Town, TownCount) + std::vector{Capital, RailwayStation, Fort, Landing, Shipyard}, 57, 54, "place pictures"},
    {run(Fortification, FortificationCount) + run(Facility, FacilityCount), 57, 28, "facility buttons"},
    {run(BuildGroup, BuildGroupCount), 57, 28, "build group buttons"},
    {run(Order, OrderCount), 57, 53, "order pictures"},
    {{PreviousUnit, NextUnit}, 24, 16, "unit tree arrows"},
    {run(Build, BuildCount), 122, 53, "build buttons"},
    {{ClockFace}, 129, 107, "clock face"},
    {{InfoPanel}, 122, 312, "formation panel background"},
    {{UnionVictoryFlag, ConfederateVictoryFlag}, 18, 12, "victory gauge flags"},
    // The information line's icons stand 9 apart beside bars that start 10 to their right.
    {run(RatingIcon, RatingIconCount), 9, 9, "information line icons"},
    // Regiment rows are 23 apart in brigade columns 34 apart, framed round their box.
    {run(RegimentIcon, RegimentIconCount), 24, 18, "unit tree regiments"},
};

// The unit tree's formation icons, two a level (the Confederacy, then the Union): the height
// the tree's rows leave them and a width within the level's span (a brigade's within its
// column).
TEST(UnitTreeIcons, FitTheirRowsAndSpans) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/game.txt", error);
    ASSERT_EQ(error, "");
    const int height[4] = {24, 20, 15, 12}, span[4] = {65, 55, 35, 32};
    for (int first : {CommandedIcon, UncommandedIcon})
        for (int k = 0; k < 8; ++k) {
            const kit::ListedSprite* s = kit::findListed(list, first + k);
            ASSERT_NE(s, nullptr) << first + k;
            EXPECT_EQ(s->height, height[k / 2]) << first + k;
            EXPECT_LE(s->width, span[k / 2]) << first + k;
            EXPECT_GE(s->width, 2 * s->height) << first + k << ": room for the commander and the stars";
        }
}

TEST_F(GameArt, EveryNumberTheScreensUseHasItsSize) {
    SpriteLibrary game("art\\game");
    ASSERT_GE(game.count(), 197);
    for (const Expected& e : expected)
        for (int n : e.sprites) {
            Sprite* s = game.get(n);
            EXPECT_EQ(s->width, e.width) << n << " " << e.use;
            EXPECT_EQ(s->height, e.height) << n << " " << e.use;
            s->release();
        }
    // Everything else the campaign names exists and fits the panel it is drawn into.
    for (int n : run(StoreKind, StoreKindCount) + std::vector{AddSlot, FormationMarker, FormationMarker + 7,
                                                              FormationMarker + 15, WaterPlace, WaterPlace + 3,
                                                              NeutralBackdrop, UnionBackdrop, ConfederateBackdrop,
                                                              Emblem}) {
        Sprite* s = game.get(n);
        EXPECT_GT(s->width, 0) << n;
        EXPECT_LE(s->width, 122) << n;
        s->release();
    }
    for (int n = 0; n < game.count(); ++n) game.get(n)->release();   // every number readable
}

// Every listed sprite is drawn: no listed number is left a small empty mark or a near-blank
// picture, and each shows more than one colour.
TEST_F(GameArt, EveryListedSpriteIsDrawn) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/game.txt", error);
    ASSERT_EQ(error, "");
    SpriteLibrary game("art\\game");
    for (const kit::ListedSprite& listed : list) {
        Sprite* s = game.get(listed.number);
        EXPECT_EQ(s->width, listed.width) << listed.number;
        EXPECT_EQ(s->height, listed.height) << listed.number;
        int drawn = 0;
        bool colours[256] = {};
        int distinct = 0;
        for (int i = 0; i < s->width * s->height; ++i)
            if (s->pixels[i] != s->keyColour) {
                ++drawn;
                if (!colours[s->pixels[i]]) colours[s->pixels[i]] = true, ++distinct;
            }
        EXPECT_GE(drawn * 5, s->width * s->height) << listed.number << " " << listed.run;
        EXPECT_GE(distinct, 2) << listed.number << " " << listed.run;
        s->release();
    }
}

TEST_F(GameArt, ButtonsAndBackdropsHaveNoHoles) {
    SpriteLibrary game("art\\game");
    std::vector<int> opaque = std::vector{ClockFace, InfoPanel, NeutralBackdrop, UnionBackdrop, ConfederateBackdrop,
                                          NewCampaign, NewBattle, OnePlayer, TwoPlayers, UnionSide, ConfederateSide,
                                          LoadGame, SaveGame, Encyclopedia, Quit, ExitButton, Options, Start,
                                          ConfirmOrders, ExitButtonGerman, Info} +
                              run(Preset, PresetCount) +
                              run(SettingLevel, SettingLevelCount) +   // keyed over the picture: no holes
                              run(Setting, SettingCount) + run(Build, BuildCount);
    for (int n : opaque) {
        Sprite* s = game.get(n);
        int holes = 0;
        for (int i = 0; i < s->width * s->height; ++i) holes += s->pixels[i] == s->keyColour;
        EXPECT_EQ(holes, 0) << n;
        s->release();
    }
}

// The battle view loads its terrain shades into 112-239; the shared buttons, the clock and the
// side panels are drawn over it, so no sprite may rely on those entries.
TEST_F(GameArt, SpritesKeepOffTheBattleRamps) {
    SpriteLibrary game("art\\game");
    for (int n = 0; n < game.count(); ++n) {
        Sprite* s = game.get(n);
        for (int i = 0; i < s->width * s->height; ++i)
            ASSERT_FALSE(s->pixels[i] >= 112 && s->pixels[i] <= 239) << "sprite " << n << " pixel " << i;
        s->release();
    }
}

int luminance(const uint8_t* palette, int i) {
    return (palette[3 * i] * 299 + palette[3 * i + 1] * 587 + palette[3 * i + 2] * 114) / 1000;
}

std::vector<uint8_t> gamePalette() {
    std::string error;
    std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    EXPECT_EQ(error, "");
    return palette;
}

TEST_F(GameArt, ClockShowsItsSkyInsideTheDialAndItsDateOnALightPlate) {
    std::vector<uint8_t> palette = gamePalette();
    ASSERT_EQ(palette.size(), 768u);
    SpriteLibrary game("art\\game");
    Sprite* face = game.get(ClockFace);
    for (int n : run(ClockSky, ClockSkyCount)) {
        Sprite* sky = game.get(n);
        // Drawn with its hot spot at (65, 60): inside the face and clear of the centre (65, 63)
        // and the date box (43, 66) 45 x 6.
        int left = 65 - sky->hotSpotX, top = 60 - sky->hotSpotY;
        EXPECT_GE(left, 0) << n;
        EXPECT_GE(top, 0) << n;
        EXPECT_LE(left + sky->width, 129) << n;
        EXPECT_LT(top + sky->height, 62) << n;
        sky->release();
    }
    for (int y = 66; y < 72; ++y)
        for (int x = 43; x < 88; ++x) EXPECT_GE(luminance(palette.data(), face->row(y)[x]) - luminance(palette.data(), 240), 90) << x << "," << y;
    face->release();
}

// Relative luminance of a palette entry, with the screen's gamma taken out.
double relativeLuminance(const std::vector<uint8_t>& palette, int i) {
    auto linear = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(palette[size_t(3 * i)]) + 0.7152 * linear(palette[size_t(3 * i + 1)]) +
           0.0722 * linear(palette[size_t(3 * i + 2)]);
}

// The gauges' rating words are white (255) over their fill (100) and their ground (242).
TEST(GamePalette, GaugeCaptionsStandOutFromFillAndGround) {
    std::vector<uint8_t> palette = gamePalette();
    ASSERT_EQ(palette.size(), 768u);
    const double caption = relativeLuminance(palette, 255);
    for (int under : {100, 242}) {
        const double a = std::max(caption, relativeLuminance(palette, under));
        const double b = std::min(caption, relativeLuminance(palette, under));
        EXPECT_GE((a + 0.05) / (b + 0.05), 4.5) << "255 on " << under;
    }
}

TEST_F(GameArt, SidePanelTilesCarryDarkText) {
    std::vector<uint8_t> palette = gamePalette();
    ASSERT_EQ(palette.size(), 768u);
    SpriteLibrary game("art\\game");
    for (int n : {NeutralBackdrop, UnionBackdrop, ConfederateBackdrop}) {
        Sprite* s = game.get(n);
        for (int i = 0; i < s->width * s->height; ++i)
            ASSERT_GE(luminance(palette.data(), s->pixels[i]) - luminance(palette.data(), 240), 80) << n << " pixel " << i;
        s->release();
    }
}

TEST_F(GameArt, FrontEndPicturesUseThePaletteAndKeepTheirTextStripsPlain) {
    std::vector<uint8_t> source = gamePalette();
    ASSERT_EQ(source.size(), 768u);
    struct Strip {
        int x, y, w, h;
    };
    struct Case {
        const char* name;
        std::vector<Strip> strips;   // grounds of the status line (and the version line)
    } cases[] = {
        {"art\\screens\\mn_menu.lbm", {{10, 1, 497, 8}, {10, 363, 497, 8}}},
        {"art\\screens\\realism.lbm", {{10, 1, 497, 8}}},
    };
    for (const Case& c : cases) {
        Image picture;
        uint8_t palette[768];
        ASSERT_EQ(loadLbm(c.name, &picture, palette, nullptr), 0) << c.name;
        EXPECT_EQ(picture.width, 640) << c.name;
        EXPECT_EQ(picture.height, 480) << c.name;
        EXPECT_EQ(memcmp(palette, source.data(), 768), 0) << c.name;
        for (const Strip& s : c.strips) {
            // The status colour is the pixel at (10, 1): the whole line must be that colour for
            // the cleared line to match the picture, and text colour 240 must read on it.
            uint8_t ground = picture.row(s.y)[s.x];
            for (int y = s.y; y < s.y + s.h; ++y)
                for (int x = s.x; x < s.x + s.w; ++x) ASSERT_EQ(picture.row(y)[x], ground) << c.name << " " << x << "," << y;
            EXPECT_GE(luminance(palette, ground) - luminance(palette, 240), 90) << c.name;
        }
    }
}

} // namespace
