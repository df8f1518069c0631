// The sprites of "art\game" drawn on a picture as the game would draw them, for the previews.
#pragma once
#include <vector>

#include "framework/graphics/image.h"
#include "tools/kit/images/spr_writer.h"

namespace kit::art {

class Board {
public:
    Board(const std::vector<SpriteSource>& sprites, Image& picture) : sprites_(sprites), picture_(picture) {}

    const SpriteSource& sprite(int n) const { return sprites_[size_t(n)]; }

    void blit(int n, int x, int y) {
        const SpriteSource& s = sprite(n);
        for (int yy = 0; yy < s.height; ++yy)
            for (int xx = 0; xx < s.width; ++xx) {
                uint8_t p = s.pixels[size_t(yy) * s.width + xx];
                if (p && x + xx >= 0 && y + yy >= 0 && x + xx < picture_.width && y + yy < picture_.height)
                    picture_.row(y + yy)[x + xx] = p;
            }
    }
    void centred(int n, Box b) { blit(n, b.x + (b.w - sprite(n).width) / 2, b.y + (b.h - sprite(n).height) / 2); }
    void atHotSpot(int n, int x, int y) { blit(n, x - sprite(n).hotSpotX, y - sprite(n).hotSpotY); }

private:
    const std::vector<SpriteSource>& sprites_;
    Image& picture_;
};

} // namespace kit::art
