#include "framework/core/fixed_trig.h"

#include <cstddef>

namespace {

// The tables are worked out by the compiler from their rule; the series below are accurate
// to a few units in the last place of a double, far from any truncation boundary of the
// entries (the tests check every entry against the C library).
constexpr double Pi = 3.14159265358979323846;

constexpr double seriesCos(double x) {
    double sum = 1, term = 1;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / double((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

constexpr double seriesSin(double x) {
    double sum = x, term = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// atan for |t| <= 1/2.
constexpr double seriesAtan(double t) {
    double sum = 0, power = t;
    for (int n = 0; n < 80; ++n) {
        sum += (n % 2 ? -power : power) / double(2 * n + 1);
        power *= t * t;
    }
    return sum;
}

constexpr std::array<int16_t, TrigTableSize> makeCosineTable() {
    std::array<int16_t, TrigTableSize> table{};
    for (int i = 0; i < TrigTableSize; ++i) {
        // Keep the series argument within an eighth of a turn.
        double value = i <= 256 ? seriesCos(i * Pi / 1024) : seriesSin((512 - i) * Pi / 1024);
        table[std::size_t(i)] = int16_t(16384 * value);
    }
    table[0] = 16383;  // 16384 does not fit the stored range
    table[512] = 0;
    return table;
}

constexpr std::array<uint16_t, TrigTableSize> makeArctangentTable() {
    std::array<uint16_t, TrigTableSize> table{};
    constexpr double UnitsPerRadian = 32768 / Pi;
    for (int i = 0; i < TrigTableSize; ++i) {
        double t = i / 512.0;
        double units = t <= 0.5 ? seriesAtan(t) * UnitsPerRadian
                                : 8192 + seriesAtan((t - 1) / (t + 1)) * UnitsPerRadian;
        table[std::size_t(i)] = uint16_t(units);
    }
    table[512] = 8192;
    return table;
}

constexpr std::array<int16_t, TrigTableSize> CosineValues = makeCosineTable();
constexpr std::array<uint16_t, TrigTableSize> ArctangentValues = makeArctangentTable();
static_assert(CosineValues[0] == 16383 && CosineValues[256] == 11585 && CosineValues[511] == 50);
static_assert(ArctangentValues[0] == 0 && ArctangentValues[5] == 101 && ArctangentValues[512] == 8192);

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

} // namespace

constinit const std::array<int16_t, TrigTableSize> cosineTable = CosineValues;
constinit const std::array<uint16_t, TrigTableSize> arctangentTable = ArctangentValues;

int32_t fixedCos(int32_t a, uint16_t angle) {
    switch (angle) {
    case 0: return a;
    case 0x4000:
    case 0xC000: return 0;
    case 0x8000: return negated(a);
    default: return scaled(a, cosineOf(angle));
    }
}

int32_t fixedSin(int32_t a, uint16_t angle) {
    switch (angle) {
    case 0:
    case 0x8000: return 0;
    case 0x4000: return a;
    case 0xC000: return negated(a);
    default: return scaled(a, cosineOf(uint16_t(angle - 0x4000)));
    }
}

int32_t fixedAtan2(int32_t x, int32_t y) {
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
