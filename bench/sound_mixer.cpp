// Mixing cost of the kit's mixer: 32 busy channels (looped 8-bit samples at assorted rates,
// volumes and pans) for one second of 22050 Hz stereo output. The "real_time_fraction"
// counter is the time spent per second of audio: 0.01 means one percent of a core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "framework/sound/sound_kit_mixer.h"

namespace {

void BM_MixThirtyTwoChannelsOneSecond(benchmark::State& state) {
    const uint32_t deviceRate = uint32_t(state.range(0));
    KitMixer mixer(deviceRate);
    std::vector<std::vector<uint8_t>> samples(KitChannels);
    for (int c = 0; c < KitChannels; ++c) {
        samples[size_t(c)].resize(4000);
        for (size_t i = 0; i < 4000; ++i)
            samples[size_t(c)][i] = uint8_t(128 + 100 * std::sin(double(i) * (c + 1) * 0.01));
    }
    std::vector<int16_t> out(size_t(deviceRate) * 2);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int c = 0; c < KitChannels; ++c) {
            mixer.setPan(c, c * 4 - 64);
            mixer.start(c, samples[size_t(c)].data(), 4000, 1000, 3000, 8000 + 1000 * uint32_t(c),
                        uint8_t(100 + c * 4));
        }
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        // In blocks as the device asks for them.
        for (uint32_t done = 0; done < deviceRate; done += 1024) {
            uint32_t n = std::min<uint32_t>(1024, deviceRate - done);
            mixer.mix(out.data() + size_t(done) * 2, n);
        }
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["real_time_fraction"] = seconds / double(state.iterations());
}

BENCHMARK(BM_MixThirtyTwoChannelsOneSecond)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

} // namespace
