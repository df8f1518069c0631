// The terrain textures: small patterns of 0, 1 and 2 that the rasteriser adds to a shade of
// the ground's ramp, laid over the screen (not the ground), so each must tile in both
// directions at 64 x 64.
#include <cmath>
#include <cstdint>

#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/noise.h"

namespace kit::art {

namespace {

constexpr int Side = 64;

// Noise that tiles at Side in both directions: four samples blended across the square.
double tiled(double x, double y, double scale, unsigned seed, int octaves) {
    const double tx = x / Side, ty = y / Side;
    auto n = [&](double a, double b) { return painter::fractalNoise(a * scale, b * scale, seed, octaves); };
    return n(x, y) * (1 - tx) * (1 - ty) + n(x - Side, y) * tx * (1 - ty) + n(x, y - Side) * (1 - tx) * ty +
           n(x - Side, y - Side) * tx * ty;
}

// A level from 0 to 2 by two thresholds, nudged by the ordered dither so edges stay soft.
uint8_t level(double v, double one, double two, int x, int y) {
    const double d = (painter::bayer(x, y) - 0.5) * 0.06;
    return v + d > two ? 2 : v + d > one ? 1 : 0;
}

SpriteSource texture(uint8_t (*texel)(int x, int y)) {
    SpriteSource s;
    s.width = Side;
    s.height = Side;
    s.compress = true;
    s.pixels.resize(Side * Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) s.pixels[size_t(y * Side + x)] = texel(x, y);
    return s;
}

// Grass and open ground: a fine even grain.
uint8_t fineGrain(int x, int y) { return level(tiled(x, y, 0.9, 71, 1) * 0.6 + tiled(x, y, 0.2, 72, 2) * 0.4, 0.45, 0.66, x, y); }

// Fields: furrows running across the screen in soft diagonal rows, broken by the grain.
uint8_t furrows(int x, int y) {
    const double row = 0.5 + 0.5 * std::cos(2 * M_PI * (x + 2 * y) / 8.0);
    return level(row * 0.75 + tiled(x, y, 0.5, 73, 2) * 0.25, 0.42, 0.7, x, y);
}

// Woods and orchards: clumps of crowns, lit on top, with dark gaps between them.
uint8_t clumps(int x, int y) {
    const double crowns = tiled(x, y, 1 / 5.0, 74, 3);
    const double lit = tiled(x, y - 2, 1 / 5.0, 74, 3);
    const uint8_t base = level(crowns, 0.47, 0.62, x, y);
    return base == 2 && lit < crowns - 0.02 ? 1 : base;
}

// Rough ground and roads: sparse coarse specks on a plain ground.
uint8_t coarseScatter(int x, int y) {
    const double specks = tiled(x / 2 * 2, y / 2 * 2, 0.35, 75, 1);
    return level(specks * 0.8 + tiled(x, y, 0.08, 76, 2) * 0.2, 0.58, 0.7, x, y);
}

} // namespace

std::vector<SpriteSource> drawTerrainTextures() {
    return {texture(fineGrain), texture(furrows), texture(clumps), texture(coarseScatter)};
}

} // namespace kit::art
