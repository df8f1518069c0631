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

} // namespace

constinit const std::array<int16_t, TrigTableSize> cosineTable = CosineValues;
constinit const std::array<uint16_t, TrigTableSize> arctangentTable = ArctangentValues;
