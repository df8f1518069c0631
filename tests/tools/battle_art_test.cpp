// The battle's pictures: "art\battle" as data/art/battle.txt lists it, and the terrain textures,
// read back with the game's loader.
#include <gtest/gtest.h>

#include <string>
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
