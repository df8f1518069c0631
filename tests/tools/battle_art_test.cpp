// The battle's pictures: "art\battle" as data/art/battle.txt lists it, and the terrain textures,
// read back with the game's loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/art/battle.h"
#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "tests/framework/data_dir_fixture.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"

namespace {

class BattleArtData : public DataTreeTest {
protected:
    BattleArtData() : DataTreeTest({"art/battle.SPR", "art/texture.SPR"}) {}
};

TEST_F(BattleArtData, EveryNumberKeepsToTheScreensColoursAndTheSkyAndFaceFitTheView) {
    SpriteLibrary battle("art\\battle");
    ASSERT_EQ(battle.count(), battlesprite::LibrarySize);
    ASSERT_EQ(battlesprite::LibrarySize, 2834);
    for (int n = 0; n < battle.count(); ++n) {
        Sprite* s = battle.get(n);
        for (int i = 0; i < s->width * s->height; ++i)
            ASSERT_FALSE(s->pixels[i] >= 112 && s->pixels[i] <= 239) << "sprite " << n;
        battle.release(s);
    }
    Sprite* sky = battle.get(battlesprite::Sky);
    EXPECT_GE(sky->height, 312);
    battle.release(sky);
    Sprite* face = battle.get(battlesprite::FrontFace);
    EXPECT_EQ(face->width, 32);
    battle.release(face);
    SpriteLibrary textures("art\\texture.spr");
    ASSERT_EQ(textures.count(), 4);
    for (int n = 0; n < 4; ++n) {
        Sprite* t = textures.get(n);
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(t->height, 64);
        int seen[3] = {};
        for (int i = 0; i < 64 * 64; ++i) {
            ASSERT_LE(t->pixels[i], 2) << "texture " << n;
            ++seen[t->pixels[i]];
        }
        // Each pattern uses every level, none swamps the texture.
        for (int v : seen) EXPECT_GT(v, 64) << "texture " << n;
        textures.release(t);
    }
}

// The opaque columns of a sprite, from its leftmost to its rightmost, and its lowest opaque row.
struct Extent {
    int width = 0;
    int lowest = -1;
};

Extent extentOf(const Sprite& s) {
    int left = s.width, right = -1;
    Extent e;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[y * s.width + x] != s.keyColour) {
                left = std::min(left, x);
                right = std::max(right, x);
                e.lowest = y;
            }
    e.width = right - left + 1;
    return e;
}

TEST_F(BattleArtData, SceneryStandsOnItsHotSpotAndHalvesWithEachZoomStep) {
    SpriteLibrary battle("art\\battle");
    // Trees, the six field objects (the paddock has no farthest size) and the scrub.
    std::vector<int> numbers;
    for (int n = 33; n < 63; ++n) numbers.push_back(n);
    for (int base : {63, 143, 175, 255, 295, 375})
        for (int k = 0; k < (base == 143 ? 32 : 40); ++k) numbers.push_back(base + k);
    for (int n = 415; n <= 418; ++n) numbers.push_back(n);
    for (int n : numbers) {
        Sprite* s = battle.get(n);
        const Extent e = extentOf(*s);
        EXPECT_EQ(s->hotSpotY, e.lowest) << "sprite " << n;
        EXPECT_LT(s->hotSpotX, s->width) << "sprite " << n;
        battle.release(s);
    }
    // A tree's width halves, within a pixel, from each zoom step to the next, as the ground's
    // scale does; so does a field object's.
    std::vector<int> runs = {33, 38, 43, 48, 53, 58};
    for (int base : {63, 295, 375})
        for (int frame = 0; frame < 8; ++frame) runs.push_back(-(base + frame));
    for (int run : runs) {
        const int first = run > 0 ? run : -run, step = run > 0 ? 1 : 8;
        for (int zoom = 0; zoom < 4; ++zoom) {
            Sprite* a = battle.get(first + step * zoom);
            Sprite* b = battle.get(first + step * (zoom + 1));
            const int wa = extentOf(*a).width, wb = extentOf(*b).width;
            EXPECT_LE(std::abs(wa - 2 * wb), 2) << "sprite " << first + step * zoom << ": " << wa << " then " << wb;
            battle.release(a);
            battle.release(b);
        }
    }
}

// The camera panel's pictures fill their buttons, differ from one another, and each zoom mark's
// current form differs from its plain one.
TEST_F(BattleArtData, CameraButtonsAreWholeAndDistinctWithTheirCurrentForms) {
    SpriteLibrary battle("art\\battle");
    std::vector<std::vector<uint8_t>> pictures;
    for (int n = battlesprite::TurnLeft; n <= battlesprite::ZoomLevel + 10; ++n) {
        Sprite* s = battle.get(n);
        EXPECT_EQ(s->width, n < battlesprite::ZoomLevel ? 37 : 16) << "sprite " << n;
        EXPECT_EQ(s->height, n < battlesprite::ZoomLevel ? 24 : 15) << "sprite " << n;
        std::vector<uint8_t> p(s->pixels, s->pixels + s->width * s->height);
        EXPECT_EQ(std::count(p.begin(), p.end(), s->keyColour), 0) << "sprite " << n;
        for (size_t k = 0; k < pictures.size(); ++k)
            EXPECT_NE(pictures[k], p) << "sprites " << battlesprite::TurnLeft + int(k) << " and " << n;
        pictures.push_back(std::move(p));
        battle.release(s);
    }
}

