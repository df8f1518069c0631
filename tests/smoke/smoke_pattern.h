#pragma once
#include <cstdint>

// Eight bars of distinct colours; each component a multiple of 4 so the 6-bit DAC keeps it
// exactly (x * 4 expands back to x * 4 + x / 16 in 8 bits).
constexpr int SmokeBars = 8;
constexpr uint8_t SmokeBarIndex[SmokeBars] = {1, 40, 77, 128, 150, 200, 231, 255};
constexpr uint8_t SmokeBarRgb[SmokeBars][3] = {
    {252, 0, 0}, {0, 252, 0}, {0, 0, 252}, {252, 252, 0},
    {0, 252, 252}, {252, 0, 252}, {128, 64, 32}, {252, 252, 252},
};
