#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "data/art/battle.h"
#include "framework/core/error.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

namespace {

using painter::IndexSet;
using painter::Ramp;
using painter::Rgb;

constexpr int EmptyMarkSide = 8;

// Noise that tiles across a width: the same value at x and x + period.
double tiledNoise(double x, double y, double period, double scale, unsigned seed, int octaves) {
    const double t = x / period;
    return painter::fractalNoise(x * scale, y * scale, seed, octaves) * (1 - t) +
           painter::fractalNoise((x - period) * scale, y * scale, seed, octaves) * t;
}

Rgb rgb(double r, double g, double b) { return {r, g, b}; }

// The sky: a clear blue overhead paling to a haze towards the horizon (about row 50 on the
// view, where the far edge of the field lies), with drifting clouds above it; below the
// horizon the haze goes on, for the sky seen beside and under the terrain block when the
// whole field is in view.
void paintSky(Image& image, const painter::Palette& palette) {
    painter::Canvas c(image, palette);
    const int w = c.width(), h = c.height();
    const IndexSet inks{Ramp{57, 1}, Ramp{58, 1}, Ramp{61, 3}, Ramp{96, 12}, Ramp{109, 3}, Ramp{9, 7}, Ramp{255, 1},
                        Ramp{30, 1}};
    const Rgb zenith = rgb(58, 92, 168), high = rgb(104, 140, 204), haze = rgb(196, 208, 226), low = rgb(180, 194, 214);
    painter::diffuseField(c, Box(0, 0, w, h), inks, [&](double x, double y) {
        Rgb base;
        if (y < 70)
            base = painter::mix(y < 30 ? zenith : high, y < 30 ? high : haze, y < 30 ? y / 30 : (y - 30) / 40);
        else
            base = painter::mix(haze, low, std::min(1.0, (y - 70) / 200));
        // Clouds in the upper sky, thinning towards the horizon.
        const double n = tiledNoise(x, y * 2.4, w, 1 / 40.0, 1861, 5);
        const double reach = y < 60 ? 1.0 : std::max(0.0, 1 - (y - 60) / 40);
        const double cover = std::clamp((n - 0.52) * 3.2, 0.0, 1.0) * reach;
        const double shadow = std::clamp((tiledNoise(x + 9, y * 2.4 + 6, w, 1 / 40.0, 1861, 5) - 0.56) * 3, 0.0, 0.5);
        const Rgb cloud = painter::mix(rgb(244, 244, 248), rgb(168, 176, 192), shadow);
        return painter::mix(base, cloud, cover);
    });
}

// The front face: a dark turf edge, then topsoil, clay, a band of gravel and rock at the foot.
// Rows are strata; the face walks its columns eleven at a time down the block, so a little
// grain in each row speckles the face without breaking the bands.
void paintFace(Image& image, const painter::Palette& palette) {
    painter::Canvas c(image, palette);
    const int w = c.width(), h = c.height();
    const IndexSet inks{Ramp{32, 6}, Ramp{40, 3}, Ramp{44, 3}, Ramp{81, 12}, Ramp{65, 4}, Ramp{249, 1}, Ramp{251, 1},
                        Ramp{241, 1}};
    painter::diffuseField(c, Box(0, 0, w, h), inks, [&](double x, double y) {
        const double t = y / h;
        Rgb layer;
        if (t < 0.07)
            layer = rgb(46, 62, 34);   // turf
        else if (t < 0.32)
            layer = painter::mix(rgb(72, 52, 32), rgb(96, 70, 44), (t - 0.07) / 0.25);   // topsoil
        else if (t < 0.55)
            layer = painter::mix(rgb(150, 122, 86), rgb(132, 104, 70), (t - 0.32) / 0.23);   // clay
        else if (t < 0.68)
            layer = rgb(108, 86, 60);   // a darker seam
        else
            layer = painter::mix(rgb(128, 118, 104), rgb(84, 76, 66), (t - 0.68) / 0.32);   // rock
        const double grain = tiledNoise(x, y, w, 0.45, 1863, 2) - 0.5;
        return painter::mix(layer, grain > 0 ? rgb(200, 180, 150) : rgb(30, 24, 18), std::abs(grain) * 0.5);
    });
}

SpriteSource sprite(int w, int h, const std::function<void(Image&)>& paint) {
    Image image(w, h);
    Viewport(&image, Box()).clear(0);
    paint(image);
    SpriteSource s;
    s.width = w;
    s.height = h;
    s.pixels.assign(image.pixels, image.pixels + size_t(w) * h);
    s.compress = true;
    return s;
}

} // namespace

