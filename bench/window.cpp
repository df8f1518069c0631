// A present to a real window (run under an X server, e.g. xvfb-run, with MRK_BACKEND=sdl):
// wall and CPU time (of every thread: a software renderer draws on threads of its own) from a
// change on the card to the window showing it, after a one-row change and after a palette
// change (every row). Between the measured presents the machine yields until the next frame
// is due.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/devices/video_card.h"
#include "platform/machine.h"

namespace {

constexpr uint64_t FrameMicros = 1000000 / 70 + 1000;
constexpr uint64_t NotPollingMicros = 500;

bool openWindow(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return false;
    }
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x101);
    platform::simulateRealModeInterrupt(0x10, r);
    uint8_t* memory = platform::videoMemory();
    for (int i = 0; i < 640 * 480; ++i) memory[i] = uint8_t(i * 31 + i / 640);
    for (int i = 0; i < 256; ++i) {
        platform::outPort(0x3C8, uint8_t(i));
        for (int c = 0; c < 3; ++c) platform::outPort(0x3C9, uint8_t((i + c * 21) & 63));
    }
    return true;
}

// Yields until the next present is due, then makes the change and measures until it is shown.
// A moment passes without a yield first: a yield right after another sleeps when nothing is
// due, and that sleep is not the present's.
template <class Change>
void presentEach(benchmark::State& state, Change change) {
    if (!openWindow(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        uint64_t until = platform::nowMicros() + FrameMicros;
        while (platform::nowMicros() < until) platform::yield();
        change();
        until = platform::nowMicros() + 2 * NotPollingMicros;
        while (platform::nowMicros() < until) {
        }
        state.ResumeTiming();
        while (platform::displayDirty()) platform::yield();
    }
}

void BM_WindowPresentAfterOneRowChange(benchmark::State& state) {
    uint8_t colour = 0;
    presentEach(state, [&colour] {
        platform::RealModeRegs r;
        r.setAx(0x4F05);
        r.setDx(2);
        platform::simulateRealModeInterrupt(0x10, r);
        // Row 240 starts in bank 2.
        memset(platform::mapLinear(0xA0000 + 240 * 640 - 2 * 65536, 640, true), ++colour, 640);
    });
}
BENCHMARK(BM_WindowPresentAfterOneRowChange)->Unit(benchmark::kMicrosecond)->Iterations(200)->MeasureProcessCPUTime();

void BM_WindowPresentAfterPaletteChange(benchmark::State& state) {
    uint8_t level = 0;
    presentEach(state, [&level] {
        platform::outPort(0x3C8, 1);
        for (int c = 0; c < 3; ++c) platform::outPort(0x3C9, uint8_t(++level & 63));
    });
}
BENCHMARK(BM_WindowPresentAfterPaletteChange)->Unit(benchmark::kMicrosecond)->Iterations(200)->MeasureProcessCPUTime();

} // namespace
