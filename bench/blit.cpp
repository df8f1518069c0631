// Image copies against memcpy of the same bytes: an opaque blit and a colour-keyed one of a
// 640 x 480 picture and of a 32 x 32 sprite-sized one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/graphics/image.h"

namespace {

void fill(Image& image, bool withKeyHoles) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.row(y)[x] = withKeyHoles && (x + y) % 4 == 0 ? 0 : uint8_t(1 + (x * 7 + y) % 250);
}

void BM_Memcpy(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> src(size_t(w) * h, 3), dst(640 * 480);
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) memcpy(dst.data() + size_t(y) * 640, src.data() + size_t(y) * w, size_t(w));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}

void BM_Blit(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Image src(w, h), dst(640, 480);
    fill(src, false);
    for (auto _ : state) {
        Image::blit(dst, src, Point(0, 0), Box(0, 0, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}

void BM_BlitKeyed(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    KeyedImage src(w, h, 0);
    Image dst(640, 480);
    fill(src, true);
    for (auto _ : state) {
        Image::blitKeyed(dst, src, Point(0, 0), Box(0, 0, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}

} // namespace

BENCHMARK(BM_Memcpy)->Args({640, 480})->Args({32, 32});
BENCHMARK(BM_Blit)->Args({640, 480})->Args({32, 32});
BENCHMARK(BM_BlitKeyed)->Args({640, 480})->Args({32, 32});
