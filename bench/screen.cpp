// Screen::update against a plain memcpy of a 640 x 480 frame: the whole screen through the
// banked display (with and without the mouse pointer composed in), and a pass with one small
// dirty rectangle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "platform/machine.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/spr_writer.h"
#include "data/art/mice.h"

namespace {

// A headless machine with a screen showing a pattern, optionally with a mouse whose pointer
// library is written into a scratch directory.
struct Rig {
    explicit Rig(bool withMouse) {
        platform::resetHeadless();
        screen = std::make_unique<Screen>();
        for (int y = 0; y < screen->height; ++y)
            for (int x = 0; x < screen->width; ++x) screen->image->image->row(y)[x] = uint8_t(x ^ y);
        screen->update();
        if (!withMouse) return;
        char pattern[] = "/tmp/mrk_bench_XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories("art");
        // An empty language file: the data-file lookup reads its tables first.
        std::filesystem::create_directories("dbdata");
        kit::saveFile("dbdata/language.ENG", {0, 0});
        std::vector<kit::SpriteSource> shapes(mousepointer::Busy + 1);   // up to the pointer the mouse starts with
        for (kit::SpriteSource& s : shapes) {
            s.width = 16;
            s.height = 16;
            s.pixels.assign(256, 15);
            for (int i = 0; i < 16; ++i) s.pixels[size_t(i) * 16 + 15 - i] = 0;
        }
        kit::saveSpriteLibrary("art/mice.SPR", shapes);
        mice = std::make_unique<SpriteLibrary>("art\\mice");
        mouse = std::make_unique<Mouse>(screen.get(), mice.get());
        screen->mouse = mouse.get();
    }
    ~Rig() {
        if (screen) screen->mouse = nullptr;
        mouse.reset();
        mice.reset();
        screen.reset();
        if (!dir.empty()) {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(dir);
        }
    }

    std::unique_ptr<Screen> screen;
    std::unique_ptr<SpriteLibrary> mice;
    std::unique_ptr<Mouse> mouse;
    std::string dir;
    std::filesystem::path previous;
};

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(640 * 480, 3), dst(640 * 480);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_UpdateFullScreen(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    for (auto _ : state) {
        rig.screen->invalidateAll();
        rig.screen->update();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_UpdateOneSmallRect(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    for (auto _ : state) {
        rig.screen->invalidate(Box(100, 100, 32, 24));
        rig.screen->update();
        benchmark::ClobberMemory();
    }
}

// A small rectangle under the pointer: the pointer is composed into the copy.
void BM_UpdateSmallRectUnderPointer(benchmark::State& state) {
    Rig rig(true);
    for (auto _ : state) {
        rig.screen->invalidate(Box(310, 230, 32, 24));
        rig.screen->update();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_UpdateFullScreen)->Arg(0)->Arg(1);
BENCHMARK(BM_UpdateOneSmallRect)->Arg(0)->Arg(1);
BENCHMARK(BM_UpdateSmallRectUnderPointer);
