#include "battle/view/texture_set.h"

#include <cstring>

#include <algorithm>
#include <cstdlib>

#include "battle/view/battle_camera.h"
#include "framework/core/error.h"
#include "framework/core/fixed_trig.h"
#include "framework/media/sprite_library.h"

namespace {

// Hue and saturation of ramps 0-7.
constexpr uint8_t rampColours[TextureSet::RampCount][2] = {{58, 255}, {79, 255}, {65, 97},  {0, 30},
                                                          {40, 100}, {30, 76}, {40, 200}, {138, 215}};

// The ground's colour in full daylight on flat ground, by ramp (marsh; grass and woods;
// meadow; thicket; ploughed ground and railways; roads and yards; grain and stubble; water),
// in the middle of January, April, July and October.
constexpr uint8_t seasonTones[4][TextureSet::RampCount][3] = {
    {{122, 117, 92}, {134, 126, 90}, {120, 118, 92}, {116, 100, 80}, {120, 96, 74}, {150, 134, 108}, {166, 146, 106}, {80, 98, 118}},
    {{95, 122, 72}, {96, 146, 66}, {90, 140, 78}, {100, 120, 66}, {128, 100, 70}, {160, 140, 108}, {126, 150, 72}, {70, 104, 140}},
    {{99, 115, 68}, {104, 138, 62}, {92, 128, 74}, {98, 114, 62}, {138, 108, 74}, {168, 148, 112}, {200, 172, 96}, {72, 104, 136}},
    {{124, 117, 74}, {132, 134, 74}, {120, 126, 80}, {124, 104, 66}, {136, 106, 74}, {166, 146, 112}, {186, 158, 100}, {72, 100, 128}},
};

// Each entry's brightness, in 256ths of the flat ground's: the widest steps next to flat
// ground, narrower ones up to the lit slopes and the texels' extra steps, and the narrowest in
// the deepest shadows, which stay above half the flat ground's: a steep slope away from the sun
// reads as a slope in shadow, not as a hole.
constexpr int32_t entryBrightness[TextureSet::RampEntries] = {138, 143, 148, 153, 168, 185, 203, 220,
                                                              238, 256, 272, 288, 302, 314, 324, 332};

// The tilt from flat, away from the sun, that darkens the ground by FlatEntry entries.
constexpr uint16_t ShadowTilt = 0x07D0;  // 11 degrees
// The same under a canopy: the crowns of the trees catch the light whatever the slope under
// them, so wooded ground darkens half as fast as it tilts.
constexpr uint16_t CanopyTilt = 2 * ShadowTilt;

// A ramp whose every ground is wooded.
constexpr bool underCanopy(int ramp) {
    bool any = false;
    for (const tile::Attributes& a : tile::attributeTable)
        if ((a.look & 7) == ramp) {
            if (((a.look >> 5) & 3) == 0) return false;
            any = true;
        }
    return any;
}

// The least step of brightness an entry stands for.
constexpr int32_t LeastStep = 16;

int32_t isqrt(int32_t v) {
    int32_t r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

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

void TextureSet::setLook(const BattleLight& light, int month) {
    look_ = true;
    month_ = month >= 1 && month <= 12 ? month : 7;
    // Cosines (of 255) of the sun's angle from the vertical, and of that angle with the tilt.
    const int32_t c0 = std::min<int32_t>(std::abs(light.direction.y), 255);
    const int32_t s0 = isqrt(255 * 255 - c0 * c0);
    auto tilted = [&](uint16_t tilt) {
        return std::max<int32_t>(0, (c0 * fixedCos(256, tilt) - s0 * fixedSin(256, tilt)) / 256);
    };
    auto shadeAt = [&](int32_t c) {
        const int64_t t = int64_t(255) * c * light.contrast / 65536;
        return int32_t(light.ambient + (BattleLight::FullBrightness - light.ambient) * t / BattleLight::FullBrightness);
    };
    const int32_t flat = shadeAt(c0);
    auto fit = [&](uint16_t tilt, Range& r) {
        const int32_t step = std::max(LeastStep, (flat - shadeAt(tilted(tilt))) / FlatEntry);
        r.low = int16_t(flat - FlatEntry * step);
        r.high = int16_t(flat + (RampEntries - 3 - FlatEntry) * step);
    };
    fit(ShadowTilt, open_);
    fit(CanopyTilt, canopy_);
    // The hour still shows: flat ground is dimmer in the low sun and at night.
    daylight_ = std::clamp<int32_t>(150 + 106 * (flat - 0x1000) / 0x2000, 150, 256);
}

void TextureSet::buildShadeRamps() {
    nextFree_ = FirstIndex;
    // The month's place between the four seasons' tones: from mid-January on, a quarter year each.
    const int season = (month_ - 1) / 3, next = (season + 1) % 4, part = (month_ - 1) % 3;
    for (int k = 0; k < RampCount; ++k) {
        ShadeRamp& r = ramps_[size_t(k)];
        r.first = nextFree_;
        r.count = RampEntries;
        const Range& range = underCanopy(k) ? canopy_ : open_;
        r.low = look_ ? range.low : 0;
        r.high = look_ ? range.high : 0x4000;
        nextFree_ = uint8_t(nextFree_ + RampEntries);
        for (int i = 0; i < RampEntries; ++i) {
            TrueColour& c = colours_[size_t(k * RampEntries + i)];
            if (!look_) {
                c = TrueColour::fromHSV(r.hue, r.saturation, int16_t(i * 0x400));
                continue;
            }
            uint8_t rgb[3];
            for (int j = 0; j < 3; ++j) {
                const int32_t tone = (seasonTones[season][k][j] * (3 - part) + seasonTones[next][k][j] * part) / 3;
                rgb[j] = uint8_t(std::min<int32_t>(255, tone * entryBrightness[i] * daylight_ / 65536));
            }
            c = TrueColour{rgb[0], rgb[1], rgb[2]};
        }
    }
}

void TextureSet::installPalette() const {
    if (currentScreen) currentScreen->setPaletteEntries(FirstIndex, RampCount * RampEntries, colours_.data());
}
