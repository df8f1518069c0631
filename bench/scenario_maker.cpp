// The data build's scenario maker: the April 1861 history read, placed on the map, built into
// a campaign world with both orders of battle and written as "gamedata\start.cam".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "scratch_data_dir.h"
#include "tools/scenario/theatre_world.h"

namespace {

void BM_MakeTheatreScenario(benchmark::State& state) {
    ScratchDataDir dir;
    std::string error;
    for (auto _ : state)
        if (!kit::makeTheatreScenario(MRK_SOURCE_DIR "/data/campaign", MRK_SOURCE_DIR "/data/geo/projection.txt",
                                      "start.cam", error))
            state.SkipWithError(error.c_str());
}
BENCHMARK(BM_MakeTheatreScenario)->Unit(benchmark::kMillisecond);

} // namespace
