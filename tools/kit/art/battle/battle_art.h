// The battle's own pictures: the sprite library "art\battle" as data/art/battle.txt lists it,
// and the four terrain textures of "art\texture.spr". During a battle the palette's entries
// 112-239 hold the terrain's shades, so every battle sprite keeps to the screen's own colours.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/image.h"
#include "tools/kit/images/spr_writer.h"
#include "tools/kit/sources/sprite_list.h"

namespace kit::painter {
class Palette;
}

namespace kit::art {

// The view's height: the sky must cover it.
constexpr int BattleSkyRows = 312;
// The front face walks 32 columns of its texture.
constexpr int BattleFaceColumns = 32;

// Every listed sprite: the runs painted here (the front face and the sky) and, for the runs
// later work paints, an empty mark of the listed size. Throws Error when a colour of the
// terrain's shades (112-239) is used, or the face or the sky is too small for the view.
std::vector<SpriteSource> drawBattleSprites(const std::vector<ListedSprite>& list, const std::vector<uint8_t>& palette);
// Trees (33-62), field objects (63-414, eight turns by zoom step) and scrub (415-418) by
// number, each cut to its opaque pixels with the hot spot on its lowest row. Frame f + 2 of a
// field object shows it turned a quarter clockwise (seen from above) from frame f.
std::map<int, SpriteSource> paintFieldSprites(const painter::Palette& palette);
// The armies' sprites by number: the commands' standards (0-15) and the figures, guns, smoke
// and casualty markers (419-2833), each posed model turned to its direction, cut to its
// pixels, the hot spot on its ground point. Throws Error (and prints every painted size) when
// the list says another size or hot spot.
std::map<int, SpriteSource> paintFigureSprites(const std::vector<ListedSprite>& list, const painter::Palette& palette);
// The camera panel's buttons and zoom marks (18-32) into an image of the listed size; the
// marks in plain and current pairs. Throws Error for another number.
void paintCameraSprite(Image& image, int number);
// The four 64 x 64 terrain textures, texels 0-2: fine grain, furrows, clumps, coarse scatter.
std::vector<SpriteSource> drawTerrainTextures();
// Throws Error naming the first sprite with a pixel in 112-239.
void refuseTerrainShades(const std::vector<SpriteSource>& sprites, const char* library);

// For a person: the sky, the face and the textures (shaded as a ramp would show them), the
// scenery's sheet and the armies' sheets (armies-foot, -horses, -guns, -smoke.png) as PNGs.
bool saveBattlePreviews(const std::string& dir, const std::vector<ListedSprite>& list, const std::vector<SpriteSource>& sprites,
                        const std::vector<SpriteSource>& textures, const std::vector<uint8_t>& palette);

} // namespace kit::art
