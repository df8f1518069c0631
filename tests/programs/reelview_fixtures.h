// Animations for the animation player's tests, made by the data kit, and the 320 x 200 screen
// each frame should give.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/devices/host_display.h"
#include "tools/kit/images/flic_writer.h"

namespace reel {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;

// 8-bit components with the low two bits clear, so the DAC's 6 bits lose nothing.
inline std::vector<uint8_t> palette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[size_t(i) * 3] = uint8_t((i * 12) & 0xFC);
        p[size_t(i) * 3 + 1] = uint8_t((255 - i) & 0xFC);
        p[size_t(i) * 3 + 2] = uint8_t((i * 28 + 64) & 0xFC);
    }
    return p;
}

// Frames that differ everywhere from each other: a diagonal pattern that moves and a block of
// the frame's own colour.
inline std::vector<std::vector<uint8_t>> frames(int width, int height, int count) {
    std::vector<std::vector<uint8_t>> out;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> p(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = uint8_t(16 + (x / 4 + y / 4 + f * 5) % 80);
        const int half = width / 2 > 0 ? width / 2 : 1;
        for (int y = height / 4; y < height / 2; ++y)
            for (int x = f * 7 % half; x < width / 2 + f * 7 % half; ++x)
                p[size_t(y) * width + x] = uint8_t(200 + f);
        out.push_back(std::move(p));
    }
    return out;
}

inline std::vector<uint8_t> animation(int width, int height, int count, uint32_t speed, bool flc = true) {
    std::vector<uint8_t> pal = palette();
    kit::FlicOptions options;
    options.flc = flc;
    options.speed = speed;
    return kit::makeAnimation(frames(width, height, count), width, height, pal.data(), options);
}

// The screen's indices with the frame where the player puts it: centred, colour 0 around it.
inline std::vector<uint8_t> screenIndices(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> screen(size_t(ScreenWidth) * ScreenHeight, 0);
    const int left = (ScreenWidth - width) / 2, top = (ScreenHeight - height) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            screen[size_t(top + y) * ScreenWidth + size_t(left + x)] = frame[size_t(y) * width + x];
    return screen;
}

// The same through the palette, as the screenshots hold it.
inline std::vector<uint8_t> screenRgb(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> pal = palette(), dac(768);
    for (size_t i = 0; i < 768; ++i) dac[i] = uint8_t(pal[i] >> 2);
    uint32_t table[256];
    platform::dacToArgb(dac.data(), 0xFF, table);
    std::vector<uint8_t> rgb;
    for (uint8_t index : screenIndices(frame, width, height)) {
        rgb.push_back(uint8_t(table[index] >> 16));
        rgb.push_back(uint8_t(table[index] >> 8));
        rgb.push_back(uint8_t(table[index]));
    }
    return rgb;
}

} // namespace reel
