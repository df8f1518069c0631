// blend() remembered: large pictures (a map of millions of pixels) blend the same few inks over
// the same few backgrounds again and again. Shares are rounded to sixteenths.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kit/art/painter/canvas.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::painter {

class BlendCache {
public:
    explicit BlendCache(const Palette& palette);
    // The entry blend(palette, background, ink, share) gives.
    uint8_t operator()(uint8_t background, uint8_t ink, double share);
    // Lays the ink over the canvas's pixel by the share.
    void apply(Canvas& c, int x, int y, uint8_t ink, double share) {
        if (share > 0.0625 && c.inside(x, y)) c.set(x, y, (*this)(c.at(x, y), ink, share));
    }

private:
    const Palette& palette_;
    std::vector<int16_t> known_;   // -1: not worked out yet
};

// A straight line of a width with round ends (a dot when a is b), its edges blended through
// the cache: the quick stroke for the many thousands of short marks of an engraving.
void inkLine(Canvas& c, BlendCache& blend, Pt a, Pt b, double width, uint8_t ink);

} // namespace kit::painter
