// What a scripted headless campaign costs: `mrk -c` run headless on the built data tree with a
// script that ends thirty nights with a click on the clock (the days that follow play with their
// questions taken at their defaults), then leaves the campaign and the game. The figure is the
// CPU time of the whole program, as every end-to-end test and CI run pays it.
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

void BM_ThirtyScriptedDays(benchmark::State& state) {
    if (!fs::exists(MRK_DATA_DIR "/gamedata/start.cam") || !fs::exists(MRK_BIN_DIR "/mrk")) {
        state.SkipWithError("needs the built data tree and mrk");
        return;
    }
    std::string pattern = fs::temp_directory_path().string() + "/mrk_bench_script_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const fs::path dir = pattern;
    fs::copy_file(MRK_DATA_DIR "/install.dat", dir / "install.dat");
    std::string script = "wait 3000\n";
    // Each day and its questions are over well before the next click.
    for (int n = 0; n < Nights; ++n) script += "click 193 425\nwait 90000\n";
    script += "move 600 200\nwait 200\nshot last\n"
              "click 64 425\nwait 1000\nkey Enter\nwait 2000\n"
              "click 64 425\nwait 1000\nkey Enter\nwait 2000\n";
    std::ofstream(dir / "script.txt") << script;
    const std::string command = "cd '" + dir.string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY MRK_BACKEND=headless MRK_SCRIPT=script.txt "
                                "MRK_SHOTS=. MRK_SCRIPT_LIMIT=30 MRK_COM1=none MRK_COM2=none MRK_IPX=none '" MRK_BIN_DIR
                                "/mrk' -c > stdout.txt 2> stderr.txt";
    double cpu = 0;
    int status = -1;
    for (auto _ : state) {
        const double before = childCpuSeconds();
        const int raw = std::system(command.c_str());
        cpu = childCpuSeconds() - before;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    if (const char* keep = std::getenv("MRK_BENCH_KEEP"))
        fs::copy_file(dir / "last.png", fs::path(keep), fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (status != 0) {
        state.SkipWithError("mrk did not end normally");
        return;
    }
    state.counters["cpu_seconds"] = cpu;
}
BENCHMARK(BM_ThirtyScriptedDays)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
