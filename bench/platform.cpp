// The machine's own costs: one yield with nothing due, and presenting a 640 x 480 frame
// through the palette, beside a plain copy of the same 8-bit frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/devices/host_display.h"
#include "platform/machine.h"

static void BM_YieldNothingDue(benchmark::State& state) {
    platform::resetHeadless();
    for (auto _ : state) platform::yield();
}
BENCHMARK(BM_YieldNothingDue);

static void BM_PresentFrameThroughPalette(benchmark::State& state) {
    std::vector<uint8_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 31 + i / 640);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = uint8_t(i % 64);
    std::vector<uint32_t> out(640 * 480);
    uint32_t table[256];
    for (auto _ : state) {
        platform::dacToArgb(dac, 0xFF, table);
        platform::convertFrame(frame.data(), 640, 480, 640, table, out.data(), 640);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_PresentFrameThroughPalette);

static void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> frame(640 * 480, 7), out(640 * 480);
    for (auto _ : state) {
        memcpy(out.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_MemcpyFrame);
