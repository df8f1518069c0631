#include "tools/kit/art/painter/noise.h"

#include <cmath>
#include <cstdint>

namespace kit::painter {

namespace {

double lattice(int x, int y, unsigned seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / double(0xffffff);
}

double smoothStep(double t) { return t * t * (3 - 2 * t); }

} // namespace

double valueNoise(double x, double y, unsigned seed) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = smoothStep(x - ix), fy = smoothStep(y - iy);
    double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double fractalNoise(double x, double y, unsigned seed, int octaves) {
    double sum = 0, weight = 0, amp = 1, f = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x * f, y * f, seed + unsigned(o) * 101u) * amp;
        weight += amp;
        amp *= 0.5;
        f *= 2;
    }
    return sum / weight;
}

} // namespace kit::painter
