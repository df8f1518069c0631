#include "tools/kit/art/painter/blend_cache.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/art/painter/shapes.h"

namespace kit::painter {

namespace {
constexpr int Steps = 16;
}

BlendCache::BlendCache(const Palette& palette) : palette_(palette), known_(size_t(256) * 256 * (Steps + 1), -1) {}

uint8_t BlendCache::operator()(uint8_t background, uint8_t ink, double share) {
    const int step = int(std::lround(std::clamp(share, 0.0, 1.0) * Steps));
    int16_t& k = known_[(size_t(background) * 256 + ink) * (Steps + 1) + size_t(step)];
    if (k < 0) k = blend(palette_, background, ink, double(step) / Steps);
    return uint8_t(k);
}

void inkLine(Canvas& c, BlendCache& blend, Pt a, Pt b, double width, uint8_t ink) {
    const double half = std::max(width, 0.5) / 2, weight = std::min(1.0, width), m = half + 1;
    const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - m))), x1 = std::min(c.width(), int(std::ceil(std::max(a.x, b.x) + m)));
    const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - m))), y1 = std::min(c.height(), int(std::ceil(std::max(a.y, b.y) + m)));
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            const double t = l2 > 0 ? std::clamp((px * dx + py * dy) / l2, 0.0, 1.0) : 0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            // as stroke(): a thin line keeps its weight as a fainter pixel
            blend.apply(c, x, y, ink, std::clamp(half + 0.5 - d, 0.0, 1.0) * weight);
        }
}

} // namespace kit::painter
