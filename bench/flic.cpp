// Frame decode rate of a 640 x 480 animation: FLC deltas over a moving scene, plain and with
// the LZHUF-packed chunks. The file is made by the data kit in a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/flic_player.h"
#include "framework/files/language.h"
#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/lbm_writer.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 24;

// A gradient backdrop with a band of stripes and a few blocks that move from frame to frame.
std::vector<std::vector<uint8_t>> scene() {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < Frames; ++f) {
        std::vector<uint8_t> p(size_t(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) p[size_t(y) * Width + x] = uint8_t(16 + y / 8);
        for (int y = 200; y < 260; ++y)
            for (int x = 0; x < Width; ++x) p[size_t(y) * Width + x] = uint8_t(((x + f * 6) / 5) % 2 ? 120 : 121);
        for (int b = 0; b < 6; ++b) {
            int bx = int(300 + 250 * std::sin((f + b * 4) * 0.26)), by = 40 + b * 70;
            for (int y = by; y < by + 40 && y < Height; ++y)
                for (int x = bx; x < bx + 60 && x < Width; ++x)
                    if (x >= 0) p[size_t(y) * Width + x] = uint8_t(200 + b + (x ^ y) % 3);
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

class Fixture {
public:
    Fixture() {
        char pattern[] = "/tmp/mrk_bench_XXXXXX";
        if (!mkdtemp(pattern)) abort();
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories("dbdata");
        kit::saveFile("dbdata/language.ENG", {0, 0});
        std::vector<uint8_t> palette(768);
        for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i / 3);
        auto frames = scene();
        kit::FlicOptions options;
        kit::saveFile("plain.flc", kit::makeAnimation(frames, Width, Height, palette.data(), options));
        options.packed = true;
        kit::saveFile("packed.flc", kit::makeAnimation(frames, Width, Height, palette.data(), options));
    }
    ~Fixture() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
    std::filesystem::path previous_;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void decode(benchmark::State& state, const char* name) {
    fixture();
    FlicPlayer player(name, 1);
    if (player.status != 0) {
        state.SkipWithError("animation did not open");
        return;
    }
    for (auto _ : state) {
        player.nextFrame();
        benchmark::DoNotOptimize(player.pixels());
    }
    if (player.status != 0) state.SkipWithError("decode failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FlcFrameDecode(benchmark::State& state) { decode(state, "plain.flc"); }
void BM_FlcPackedFrameDecode(benchmark::State& state) { decode(state, "packed.flc"); }

} // namespace

BENCHMARK(BM_FlcFrameDecode);
BENCHMARK(BM_FlcPackedFrameDecode);
