// A present to a real window (run under an X server, e.g. xvfb-run, with MRK_BACKEND=sdl):
// wall and CPU time (of every thread: a software renderer draws on threads of its own) from a
// change on the card to the window showing it, after a one-row change and after a palette
// change (every row). Between the measured presents the machine yields until the next frame
// is due.
#include <benchmark/benchmark.h>

#include "card_picture.h"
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
    putPictureOnTheCard();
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
    presentEach(state, [&colour] { changeOneRow(++colour); });
}
BENCHMARK(BM_WindowPresentAfterOneRowChange)->Unit(benchmark::kMicrosecond)->Iterations(200)->MeasureProcessCPUTime();

void BM_WindowPresentAfterPaletteChange(benchmark::State& state) {
    uint8_t level = 0;
    presentEach(state, [&level] { changeThePalette(++level); });
}
BENCHMARK(BM_WindowPresentAfterPaletteChange)->Unit(benchmark::kMicrosecond)->Iterations(200)->MeasureProcessCPUTime();

} // namespace
