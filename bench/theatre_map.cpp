// The strategic map the data build paints from the theatre's geography: the full-size map
// (2400 x 1700, the data build's longest picture) and the whole map at one fifth.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/kit/art/maps/theatre_map.h"
#include "tools/kit/sources/palette_source.h"

namespace {

struct Sources {
    kit::maps::TheatreSources theatre;
    kit::painter::Palette palette;
    Sources() : palette(readPalette()) {
        std::string error;
        kit::maps::readTheatreSources(MRK_SOURCE_DIR "/data/geo", MRK_SOURCE_DIR "/data/campaign", theatre, error);
    }
    static std::vector<uint8_t> readPalette() {
        std::string error;
        return kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    }
};

const Sources& sources() {
    static const Sources s;
    return s;
}

void BM_FullSizeMap(benchmark::State& state) {
    Image image(2400, 1700);
    for (auto _ : state) {
        kit::painter::Canvas c(image, sources().palette);
        kit::maps::paintTheatreMap(c, sources().theatre);
        benchmark::DoNotOptimize(image.pixels[0]);
    }
}
BENCHMARK(BM_FullSizeMap)->Unit(benchmark::kMillisecond);

void BM_WholeMap(benchmark::State& state) {
    Image image;
    for (auto _ : state) {
        kit::maps::paintWholeMap(image, sources().palette, sources().theatre);
        benchmark::DoNotOptimize(image.pixels[0]);
    }
}
BENCHMARK(BM_WholeMap)->Unit(benchmark::kMillisecond);

} // namespace
