// What a scripted headless campaign costs: `mrk -c` run headless on the built data tree with a
// script that ends thirty nights with a click on the clock (the days that follow play with their
// questions taken at their defaults), then leaves the campaign and the game. The figure is the
// CPU time of the whole program, as every end-to-end test and CI run pays it. And what a night
// nobody touches costs: the first night waited out to 07:00 (eleven game hours, about twelve
// virtual minutes at the first pace), against the same run with the night ended by a click.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int Nights = 30;

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

const char* const LeaveAndQuit = "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
                                "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";

// `mrk -c` on the script in a scratch directory: its CPU seconds, or a negative figure with the
// state's error when it could not run or did not end normally. MRK_BENCH_KEEP names where its
// last picture ("last.png") is kept.
double campaignRunCpu(benchmark::State& state, const std::string& script) {
    if (!fs::exists(MRK_DATA_DIR "/gamedata/start.cam") || !fs::exists(MRK_BIN_DIR "/mrk")) {
        state.SkipWithError("needs the built data tree and mrk");
        return -1;
    }
    std::string pattern = fs::temp_directory_path().string() + "/mrk_bench_script_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no scratch directory");
        return -1;
    }
    const fs::path dir = pattern;
    fs::copy_file(MRK_DATA_DIR "/install.dat", dir / "install.dat");
    std::ofstream(dir / "script.txt") << script;
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY MRK_BACKEND=headless MRK_SCRIPT=script.txt "
                                "MRK_SHOTS=. MRK_SCRIPT_LIMIT=30 MRK_COM1=none MRK_COM2=none MRK_IPX=none '" MRK_BIN_DIR
                                "/mrk' -c > stdout.txt 2> stderr.txt";
    const double before = childCpuSeconds();
    const int raw = std::system(command.c_str());
    const double cpu = childCpuSeconds() - before;
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (const char* keep = std::getenv("MRK_BENCH_KEEP"))
        fs::copy_file(dir / "last.png", fs::path(keep), fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (status != 0) {
        state.SkipWithError("mrk did not end normally");
        return -1;
    }
    return cpu;
}

void BM_ThirtyScriptedDays(benchmark::State& state) {
    std::string script = "wait 3000\n";
    // Each day and its questions are over well before the next click.
    for (int n = 0; n < Nights; ++n) script += "click 193 425\nwait 90000\n";
    script += std::string("move 600 200\nwait 200\nshot last\n") + LeaveAndQuit;
    double cpu = 0;
    for (auto _ : state) cpu = campaignRunCpu(state, script);
    if (cpu >= 0) state.counters["cpu_seconds"] = cpu;
}
BENCHMARK(BM_ThirtyScriptedDays)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The night's own cost: the run that waits the night out (the pointer on the map, music and
// sound as a new player has them) less the run that ends it with a click; both then play the
// day and leave on the next night.
void BM_AnUntouchedNight(benchmark::State& state) {
    const std::string waited = std::string("wait 3000\nmove 300 200\nwait 700000\nshot last\n") + LeaveAndQuit;
    const std::string clicked =
        std::string("wait 3000\nmove 300 200\nwait 200\nclick 193 425\nmove 300 200\nwait 15000\nshot last\n") +
        LeaveAndQuit;
    double night = 0, click = 0;
    for (auto _ : state) {
        night = campaignRunCpu(state, waited);
        click = campaignRunCpu(state, clicked);
    }
    if (night < 0 || click < 0) return;
    state.counters["waited_cpu_seconds"] = night;
    state.counters["clicked_cpu_seconds"] = click;
    state.counters["night_cpu_seconds"] = night - click;
}
BENCHMARK(BM_AnUntouchedNight)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
