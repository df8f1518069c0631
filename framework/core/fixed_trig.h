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
inline int32_t fixedCos(int32_t a, uint16_t angle);
inline int32_t fixedSin(int32_t a, uint16_t angle);
// The angle of the vector (x, y); the low 16 bits are the angle. Just below +x (x > 0 > y,
// |y| < |x|) the value is negative; everywhere else it is 0 to 0xFFFF. (0, 0) gives 0.
inline int32_t fixedAtan2(int32_t x, int32_t y);

// Inline: the battle's contact scans call them for every pair of regiments within reach.
namespace fixed_trig_detail {

// The table value for any angle: the quarter-wave table folded into the four quadrants.
inline int32_t cosineOf(uint32_t u) {
    if (u < 0x4000) return cosineTable[u / 32];
    if (u < 0x8000) return -cosineTable[(0x8000 - u) / 32];
    if (u < 0xC000) return -cosineTable[(u - 0x8000) / 32];
    return cosineTable[(0x10000 - u) / 32];
}

// a x c / 16384 truncated toward zero. |c| < 16384, so the result always fits.
inline int32_t scaled(int32_t a, int32_t c) { return int32_t(int64_t(a) * c / 16384); }

// -a without overflow for the most negative value (it stays itself, as on the machine).
inline int32_t negated(int32_t a) { return int32_t(0u - uint32_t(a)); }

} // namespace fixed_trig_detail

inline int32_t fixedCos(int32_t a, uint16_t angle) {
    switch (angle) {
    case 0: return a;
    case 0x4000:
    case 0xC000: return 0;
    case 0x8000: return fixed_trig_detail::negated(a);
    default: return fixed_trig_detail::scaled(a, fixed_trig_detail::cosineOf(angle));
    }
}

inline int32_t fixedSin(int32_t a, uint16_t angle) {
    switch (angle) {
    case 0:
    case 0x8000: return 0;
    case 0x4000: return a;
    case 0xC000: return fixed_trig_detail::negated(a);
    default: return fixed_trig_detail::scaled(a, fixed_trig_detail::cosineOf(uint16_t(angle - 0x4000)));
    }
}

inline int32_t fixedAtan2(int32_t x, int32_t y) {
    if (x == 0 && y == 0) return 0;
    uint32_t ax = x < 0 ? 0u - uint32_t(x) : uint32_t(x);
    uint32_t ay = y < 0 ? 0u - uint32_t(y) : uint32_t(y);
    uint32_t m = ax < ay ? ax : ay;
    uint32_t big = ax < ay ? ay : ax;
    // 64 bits: the ratio of long campaign vectors must not wrap.
    int32_t t = arctangentTable[uint64_t(m) * 512 / big];
    if (ay >= ax) {
        if (y > 0) return x > 0 ? 0x4000 - t : 0x4000 + t;
        return x > 0 ? 0xC000 + t : 0xC000 - t;
    }
    if (x > 0) return y > 0 ? t : -t;
    return y > 0 ? 0x8000 - t : 0x8000 + t;
}
