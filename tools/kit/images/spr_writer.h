// ".SPR" sprite libraries: a 9-byte file header with the sprite count, a table of 32-bit
// offsets, and per sprite a 22-byte header followed by raw or LZHUF-packed pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct SpriteSource {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // width x height, row by row
    bool compress = false;         // header flag bit 5; falls back to raw when it would not fit
    uint8_t flags = 0;             // header flag bits 0-4
    uint8_t spare = 0;             // header byte 1, not read by the game
    uint16_t frameWidth = 0;       // 0: the picture's width
    uint16_t frameHeight = 0;      // 0: the picture's height
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    uint8_t extra = 0;
    uint8_t transparent = 0;
};

// The header's packed-size field holds 16 bits: larger streams are stored raw.
bool fitsPacked(const std::vector<uint8_t>& stream);

std::vector<uint8_t> writeSpriteLibrary(const std::vector<SpriteSource>& sprites);
bool saveSpriteLibrary(const std::string& path, const std::vector<SpriteSource>& sprites);

} // namespace kit
