// Integer trigonometry on 16-bit angles (0x10000 a full turn, 0 along +x, 0x4000 along +y).
// No floating point at run time, so that two linked machines compute the same positions.
#pragma once
#include <array>
#include <cstdint>

constexpr int TrigTableSize = 513;

// 16384 x cos (i x pi / 1024) truncated, for a quarter turn in steps of 32 angle units;
// entry 0 is 16383, the largest value the table stores.
extern const std::array<int16_t, TrigTableSize> cosineTable;
// atan (i / 512) in angle units, truncated; entry 512 is 0x2000 (45 degrees).
extern const std::array<uint16_t, TrigTableSize> arctangentTable;

// a x cos (angle) and a x sin (angle), truncated toward zero. The angle resolution is 32
// units; the four right angles are exact.
int32_t fixedCos(int32_t a, uint16_t angle);
int32_t fixedSin(int32_t a, uint16_t angle);
// The angle of the vector (x, y); the low 16 bits are the angle. Just below +x (x > 0 > y,
// |y| < |x|) the value is negative; everywhere else it is 0 to 0xFFFF. (0, 0) gives 0.
int32_t fixedAtan2(int32_t x, int32_t y);
