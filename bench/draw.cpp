// The drawing primitives that set pixels one by one: lines in every direction (some reaching
// outside the viewport) and the stipple, in pixels a second, beside a fill of the same area.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "framework/graphics/draw.h"

namespace {

struct Canvas {
    Image image{640, 480};
    Viewport view{&image, Box()};
};

void BM_Lines(benchmark::State& state) {
    Canvas canvas;
    std::vector<std::pair<Point, Point>> lines;
    uint32_t seed = 1;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    int64_t pixels = 0;
    for (int i = 0; i < 512; ++i) {
        Point a(next(800) - 80, next(600) - 60), b(next(800) - 80, next(600) - 60);
        lines.push_back({a, b});
        Point ca = a, cb = b;
        if (canvas.view.clipLine(ca, cb)) pixels += std::max(std::abs(cb.x - ca.x), std::abs(cb.y - ca.y)) + 1;
    }
    uint8_t colour = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : lines) canvas.view.line(a, b, ++colour);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
}
BENCHMARK(BM_Lines);

void BM_Stipple(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        canvas.view.stipple(Box(10, 10, 600, 400), 248);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 600 * 400);
}
BENCHMARK(BM_Stipple);

// The yardstick: the same area filled row by row.
void BM_FillRect(benchmark::State& state) {
    Canvas canvas;
    for (auto _ : state) {
        canvas.view.fillRect(10, 10, 600, 400, 248);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 600 * 400);
}
BENCHMARK(BM_FillRect);

} // namespace