// The commands' standards. Each shows its side at a glance, the colour of the side's far marks
// on its staff; the selected one differs from its plain one in at least half its pixels and
// shows a colour that no other sprite on the field has.
TEST_F(BattleArtData, TheSelectedStandardAndEachStandardsSideCanBeFound) {
    SpriteLibrary battle("art\\battle");
    auto pixels = [&](int n) {
        Sprite* s = battle.get(n);
        std::vector<uint8_t> p(s->pixels, s->pixels + s->width * s->height);
        for (uint8_t& c : p)
            if (c == s->keyColour) c = 0;
        battle.release(s);
        return p;
    };
    // The far marks' colours: the sides' (sky blue, grey), the head, face, horse and gun.
    constexpr uint8_t UnionMark = 63, ConfederateMark = 245;
    // Every colour of the field but the selected standards': the other sprites and the marks.
    std::set<uint8_t> field = {UnionMark, ConfederateMark, 51, 43, 35, 39};
    for (int n = 0; n < battle.count(); ++n) {
        if (n >= battlesprite::Flag && n < battlesprite::Flag + 16 && (n - battlesprite::Flag) % 2 == 1) continue;
        for (uint8_t c : pixels(n)) field.insert(c);
    }
    for (int level = 1; level <= 4; ++level)
        for (uint8_t side : {uint8_t(1), uint8_t(2)}) {
            const int plainNumber = battlesprite::Flag + level * 4 - 4 + (side == 1 ? 2 : 0);
            SCOPED_TRACE("standard " + std::to_string(plainNumber));
            const std::vector<uint8_t> plain = pixels(plainNumber), selected = pixels(plainNumber + 1);
            ASSERT_EQ(plain.size(), selected.size());
            size_t differ = 0, own = 0;
            for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != selected[i];
            EXPECT_GE(2 * differ, plain.size());
            for (uint8_t c : selected)
                if (c && !field.count(c)) ++own;
            EXPECT_GE(own, plain.size() / 4) << "pixels of a colour found nowhere else";
            const uint8_t mine = side == 1 ? UnionMark : ConfederateMark;
            const uint8_t theirs = side == 1 ? ConfederateMark : UnionMark;
            for (const auto* p : {&plain, &selected}) {
                EXPECT_GE(std::count(p->begin(), p->end(), mine), 15);
                EXPECT_EQ(std::count(p->begin(), p->end(), theirs), 0);
            }
        }
}

// A gun's smoke is the same kind of cloud as a volley's: as it thins it breaks into clumps,
// never into a screen door of lone pixels (a dither at half density leaves every pixel alone).
TEST_F(BattleArtData, SmokeThinsInClumpsNotInAScreenDoor) {
    SpriteLibrary battle("art\\battle");
    for (const auto& [first, count] : {std::pair{battlesprite::BatterySmoke, battlesprite::BatterySmokeCount},
                                       std::pair{battlesprite::RegimentSmoke, battlesprite::RegimentSmokeCount}})
        for (int n = first; n < first + count; ++n) {
            Sprite* s = battle.get(n);
            auto opaque = [s](int x, int y) {
                return x >= 0 && y >= 0 && x < s->width && y < s->height && s->pixels[y * s->width + x] != s->keyColour;
            };
            int pixels = 0, alone = 0;
            for (int y = 0; y < s->height; ++y)
                for (int x = 0; x < s->width; ++x)
                    if (opaque(x, y)) {
                        ++pixels;
                        alone += !opaque(x - 1, y) && !opaque(x + 1, y) && !opaque(x, y - 1) && !opaque(x, y + 1);
                    }
            battle.release(s);
            EXPECT_LE(alone * 10, pixels) << "sprite " << n;
        }
}

// In a directory of its own: the errors leave their report behind.
class BattleArtList : public DataDirTest {};

TEST_F(BattleArtList, ShadesOfTheTerrainAndASkyShorterThanTheViewAreRefused) {
    std::string error;
    std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/battle.txt", error);
    const std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(list.size(), 2834u);
    for (kit::ListedSprite& s : list)
        if (s.number == battlesprite::Sky) s.height = 311;
    try {
        kit::art::drawBattleSprites(list, palette);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "art\\battle: the sky (17) must be at least 312 rows high");
    }
    std::vector<kit::SpriteSource> sprites(3);
    for (kit::SpriteSource& s : sprites) s.width = 4, s.height = 2, s.pixels.assign(8, 240);
    sprites[2].pixels[5] = 150;
    try {
        kit::art::refuseTerrainShades(sprites, "art\\battle");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "art\\battle: sprite 2 has colour 150 at (1, 1), one of the terrain's shades 112-239");
    }
}

} // namespace
