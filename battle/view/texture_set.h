// The terrain's four textures and eight shade ramps. A tile's attributes pick a texture and a
// ramp; the light gives a brightness, which picks one of the ramp's lower 13 entries, and the
// texel (0-2) is added to it. The ramps take palette entries 112-239 during a battle.
//
// Plain ramps run from black to full brightness in one hue each. A battle gives the ramps its
// look instead (setLook): the ground's colours of the month, and ramps fitted to the light, so
// that flat ground takes the same entry at every hour and each step darker or lighter is a
// slope a few degrees steeper (twice as many under the woods' canopy). Under a high sun the
// whole ground would otherwise fall on two or three entries, and the relief would not show.
#pragma once
#include <array>
#include <vector>
#include <cstddef>
#include <cstdint>

#include "battle/ground/tile_codes.h"
#include "framework/display/screen.h"
#include "framework/graphics/image.h"

struct ShadeRamp {
    uint8_t hue = 0;
    uint8_t saturation = 0;
    int16_t low = 0;        // brightness of the first entry
    int16_t high = 0x4000;  // and beyond the last
    uint8_t first = 0;      // palette index
    uint8_t count = 16;
};

class BattleLight;

class TextureSet {
public:
    static constexpr int TextureCount = 4;
    static constexpr int RampCount = 8;
    static constexpr int RampEntries = 16;
    static constexpr uint8_t FirstIndex = 112;
    static constexpr uint8_t LastIndex = 239;
    // Texels are added to a shade entry of at most 13: three entries are left above it.
    static constexpr uint8_t MaxTexel = 2;

    // Copies sprites 0-3 of the library ("art\texture.spr" in the game) as the textures. Each
    // must be non-empty, a power of two wide and hold texels 0-2 only; a library of fewer than
    // four is refused too. Throws Error naming the library and the texture.
    explicit TextureSet(const char* library = "art\\texture.spr");
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;

    static uint8_t textureForTile(uint8_t code) { return tile::texture(code); }
    static uint8_t rampForTile(uint8_t code) { return tile::ramp(code); }

    // The entry flat ground takes once the ramps have a battle's look.
    static constexpr int FlatEntry = 9;

    // The battle's look for the next buildShadeRamps: the light the ground lies in and the
    // month (1-12; another month counts as July).
    void setLook(const BattleLight& light, int month);
    // Gives the ramps their palette entries and colours: plain, or the battle's look.
    void buildShadeRamps();
    // Entries 112-239 into the current screen's palette; nothing without a screen.
    void installPalette() const;

    const Image& texture(int n) const { return textures_[size_t(n)]; }
    // A row of a texture written twice over, so that any run of up to its width read from
    // any column goes on without wrapping.
    const uint8_t* doubledRow(int n, int y) const {
        const Image& t = textures_[size_t(n)];
        return doubled_[size_t(n)].data() + size_t(y) * size_t(t.width) * 2;
    }
    const ShadeRamp& ramp(int n) const { return ramps_[size_t(n)]; }
    // The colours of entries 112-239, in order.
    const std::array<TrueColour, RampCount * RampEntries>& colours() const { return colours_; }
    uint8_t nextFreeIndex() const { return nextFree_; }

private:
    std::array<Image, TextureCount> textures_;
    std::array<std::vector<uint8_t>, TextureCount> doubled_;
    std::array<ShadeRamp, RampCount> ramps_;
    uint8_t nextFree_ = FirstIndex;
    bool look_ = false;
    int month_ = 7;
    // The brightness of each look's first entry and beyond its last: open ground's, and that
    // of ground under a canopy (the woods' own ramps).
    struct Range {
        int16_t low = 0, high = 0x4000;
    };
    Range open_, canopy_;
    int32_t daylight_ = 256;  // of 256
    std::array<TrueColour, RampCount * RampEntries> colours_{};
};
