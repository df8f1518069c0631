// What a host back-end needs from the card to show it, and the conversion it uses.
#pragma once
#include <cstdint>

namespace platform {

// 6-bit DAC entries to 0xAARRGGBB, with the pixel mask applied to the index as the card does.
void dacToArgb(const uint8_t* dac, uint8_t pixelMask, uint32_t* argb256);
// One frame of 8-bit pixels through a 256-entry table into 32-bit host pixels.
void convertFrame(const uint8_t* pixels, int width, int height, uint32_t srcPitch,
                  const uint32_t* argb256, uint32_t* out, uint32_t outPitchPixels);

} // namespace platform
