// Frame decode rate of a 640 x 480 animation: FLC deltas over a moving scene, plain and with
// the LZHUF-packed chunks. The animation player's frame: a 320 x 200 frame decoded, its
// palette written to the DAC and the picture copied to the VGA frame buffer; and the share of
// a core the player takes in the window at 70 ms a frame (run under an X server with
// MRK_BACKEND=sdl, e.g. xvfb-run). The files are made by the data kit in a temporary directory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/flic_player.h"
#include "framework/files/language.h"
#include "framework/sound/sound_system.h"
#include "platform/devices/keyboard.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "programs/reelview/reelview.h"
#include "programs/reelview/vga_display.h"
#include "tools/kit/images/flic_writer.h"
#include "tools/kit/images/lbm_writer.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 24;

// A gradient backdrop with a band of stripes and a few blocks that move from frame to frame.
std::vector<std::vector<uint8_t>> scene(int width, int height) {
    std::vector<std::vector<uint8_t>> frames;
    const int band = height * 5 / 12;
    for (int f = 0; f < Frames; ++f) {
        std::vector<uint8_t> p(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = uint8_t(16 + y * 60 / height);
        for (int y = band; y < band + height / 8; ++y)
            for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = uint8_t(((x + f * 6) / 5) % 2 ? 120 : 121);
        for (int b = 0; b < 6; ++b) {
            int bx = int(width / 2 + width * 0.4 * std::sin((f + b * 4) * 0.26)), by = height / 12 + b * height / 7;
            for (int y = by; y < by + height / 12 && y < height; ++y)
                for (int x = bx; x < bx + width / 10 && x < width; ++x)
                    if (x >= 0) p[size_t(y) * width + x] = uint8_t(200 + b + (x ^ y) % 3);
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
        auto frames = scene(Width, Height);
        kit::FlicOptions options;
        kit::saveFile("plain.flc", kit::makeAnimation(frames, Width, Height, palette.data(), options));
        options.packed = true;
        kit::saveFile("packed.flc", kit::makeAnimation(frames, Width, Height, palette.data(), options));
        kit::FlicOptions reel;
        reel.speed = 70;
        kit::saveFile("reel.flc", kit::makeAnimation(scene(320, 200), 320, 200, palette.data(), reel));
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

// Everything the player does for a frame but wait: decode, the whole palette to the DAC (as
// if every frame changed it) and the copy into the frame buffer. Goal: under 0.2 ms.
void BM_ReelviewFrameShow(benchmark::State& state) {
    fixture();
    FlicPlayer player("reel.flc", 1);
    if (player.status != 0) {
        state.SkipWithError("animation did not open");
        return;
    }
    {
        VgaDisplay display(VgaMode320x200);
        display.fitFrame(player.header.height, player.header.width, true);
        for (auto _ : state) {
            player.nextFrame();
            setVgaPalette(0, 256, player.palette);
            display.showFrame(player.frame);
        }
    }
    if (player.status != 0) state.SkipWithError("decode failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
           double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
}

// The player in the window, looping a 70 ms animation: after it has settled, the share of a
// core of the whole program over some seconds; then a key ends it.
struct WindowRun {
    Clock::time_point started;
    Clock::time_point measureStart;
    double cpuStart = 0;
    long yields = 0, yieldsStart = 0;
    bool measuring = false, done = false;
    double cpuPercent = -1, yieldsPerSecond = 0;
} windowRun;

constexpr double SettleSeconds = 2, MeasureSeconds = 10;

void windowWatch() {
    WindowRun& r = windowRun;
    ++r.yields;
    if (r.done) return;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - r.started).count();
    if (!r.measuring && elapsed >= SettleSeconds) {
        r.measuring = true;
        r.measureStart = now;
        r.cpuStart = cpuSeconds();
        r.yieldsStart = r.yields;
    } else if (r.measuring && elapsed >= SettleSeconds + MeasureSeconds) {
        const double wall = std::chrono::duration<double>(now - r.measureStart).count();
        r.cpuPercent = 100 * (cpuSeconds() - r.cpuStart) / wall;
        r.yieldsPerSecond = double(r.yields - r.yieldsStart) / wall;
        r.done = true;
        platform::KeyCode key;
        if (platform::keyFromName("Space", key)) platform::pushKey(key);
    }
}

void BM_ReelviewInTheWindow(benchmark::State& state) {
    fixture();
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return;
    }
    ReelviewCommand command;
    command.valid = true;
    command.loop = true;
    command.file = "reel.flc";
    int status = -1;
    for (auto _ : state) {
        windowRun = WindowRun();
        windowRun.started = Clock::now();
        platform::setYieldHook(windowWatch);
        status = playReelview(command, platform::currentDirectory(), stdout);
        platform::setYieldHook(nullptr);
        soundSystem.stop();
    }
    if (status != 0 || windowRun.cpuPercent < 0) {
        state.SkipWithError("the animation did not play to the end of the measurement");
        return;
    }
    state.counters["cpu_percent"] = windowRun.cpuPercent;
    state.counters["yields_per_s"] = windowRun.yieldsPerSecond;
}

} // namespace

BENCHMARK(BM_FlcFrameDecode);
BENCHMARK(BM_FlcPackedFrameDecode);
BENCHMARK(BM_ReelviewFrameShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReelviewInTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
