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

// Grass and open ground: a fine even grain, mostly a single step so that it stays below the
// relief's shading; the second step only in a few flecks.
uint8_t fineGrain(int x, int y) { return level(tiled(x, y, 0.9, 71, 1) * 0.6 + tiled(x, y, 0.2, 72, 2) * 0.4, 0.5, 0.68, x, y); }

// Fields: furrows running across the screen in soft diagonal rows, broken by the grain.
uint8_t furrows(int x, int y) {
    const double row = 0.5 + 0.5 * std::cos(2 * M_PI * (x + 2 * y) / 8.0);
    return level(row * 0.75 + tiled(x, y, 0.5, 73, 2) * 0.25, 0.42, 0.7, x, y);
}

// Woods and orchards: a canopy of crowns, lit where they rise, with shadowed gaps between
// them. Two sizes of crown, so the pattern does not read as a grid of blobs.
uint8_t clumps(int x, int y) {
    const double crowns = tiled(x, y, 1 / 6.0, 74, 2) * 0.65 + tiled(x, y, 1 / 2.5, 77, 2) * 0.35;
    return level(crowns, 0.42, 0.58, x, y);
}

// A hash of a whole-number point, 0 to 1.
double hash(int x, int y, unsigned seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Rough ground and roads: stones and clods scattered at random on a plain ground, a few pixels
// each, lit on one side.
uint8_t coarseScatter(int x, int y) {
    // Cells of 4 x 4 pixels, 16 to a side, so the scatter tiles at 64.
    for (int cy = y / 4 - 1; cy <= y / 4; ++cy)
        for (int cx = x / 4 - 1; cx <= x / 4; ++cx) {
            const int wx = (cx + 16) % 16, wy = (cy + 16) % 16;
            if (hash(wx, wy, 75) > 0.45) continue;
            const int sx = cx * 4 + int(hash(wx, wy, 76) * 4), sy = cy * 4 + int(hash(wx, wy, 77) * 4);
            const int size = hash(wx, wy, 78) > 0.6 ? 2 : 1;
            if (x >= sx && x < sx + size && y >= sy && y < sy + size) return x == sx && y == sy ? 2 : 1;
            if (x == sx + size && y >= sy && y <= sy + size) return 0;
        }
    return level(tiled(x, y, 0.7, 79, 1), 0.55, 2.0, x, y);
}

} // namespace

std::vector<SpriteSource> drawTerrainTextures() {
    return {texture(fineGrain), texture(furrows), texture(clumps), texture(coarseScatter)};
}

} // namespace kit::art