void refuseTerrainShades(const std::vector<SpriteSource>& sprites, const char* library) {
    for (size_t n = 0; n < sprites.size(); ++n)
        for (size_t i = 0; i < sprites[n].pixels.size(); ++i) {
            const uint8_t p = sprites[n].pixels[i];
            if (p >= 112 && p <= 239)
                throw Error::format("%s: sprite %zu has colour %d at (%zu, %zu), one of the terrain's shades 112-239",
                                    library, n, p, i % size_t(sprites[n].width), i / size_t(sprites[n].width));
        }
}

std::vector<SpriteSource> drawBattleSprites(const std::vector<ListedSprite>& list, const std::vector<uint8_t>& palette) {
    if (palette.size() != 768) throw Error::format("art\\battle: the palette has %zu bytes, not 768", palette.size());
    const painter::Palette paints(palette);
    const ListedSprite* face = findListed(list, battlesprite::FrontFace);
    const ListedSprite* sky = findListed(list, battlesprite::Sky);
    if (!face || face->width < BattleFaceColumns || face->height < 1)
        throw Error::format("art\\battle: the front face (%d) must be at least %d wide", battlesprite::FrontFace,
                            BattleFaceColumns);
    if (!sky || sky->height < BattleSkyRows)
        throw Error::format("art\\battle: the sky (%d) must be at least %d rows high", battlesprite::Sky, BattleSkyRows);
    std::map<int, std::function<void(Image&)>> painted = {
        {battlesprite::FrontFace, [&](Image& i) { paintFace(i, paints); }},
        {battlesprite::Sky, [&](Image& i) { paintSky(i, paints); }},
    };
    for (int n = battlesprite::TurnLeft; n <= battlesprite::ZoomLevel + 10; ++n)
        painted[n] = [n](Image& i) { paintCameraSprite(i, n); };
    const std::map<int, SpriteSource> field = paintFieldSprites(paints);
    const std::map<int, SpriteSource> figures = paintFigureSprites(list, paints);
    std::string unlike;
    std::vector<SpriteSource> sprites(list.empty() ? 0 : size_t(list.back().number) + 1);
    for (const ListedSprite& s : list) {
        auto found = painted.find(s.number);
        SpriteSource& out = sprites[size_t(s.number)];
        if (auto figure = figures.find(s.number); figure != figures.end()) {
            out = figure->second;   // already in its listed box
            continue;
        }
        if (auto model = field.find(s.number); model != field.end()) {
            // Painted to the model's own size: the list must say what was painted.
            out = model->second;
            if (out.width != s.width || out.height != s.height || out.hotSpotX != s.hotSpotX || out.hotSpotY != s.hotSpotY) {
                char line[64];
                std::snprintf(line, sizeof line, "\n%d %dx%d @%d,%d", int(s.number), int(out.width), int(out.height),
                              int(out.hotSpotX), int(out.hotSpotY));
                unlike += line;
            }
            continue;
        }
        if (found != painted.end())
            out = sprite(s.width, s.height, found->second);
        else
            out = sprite(s.width, s.height, [](Image& i) { Viewport(&i, Box()).rectangle(0, 0, i.width, i.height, BevelDark); });
        out.hotSpotX = int16_t(s.hotSpotX);
        out.hotSpotY = int16_t(s.hotSpotY);
    }
    if (!unlike.empty()) {
        // The whole list of what was painted, so the list can be brought in line at once.
        std::fprintf(stderr, "Painted sizes and hot spots:%s\n", unlike.c_str());
        throw Error::format("art\\battle: the list's sizes and hot spots differ from the painted sprites");
    }
    for (SpriteSource& s : sprites)
        if (s.width == 0)
            s = sprite(EmptyMarkSide, EmptyMarkSide,
                       [](Image& i) { Viewport(&i, Box()).rectangle(0, 0, i.width, i.height, BevelDark); });
    refuseTerrainShades(sprites, "art\\battle");
    return sprites;
}

} // namespace kit::art
