// The machine's own costs: one yield with nothing due; converting a 640 x 480 frame through
// the palette, beside a plain copy of the same frame in 32-bit colour (what the conversion
// writes); and finding and converting what a present must show after a one-row change,
// beside the same after a palette change (every row).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <vector>

#include "card_picture.h"
#include "framework/core/error.h"
#include "framework/graphics/image.h"
#include "framework/media/lbm.h"
#include "platform/devices/host_display.h"
#include "platform/devices/video_card.h"
#include "platform/machine.h"

namespace {

struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    uint8_t dac[768];
    std::vector<uint32_t> out = std::vector<uint32_t>(640 * 480);
    Frame() {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 31 + i / 640);
        for (int i = 0; i < 768; ++i) dac[i] = uint8_t(i % 64);
    }
};

void BM_YieldNothingDue(benchmark::State& state) {
    platform::resetHeadless();
    for (auto _ : state) platform::yield();
}
BENCHMARK(BM_YieldNothingDue);

using Conversion = void (*)(const uint8_t*, int, int, uint32_t, const uint32_t*, uint32_t*, uint32_t);

void convertEach(benchmark::State& state, Conversion convert) {
    Frame f;
    uint32_t table[256];
    for (auto _ : state) {
        platform::dacToArgb(f.dac, 0xFF, table);
        convert(f.pixels.data(), 640, 480, 640, table, f.out.data(), 640);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_PresentFrameThroughPalette(benchmark::State& state) { convertEach(state, platform::convertFrame); }
BENCHMARK(BM_PresentFrameThroughPalette);

// The plain loop, one look-up a pixel: the yardstick of the portable path below.
void BM_PresentFrameThroughPalettePlain(benchmark::State& state) {
    convertEach(state, platform::convertFramePortable);
}
BENCHMARK(BM_PresentFrameThroughPalettePlain);

// What a processor without the vector byte look-up does: a look-up a pair of pixels, by the
// quickest loop it has (the AVX2 one where it runs). The pairs are built when the colours
// change (below), not for every frame.
void pairsEach(benchmark::State& state, platform::ColourPairs::Loop loop) {
    Frame f;
    uint32_t table[256];
    platform::dacToArgb(f.dac, 0xFF, table);
    platform::ColourPairs pairs;
    pairs.build(table);
    for (auto _ : state) {
        pairs.convert(loop, f.pixels.data(), 640, 480, 640, f.out.data(), 640);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_PresentFrameThroughPalettePortable(benchmark::State& state) {
    pairsEach(state, platform::ColourPairs::runs(platform::ColourPairs::Loop::Avx2) ? platform::ColourPairs::Loop::Avx2
                                                                                       : platform::ColourPairs::Loop::Portable);
}
BENCHMARK(BM_PresentFrameThroughPalettePortable);

// The pairs on a processor without AVX2.
void BM_PresentFrameThroughPalettePairsBaseline(benchmark::State& state) {
    pairsEach(state, platform::ColourPairs::Loop::Portable);
}
BENCHMARK(BM_PresentFrameThroughPalettePairsBaseline);

// The same path on the game's own pictures from the built data tree, beside the pattern above
// (256 pairs, all of colours 31 apart, repeated in a fixed cycle): long runs,
// a palette's ramps, dithering. The campaign screen has the whole map pasted in its pane.
struct GamePicture {
    const char* name;
    const char* overlay = nullptr;   // pasted at (0, 22)
};
const GamePicture gamePictures[] = {
    {"art\\screens\\playscrn", "art\\maps\\bigmap"},
    {"art\\screens\\mn_menu"},
    {"art\\screens\\realism"},
    {"art\\screens\\endgame"},
};

void BM_PresentGamePictureThroughPalettePortable(benchmark::State& state) {
    const GamePicture& picture = gamePictures[state.range(0)];
    std::vector<uint8_t> pixels(640 * 480);
    uint8_t dac[768];
    const std::filesystem::path previous = std::filesystem::current_path();
    try {
        std::filesystem::current_path(MRK_DATA_DIR);
        Image image;
        loadLbm(picture.name, &image, dac, nullptr);
        if (image.width != 640 || image.height != 480) throw std::runtime_error("not 640 x 480");
        memcpy(pixels.data(), image.pixels, pixels.size());
        if (picture.overlay) {
            Image pasted;
            loadLbm(picture.overlay, &pasted, nullptr, nullptr);
            for (int y = 0; y < pasted.height && 22 + y < 480; ++y)
                memcpy(pixels.data() + (22 + y) * 640, pasted.row(y), size_t(std::min<int>(pasted.width, 640)));
        }
    } catch (const Error& e) {
        std::filesystem::current_path(previous);
        state.SkipWithError(e.message() ? e.message() : picture.name);
        return;
    } catch (const std::exception& e) {
        std::filesystem::current_path(previous);
        state.SkipWithError(e.what());
        return;
    }
    std::filesystem::current_path(previous);
    uint32_t table[256];
    platform::dacToArgb(dac, 0xFF, table);
    platform::ColourPairs pairs;
    pairs.build(table);
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        pairs.convert(pixels.data(), 640, 480, 640, out.data(), 640);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(picture.name);
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_PresentGamePictureThroughPalettePortable)->DenseRange(0, 3);

// What a palette change costs that path before its frame.
void BM_BuildColourPairs(benchmark::State& state) {
    Frame f;
    uint32_t table[256];
    platform::dacToArgb(f.dac, 0xFF, table);
    platform::ColourPairs pairs;
    for (auto _ : state) {
        pairs.build(table);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildColourPairs);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> frame(640 * 480, 7), out(640 * 480);
    for (auto _ : state) {
        memcpy(out.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_MemcpyFrame);

// The yardstick of the conversion: the bytes it writes, copied.
void BM_MemcpyFrame32(benchmark::State& state) {
    std::vector<uint32_t> frame(640 * 480, 7), out(640 * 480);
    for (auto _ : state) {
        memcpy(out.data(), frame.data(), frame.size() * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480 * 4);
}
BENCHMARK(BM_MemcpyFrame32);

// The card with a picture on it, and what a window has shown of it.
struct ShownCard {
    platform::ShownFrame shown;
    std::vector<uint32_t> host = std::vector<uint32_t>(640 * 480);
    ShownCard() {
        platform::resetHeadless();
        putPictureOnTheCard();
        present();
    }
    // What a back-end does before it sends the picture: find the changed rows and convert them.
    int present() {
        int rows = 0;
        const platform::DisplayState d = platform::displayState();
        if (!shown.take(d, platform::takeDisplayWrites())) return 0;
        for (const platform::RowBand& b : shown.bands()) {
            shown.convert(d.memory + size_t(b.first) * d.bytesPerLine, d.width, b.count, d.bytesPerLine,
                          host.data() + size_t(b.first) * 640, 640);
            rows += b.count;
        }
        shown.shown();
        return rows;
    }
};

// Changes the card, then finds and converts what a present must show; counts the rows.
void presentEach(benchmark::State& state, void (*change)(uint8_t)) {
    ShownCard card;
    int rows = 0;
    uint8_t n = 0;
    for (auto _ : state) {
        change(++n);
        rows = card.present();
        benchmark::DoNotOptimize(card.host.data());
    }
    state.counters["rows"] = rows;
}

void BM_PresentAfterOneRowChange(benchmark::State& state) { presentEach(state, changeOneRow); }
BENCHMARK(BM_PresentAfterOneRowChange);

void BM_PresentAfterPaletteChange(benchmark::State& state) { presentEach(state, changeThePalette); }
BENCHMARK(BM_PresentAfterPaletteChange);

} // namespace
