// The battle's own pictures: the sprite library "art\battle" as data/art/battle.txt lists it,
// and the four terrain textures of "art\texture.spr". During a battle the palette's entries
// 112-239 hold the terrain's shades, so every battle sprite keeps to the screen's own colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/images/spr_writer.h"
#include "tools/kit/sources/sprite_list.h"

namespace kit::art {

// The view's height: the sky must cover it.
constexpr int BattleSkyRows = 312;
// The front face walks 32 columns of its texture.
constexpr int BattleFaceColumns = 32;

// Every listed sprite: the runs painted here (the front face and the sky) and, for the runs
// later work paints, an empty mark of the listed size. Throws Error when a colour of the
// terrain's shades (112-239) is used, or the face or the sky is too small for the view.
std::vector<SpriteSource> drawBattleSprites(const std::vector<ListedSprite>& list, const std::vector<uint8_t>& palette);
// The four 64 x 64 terrain textures, texels 0-2: fine grain, furrows, clumps, coarse scatter.
std::vector<SpriteSource> drawTerrainTextures();
// Throws Error naming the first sprite with a pixel in 112-239.
void refuseTerrainShades(const std::vector<SpriteSource>& sprites, const char* library);

// For a person: the sky, the face and the textures (shaded as a ramp would show them) as PNGs.
bool saveBattlePreviews(const std::string& dir, const std::vector<SpriteSource>& sprites,
                        const std::vector<SpriteSource>& textures, const std::vector<uint8_t>& palette);

} // namespace kit::art
