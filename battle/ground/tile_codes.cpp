#include "battle/ground/tile_codes.h"

#include "framework/core/error.h"

namespace tile {

namespace {

constexpr uint8_t oldCodes[19] = {64, 65, 66, 67, 68, 69, 70, 71, 72, 67, 65, 73, 74, 75, 75, 76, 77, 78, 79};

} // namespace

void refuseCode(uint8_t code) { throw Error::format("Array out of range (id=%d)", int(code)); }

uint8_t fromOldNumbering(uint8_t code) {
    if (code < 48) return code;
    if (code < 67) return oldCodes[code - 48];
    return OpenGround;
}

} // namespace tile
