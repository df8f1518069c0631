// The integer trigonometry against the C library's floating-point functions on the same
// inputs: a battle step calls these for every moving unit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/core/fixed_trig.h"

namespace {

constexpr int Count = 4096;

std::vector<uint16_t> angles() {
    std::vector<uint16_t> v(Count);
    uint32_t seed = 12345;
    for (uint16_t& a : v) a = uint16_t((seed = seed * 1103515245 + 12345) >> 16);
    return v;
}

void BM_FixedCosSin(benchmark::State& state) {
    const std::vector<uint16_t> v = angles();
    const int32_t length = int32_t(state.range(0));
    for (auto _ : state) {
        int32_t sum = 0;
        for (uint16_t a : v) sum += fixedCos(length, a) + fixedSin(length, a);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Count * 2);
}
BENCHMARK(BM_FixedCosSin)->Arg(1000)->Arg(1000000);

void BM_LibmCosSin(benchmark::State& state) {
    const std::vector<uint16_t> v = angles();
    const double length = double(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (uint16_t a : v) {
            double r = a * (6.283185307179586 / 65536);
            sum += length * std::cos(r) + length * std::sin(r);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Count * 2);
}
BENCHMARK(BM_LibmCosSin)->Arg(1000)->Arg(1000000);

void BM_FixedAtan2(benchmark::State& state) {
    const std::vector<uint16_t> v = angles();
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i + 1 < Count; ++i) sum += fixedAtan2(int16_t(v[size_t(i)]), int16_t(v[size_t(i) + 1]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (Count - 1));
}
BENCHMARK(BM_FixedAtan2);

void BM_LibmAtan2(benchmark::State& state) {
    const std::vector<uint16_t> v = angles();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i + 1 < Count; ++i) sum += std::atan2(double(int16_t(v[size_t(i) + 1])), double(int16_t(v[size_t(i)])));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (Count - 1));
}
BENCHMARK(BM_LibmAtan2);

} // namespace
