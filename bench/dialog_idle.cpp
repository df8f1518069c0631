// What an idle dialog costs: a message box with a focused entry (the worst idle case: the
// entry redraws its blinking cursor every pass) waiting for input.
//
// BM_IdleDialogCpu runs the box for a second of real time in the window (SDL back-end; run
// under a display, e.g. xvfb-run) and reports the share of one core it used and the passes
// it made. BM_IdleDialogPass (headless) is the work of one pass.
//
// Both make their own small data set (fonts, sprites, palette) in a temporary directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/dialogs/message_box.h"
#include "platform/machine.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/spr_writer.h"
#include "data/texts/names.h"

namespace {

namespace fs = std::filesystem;

// A data set just big enough to start the graphics: nine block fonts, plain sprites, a
// grey palette plate.
void makeDataSet(const std::string& dir) {
    fs::create_directories(dir + "/art");
    fs::create_directories(dir + "/dbdata");
    kit::FontSource font;
    font.height = 12;
    for (int c = 32; c < 127; ++c) {
        kit::FontGlyph g;
        g.width = 7;
        g.pixels.assign(7 * 12, c == ' ' ? 0 : 1);
        font.glyphs.push_back(g);
    }
    for (const char* name : {"f_tosk_5", "f_tosk08", "f_tosk15", "f_tosk32", "f_urvi14", "f_urvo_8", "f_urvo10",
                             "f_urvo15", "f_urvo32"})
        kit::saveFont(dir + "/art/" + name + ".FNT", font);
    std::vector<kit::SpriteSource> sprites;
    for (int i = 0; i < 30; ++i) {
        kit::SpriteSource s;
        s.width = s.height = 12;
        s.pixels.assign(144, uint8_t(100 + i));
        sprites.push_back(s);
    }
    kit::saveSpriteLibrary(dir + "/art/mice.SPR", sprites);
    kit::saveSpriteLibrary(dir + "/art/system.SPR", sprites);
    kit::LbmPicture plate;
    plate.width = 640;
    plate.height = 480;
    plate.pixels.assign(640 * 480, 7);
    plate.palette.resize(768);
    for (int i = 0; i < 768; ++i) plate.palette[size_t(i)] = uint8_t(i / 3);
    writeHostFile(dir + "/art/palette.lbm", kit::writeLbm(plate));
    writeHostFile(dir + "/dbdata/language.ENG", buildLanguageFile({{texts::Ok, "OK"}}));
    writeHostFile(dir + "/install.dat", buildInstallFile(""));
}

struct Session {
    std::string dir;
    fs::path previous;
    Session() {
        dir = fs::temp_directory_path().string() + "/mrk_bench_XXXXXX";
        if (!mkdtemp(dir.data())) abort();
        makeDataSet(dir);
        previous = fs::current_path();
        fs::current_path(dir);
        resetLanguageForTest();
        graphicsSystem.start();
    }
    ~Session() {
        graphicsSystem.shutDown();
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_IdleDialogCpu(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return;
    }
    Session session;
    char entry[9] = "";
    bool withEntry = state.range(0) != 0;
    MessageBox box(nullptr, Point(-1, -1), "Waiting for orders", "OK|Cancel", withEntry ? entry : nullptr,
                   sizeof entry, false);
    box.drawNow();
    double cpu = 0, wall = 0, passes = 0;
    for (auto _ : state) {
        double cpu0 = cpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        auto until = t0 + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
            box.step();
            ++passes;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds() - cpu0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["passes_per_second"] = passes / wall;
}
BENCHMARK(BM_IdleDialogCpu)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleDialogPass(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Headless) {
        state.SkipWithError("headless only: run with MRK_BACKEND=headless");
        return;
    }
    Session session;
    char entry[9] = "";
    MessageBox box(nullptr, Point(-1, -1), "Waiting for orders", "OK|Cancel", entry, sizeof entry, false);
    box.drawNow();
    for (auto _ : state) box.step();
}
// Each pass lets about a millisecond of virtual time pass: stay well inside the headless
// run's limit for a run without a script.
BENCHMARK(BM_IdleDialogPass)->Iterations(200000)->Unit(benchmark::kMicrosecond);

} // namespace
