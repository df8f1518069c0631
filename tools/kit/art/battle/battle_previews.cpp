#include <algorithm>

#include "data/art/battle.h"
#include "framework/display/screen.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/modules/game_art.h"

namespace kit::art {

namespace {

// Hue and saturation of the terrain ramps the game builds at run time.
constexpr uint8_t rampColours[8][2] = {{58, 255}, {79, 255}, {65, 97}, {0, 30}, {40, 100}, {30, 76}, {40, 200}, {138, 215}};

} // namespace

bool saveBattlePreviews(const std::string& dir, const std::vector<SpriteSource>& sprites,
                        const std::vector<SpriteSource>& textures, const std::vector<uint8_t>& palette) {
    const SpriteSource& sky = sprites[size_t(battlesprite::Sky)];
    const SpriteSource& face = sprites[size_t(battlesprite::FrontFace)];
    if (!savePng(dir + "/sky.png", sky.pixels.data(), sky.width, sky.height, 1, palette)) return false;
    if (!savePng(dir + "/front_face.png", face.pixels.data(), face.width, face.height, 4, palette)) return false;
    // Each texture on the ramp it serves, at a middle shade, tiled twice each way.
    std::vector<uint8_t> shaded = palette;
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 16; ++i) {
            const TrueColour c = TrueColour::fromHSV(rampColours[k][0], rampColours[k][1], int16_t(i * 0x400));
            shaded[size_t(3 * (112 + 16 * k + i))] = c.red;
            shaded[size_t(3 * (112 + 16 * k + i)) + 1] = c.green;
            shaded[size_t(3 * (112 + 16 * k + i)) + 2] = c.blue;
        }
    const int ramps[4] = {1, 4, 1, 5};
    std::vector<uint8_t> sheet(size_t(4 * 128 + 3 * 8) * 128, 0);
    const int width = 4 * 128 + 3 * 8;
    for (int t = 0; t < 4 && t < int(textures.size()); ++t)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const SpriteSource& s = textures[size_t(t)];
                const uint8_t texel = s.pixels[size_t((y % s.height) * s.width + x % s.width)];
                sheet[size_t(y * width + t * 136 + x)] = uint8_t(112 + 16 * ramps[t] + 8 + texel);
            }
    return savePng(dir + "/textures.png", sheet.data(), width, 128, 2, shaded);
}

} // namespace kit::art
