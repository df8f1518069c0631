// How long the game takes from the start of `main`'s work to its first main-menu pass, and
// how much memory it holds then: the whole start-up (graphics, sound, options, "art\game",
// the work arena, the language) and the menu's first drawn pass, headless, on the built data
// tree. Each iteration is one start of the program; the counters are the resident set and
// the heap-backed growth at the first pass.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "shell/program/game_main.h"
#include "shell/options/game_options.h"
#include "shell/screens/main_menu.h"

namespace {

namespace fs = std::filesystem;

std::chrono::steady_clock::time_point started;
double secondsToFirstPass = 0;
long residentKiB = 0;

long residentSetKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The main menu's first pass, then quit.
int firstMenuPass() {
    auto* menu = new MainMenu;
    menu->step();
    secondsToFirstPass = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    residentKiB = residentSetKiB();
    delete menu;
    gameOptions->flags |= OptionQuit;
    return MainMenuQuitResult;
}

int neverCalled() { return -2; }
void nothing() {}

const GameScreens firstPassOnly = {firstMenuPass, neverCalled, neverCalled, nothing, nothing, nothing};

void BM_StartUpToFirstMenuPass(benchmark::State& state) {
    setenv("MRK_BACKEND", "headless", 1);
    fs::path previous = fs::current_path();
    fs::current_path(MRK_DATA_DIR);
    platform::init();
    const char* argv[] = {"mrk"};
    double total = 0;
    for (auto _ : state) {
        started = std::chrono::steady_clock::now();
        runGameProgram(1, argv, firstPassOnly);
        state.SetIterationTime(secondsToFirstPass);
        total += secondsToFirstPass;
        // What the end of the program does, so the next start begins from nothing.
        graphicsSystem.shutDown();
        soundSystem.stop();
    }
    state.counters["resident_KiB"] = double(residentKiB);
    state.counters["ms_to_first_pass"] = total * 1000.0 / double(state.iterations());
    fs::current_path(previous);
}
BENCHMARK(BM_StartUpToFirstMenuPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
