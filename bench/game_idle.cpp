// What the game costs while it waits for the player in the window: the share of one core and
// the wake-ups a second of the whole program on the main menu, in the question a new campaign
// asks first (a dialog), on the realism screen, on the campaign's orders screen (the night with
// the strategic map, its clock running), in its save box (a name being typed, the cursor
// blinking) and on its organisation screen, each measured over some seconds once the screen
// has settled; the same in a one-player historical battle, running (2 s after its screen
// appears, three windows of 6 s and their median) and paused under its organisation screen;
// and in the sound set-up's dialog (`tonecheck`). The share of a core is the process's user
// and system time from /proc/self/stat; the wake-ups are every thread's context switches,
// voluntary and not, from /proc/self/task/*/status (the main thread's voluntary ones apart). Run under an X server
// (e.g. xvfb-run) with MRK_BACKEND=sdl; with no sound device at hand, SDL_AUDIODRIVER=dummy
// lets the music play as it would on a card. The clicks and keys are put in as the window
// would put them in.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_screen.h"
#include "battle/view/battle_scene.h"
#include "campaign/army/army_services.h"
#include "campaign/entries/day_loop.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/combat_strength.h"
#include "framework/core/memory.h"
#include "framework/display/graphics_system.h"
#include "framework/sound/sound_system.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/machine.h"
#include "programs/tonecheck/sound_setup_dialog.h"
#include "programs/tonecheck/tonecheck_program.h"
#include "shell/options/game_options.h"
#include "shell/program/game_main.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Usage {
    double cpu = 0;            // seconds, every thread
    long wakeups = 0;          // voluntary context switches of the main thread
    long wakeupsAll = 0;       // context switches of every thread, voluntary and not
    long yields = 0;
    Clock::time_point at;
};

long yieldsSoFar = 0;

