#include "battle/view/texture_set.h"

#include <cstring>

#include "framework/core/error.h"
#include "framework/media/sprite_library.h"

namespace {

// Hue and saturation of ramps 0-7.
constexpr uint8_t rampColours[TextureSet::RampCount][2] = {{58, 255}, {79, 255}, {65, 97},  {0, 30},
                                                          {40, 100}, {30, 76}, {40, 200}, {138, 215}};

void checkTexture(const Sprite& s, int n, const char* library) {
    if (s.width <= 0 || s.height <= 0 || !s.pixels)
        throw Error::format("Texture %d of %s is empty (%d x %d)", n, library, s.width, s.height);
    // The rasteriser wraps columns with a mask.
    if ((s.width & (s.width - 1)) != 0)
        throw Error::format("Texture %d of %s is %d pixels wide, not a power of two", n, library, s.width);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.row(y)[x] > TextureSet::MaxTexel)
                throw Error::format("Texture %d of %s holds %d at (%d, %d); texels run from 0 to %d", n, library,
                                    s.row(y)[x], x, y, TextureSet::MaxTexel);
}

} // namespace

TextureSet::TextureSet(const char* library) {
    SpriteLibrary sprites(library);
    if (sprites.count() < TextureCount)
        throw Error::format("%s holds %d textures; the battlefield needs %d", library, sprites.count(), TextureCount);
    for (int n = 0; n < TextureCount; ++n) {
        Sprite* s = sprites.get(n);
        try {
            checkTexture(*s, n, library);
        } catch (...) {
            sprites.releaseNumber(n);
            throw;
        }
        Image& t = textures_[size_t(n)];
        t.resize(s->width, s->height);
        std::memcpy(t.pixels, s->pixels, size_t(s->width) * size_t(s->height));
        sprites.releaseNumber(n);
        std::vector<uint8_t>& d = doubled_[size_t(n)];
        d.resize(size_t(t.width) * size_t(t.height) * 2);
        for (int y = 0; y < t.height; ++y) {
            std::memcpy(&d[size_t(y) * size_t(t.width) * 2], t.row(y), size_t(t.width));
            std::memcpy(&d[(size_t(y) * 2 + 1) * size_t(t.width)], t.row(y), size_t(t.width));
        }
    }
    for (int k = 0; k < RampCount; ++k) {
        ramps_[size_t(k)].hue = rampColours[k][0];
        ramps_[size_t(k)].saturation = rampColours[k][1];
    }
}

void TextureSet::buildShadeRamps() {
    nextFree_ = FirstIndex;
    for (int k = 0; k < RampCount; ++k) {
        ShadeRamp& r = ramps_[size_t(k)];
        r.first = nextFree_;
        r.count = RampEntries;
        r.low = 0;
        r.high = 0x4000;
        nextFree_ = uint8_t(nextFree_ + RampEntries);
        for (int i = 0; i < RampEntries; ++i)
            colours_[size_t(k * RampEntries + i)] = TrueColour::fromHSV(r.hue, r.saturation, int16_t(i * 0x400));
    }
}

void TextureSet::installPalette() const {
    if (currentScreen) currentScreen->setPaletteEntries(FirstIndex, RampCount * RampEntries, colours_.data());
}
