#include "battle/ground/tile_codes.h"

#include <array>

#include "framework/core/error.h"

namespace tile {

namespace {

constexpr std::array<Attributes, CodeCount> makeTable() {
    std::array<Attributes, CodeCount> t{};
    for (int c = 0; c < 16; ++c) t[c] = {0x07, 0, {64, 128, 32}};
    for (int c = 16; c < 32; ++c) t[c] = {0x05, 0, {255, 255, 255}};
    for (int c = 32; c < 48; ++c) t[c] = {0x1C, 0, {255, 255, 255}};
    for (int c = 48; c < 64; ++c) t[c] = {0x1D, 0, {255, 255, 255}};
    constexpr uint8_t kinds[16][2] = {
        {0x05, 2}, {0x71, 1}, {0x59, 1}, {0x73, 1}, {0x5B, 1}, {0x01, 0}, {0x0C, 0}, {0x16, 0},
        {0x1A, 0}, {0x09, 0}, {0x01, 0}, {0x07, 0}, {0x00, 0}, {0x19, 0}, {0x16, 0}, {0x1E, 0},
    };
    for (int k = 0; k < 16; ++k) t[64 + k] = {kinds[k][0], kinds[k][1], {255, 255, 255}};
    return t;
}

constexpr std::array<Attributes, CodeCount> table = makeTable();

constexpr uint8_t oldCodes[19] = {64, 65, 66, 67, 68, 69, 70, 71, 72, 67, 65, 73, 74, 75, 75, 76, 77, 78, 79};

} // namespace

const Attributes& attributes(uint8_t code) {
    if (code >= CodeCount) throw Error::format("Array out of range (id=%d)", int(code));
    return table[code];
}

uint8_t fromOldNumbering(uint8_t code) {
    if (code < 48) return code;
    if (code < 67) return oldCodes[code - 48];
    return OpenGround;
}

} // namespace tile
