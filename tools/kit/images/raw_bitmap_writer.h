// The raw map bitmap "art\maps\mapzoom.bm": 4 bytes that nothing reads (zero here), width and
// height as 16-bit little-endian numbers, then width x height palette indices row by row from
// the top, without padding.
#pragma once
#include <cstdint>
#include <vector>

namespace kit {

// The pixels are width x height bytes; fewer are padded with 0 (nothing else is checked).
std::vector<uint8_t> writeRawBitmap(uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels);

} // namespace kit