// User and system time of the whole process, as /proc/self/stat counts it.
double processCpuSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Every thread's context switches, voluntary and involuntary, from /proc/self/task/*/status.
long allContextSwitches() {
    long total = 0;
    std::error_code failed;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", failed)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

Usage usageNow() {
    rusage thread{};
    getrusage(RUSAGE_THREAD, &thread);
    Usage u;
    u.cpu = processCpuSeconds();
    u.wakeups = thread.ru_nvcsw;
    u.wakeupsAll = allContextSwitches();
    u.yields = yieldsSoFar;
    u.at = Clock::now();
    return u;
}

// One step of the player's part: after `wait` seconds, measure for `measure` seconds under a
// name, or put in a click or a key.
struct Step {
    double wait;
    const char* measure = nullptr;
    double seconds = 0;
    int clickX = -1, clickY = -1;
    const char* key = nullptr;
    bool setupOk = false;   // a click on the sound set-up's OK button
};

const double MeasureSeconds = 8;
const std::vector<Step> gameSteps = {
    {4.0, "menu", MeasureSeconds},
    {0.0, nullptr, 0, 578, 317},          // new campaign: asked first
    {1.5, "dialog", MeasureSeconds},
    {0.0, nullptr, 0, -1, -1, "Enter"},   // agreed: the realism screen
    {3.0, "realism", MeasureSeconds},
    {0.0, nullptr, 0, 577, 425},          // start, agreed: the night's orders
    {1.0, nullptr, 0, -1, -1, "Enter"},
    {4.0, "orders", MeasureSeconds},
    {0.0, nullptr, 0, 451, 425},          // the save box, its name being typed
    {1.5, "save_box", MeasureSeconds},
    {0.0, nullptr, 0, -1, -1, "Esc"},
    {1.5, nullptr, 0, 578, 344},          // the organisation screen
    {2.0, "organisation", MeasureSeconds},
    {0.0, nullptr, 0, 575, 425},          // done: the orders screen again
    {2.0, nullptr, 0, 64, 425},           // exit the campaign, agreed
    {1.0, nullptr, 0, -1, -1, "Enter"},
    {3.0, nullptr, 0, 64, 425},           // quit from the main menu, agreed
    {1.0, nullptr, 0, -1, -1, "Enter"},
};

// The battle running (its screen appears within 2 s of the start: three windows of 6 s from 4 s
// on), then paused under the organisation screen opened from its side panel.
const double BattleWindowSeconds = 6;
const std::vector<Step> battleSteps = {
    {4.0, "battle_1", BattleWindowSeconds},
    {0.0, "battle_2", BattleWindowSeconds},
    {0.0, "battle_3", BattleWindowSeconds},
    {0.0, nullptr, 0, 579, 344},          // the side panel's organisation button
    {2.0, "battle_organisation", MeasureSeconds},
    {0.0, nullptr, 0, 575, 425},          // done: the battle again
    {2.0, nullptr, 0, 64, 425},           // leave the battle, agreed
    {1.0, nullptr, 0, -1, -1, "Enter"},
};

// Card "None": OK writes the set-up and ends the program.
const std::vector<Step> setupSteps = {
    {3.0, "setup_dialog", MeasureSeconds},
    {0.0, nullptr, 0, -1, -1, nullptr, true},
};

struct Run {
    const std::vector<Step>* steps = &gameSteps;
    size_t step = 0;
    Clock::time_point stepStarted;
    bool measuring = false;
    bool releaseButton = false;
    Usage start;
    struct Result {
        std::string name;
        double cpuPercent, wakeups, wakeupsAll, yields;
    };
    std::vector<Result> results;
} run;

void player() {
    ++yieldsSoFar;
    Run& r = run;
    const Clock::time_point now = Clock::now();
    if (r.releaseButton) {
        platform::mouseHostButtons(0);
        r.releaseButton = false;
    }
    if (r.step >= r.steps->size()) return;
    const Step& s = (*r.steps)[r.step];
    const double elapsed = std::chrono::duration<double>(now - r.stepStarted).count();
    if (s.measure) {
        if (!r.measuring && elapsed >= s.wait) {
            r.measuring = true;
            r.start = usageNow();
        } else if (r.measuring && elapsed >= s.wait + s.seconds) {
            const Usage end = usageNow();
            const double wall = std::chrono::duration<double>(end.at - r.start.at).count();
            r.results.push_back({s.measure, 100 * (end.cpu - r.start.cpu) / wall,
                                 double(end.wakeups - r.start.wakeups) / wall,
                                 double(end.wakeupsAll - r.start.wakeupsAll) / wall,
                                 double(end.yields - r.start.yields) / wall});
            r.measuring = false;
            ++r.step;
            r.stepStarted = now;
        }
        return;
    }
    if (elapsed < s.wait) return;
    if (s.key) {
        platform::KeyCode key;
        if (platform::keyFromName(s.key, key)) platform::pushKey(key);
    } else if (s.setupOk) {
        const SoundSetupLayout l = soundSetupLayout();
        const Box ok = l.okButton();
        platform::mouseHostMove(l.panel.x + ok.x + ok.w / 2, l.panel.y + ok.y + ok.h / 2);
        platform::mouseHostButtons(1);
        r.releaseButton = true;
    } else {
        platform::mouseHostMove(s.clickX, s.clickY);
        platform::mouseHostButtons(1);
        r.releaseButton = true;
    }
    ++r.step;
    r.stepStarted = now;
}

void nothing() {}
void playCampaign() { runCampaign(); }

const GameScreens screens = {runMainMenu, runCampaignRealism, runBattleRealism, playCampaign, nothing, nothing};

// In place of the main menu: one battle of the data tree against the computer, then the end.
const char* const BenchBattleFile = "gamedata/GETTYSBG.BTL";
int32_t battleResult = 0;
int playBattle() {
    gameOptions->flags |= OptionQuit;
    gameOptions->players = 1;
    gameOptions->ownSide = 1;
    gameOptions->seedGenerators(1863);
    CurrentBattle battle(nullptr);
    readBattleScenario(BenchBattleFile, *battle);
    Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
    battle->openView(arena);
    battleResult = runBattleLoop(battle.get(), 0);
    return 2;
}

const GameScreens battleScreens = {playBattle, runCampaignRealism, runBattleRealism, playCampaign, nothing, nothing};

// Each screen's share of a core and wake-ups, as the benchmark's counters.
void reportIdle(benchmark::State& state, const Run& run) {
    for (const Run::Result& r : run.results) {
        state.counters[r.name + "_cpu_percent"] = r.cpuPercent;
        state.counters[r.name + "_wakeups_per_s"] = r.wakeups;
        state.counters[r.name + "_wakeups_all_threads_per_s"] = r.wakeupsAll;
        state.counters[r.name + "_yields_per_s"] = r.yields;
    }
}

// The median of the running battle's three windows, each figure on its own.
void reportBattleMedian(benchmark::State& state, const Run& run) {
    std::vector<double> cpu, wakeups, wakeupsAll;
    for (const Run::Result& r : run.results)
        if (r.name.rfind("battle_", 0) == 0 && r.name.size() == 8) {
            cpu.push_back(r.cpuPercent);
            wakeups.push_back(r.wakeups);
            wakeupsAll.push_back(r.wakeupsAll);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["battle_cpu_percent"] = median(cpu);
    state.counters["battle_wakeups_per_s"] = median(wakeups);
    state.counters["battle_wakeups_all_threads_per_s"] = median(wakeupsAll);
}

void BM_GameIdleInTheWindow(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(MRK_DATA_DIR);
    const char* argv[] = {"mrk"};
    for (auto _ : state) {
        run = Run();
        run.stepStarted = Clock::now();
        platform::setYieldHook(player);
        orderOfBattleServices.activeSideList = campaignSideList;
        runGameProgram(1, argv, screens);
        makeCurrentCampaign(nullptr);
        orderOfBattleServices = {};
        platform::setYieldHook(nullptr);
        graphicsSystem.shutDown();
        soundSystem.stop();
    }
    fs::current_path(previous);
    if (run.results.size() != 6) {
        state.SkipWithError("the game did not reach every screen");
        return;
    }
    reportIdle(state, run);
}
BENCHMARK(BM_GameIdleInTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_BattleIdleInTheWindow(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(MRK_DATA_DIR);
    if (!fs::exists(BenchBattleFile)) {
        fs::current_path(previous);
        state.SkipWithError("the data tree has not been built");
        return;
    }
    const char* argv[] = {"mrk"};
    battleResult = 0;
    for (auto _ : state) {
        run = Run();
        run.steps = &battleSteps;
        run.stepStarted = Clock::now();
        platform::setYieldHook(player);
        installBattleServices();
        runGameProgram(1, argv, battleScreens);
        orderOfBattleServices = {};
        battleGroundServices = {};
        platform::setYieldHook(nullptr);
        graphicsSystem.shutDown();
        soundSystem.stop();
    }
    fs::current_path(previous);
    if (run.results.size() != 4 || battleResult != BattleLeft) {
        state.SkipWithError("the battle did not run, pause under its organisation screen and end");
        return;
    }
    reportIdle(state, run);
    reportBattleMedian(state, run);
}
BENCHMARK(BM_BattleIdleInTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The sound set-up's dialog, in a game directory of its own (the set-up it writes stays there).
void BM_SoundSetupIdleInTheWindow(benchmark::State& state) {
    if (platform::backend() != platform::BackendKind::Sdl) {
        state.SkipWithError("needs the window: run under a display with MRK_BACKEND=sdl");
        return;
    }
    const fs::path previous = fs::current_path();
    std::string pattern = fs::temp_directory_path().string() + "/mrk_bench_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const fs::path tree = pattern;
    fs::copy_file(MRK_DATA_DIR "/install.dat", tree / "install.dat");
    fs::current_path(tree);
    unsetenv("MRK_BLASTER");
    unsetenv("MRK_ULTRASND");
    const char* argv[] = {"tonecheck"};
    int status = -1;
    for (auto _ : state) {
        run = Run();
        run.steps = &setupSteps;
        run.stepStarted = Clock::now();
        platform::setYieldHook(player);
        status = tonecheck::run(1, argv);
        platform::setYieldHook(nullptr);
        graphicsSystem.shutDown();
        soundSystem.stop();
    }
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(tree, ignored);
    if (status != tonecheck::ExitNormal || run.results.size() != 1) {
        state.SkipWithError("the set-up did not show its dialog and end");
        return;
    }
    const Run::Result& r = run.results[0];
    state.counters[r.name + "_cpu_percent"] = r.cpuPercent;
    state.counters[r.name + "_wakeups_per_s"] = r.wakeups;
    state.counters[r.name + "_wakeups_all_threads_per_s"] = r.wakeupsAll;
    state.counters[r.name + "_yields_per_s"] = r.yields;
}
BENCHMARK(BM_SoundSetupIdleInTheWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
