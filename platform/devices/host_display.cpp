#include "platform/devices/host_display.h"

#include <cstddef>

namespace platform {

void dacToArgb(const uint8_t* dac, uint8_t pixelMask, uint32_t* argb256) {
    uint32_t expanded[256];
    for (int i = 0; i < 256; ++i) {
        // 6-bit to 8-bit with the low bits filled from the top, so 63 gives 255.
        uint32_t r = dac[i * 3] & 0x3F, g = dac[i * 3 + 1] & 0x3F, b = dac[i * 3 + 2] & 0x3F;
        r = (r << 2) | (r >> 4);
        g = (g << 2) | (g >> 4);
        b = (b << 2) | (b >> 4);
        expanded[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (int i = 0; i < 256; ++i) argb256[i] = expanded[i & pixelMask];
}

void convertFrame(const uint8_t* pixels, int width, int height, uint32_t srcPitch,
                  const uint32_t* argb256, uint32_t* out, uint32_t outPitchPixels) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + std::size_t(y) * srcPitch;
        uint32_t* dst = out + std::size_t(y) * outPitchPixels;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            dst[x] = argb256[src[x]];
            dst[x + 1] = argb256[src[x + 1]];
            dst[x + 2] = argb256[src[x + 2]];
            dst[x + 3] = argb256[src[x + 3]];
        }
        for (; x < width; ++x) dst[x] = argb256[src[x]];
    }
}

} // namespace platform
