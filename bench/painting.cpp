// The data kit's painter: the main menu's battle scene, and the diffusion of a full-screen field
// of colour that every painted picture begins with, and the campaign's play screen (0) and end of
// the war (1). The data build paints five pictures; the theatre map will paint larger ones.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/sources/palette_source.h"

namespace {

const kit::painter::Palette& gamePalette() {
    static const kit::painter::Palette palette = [] {
        std::string error;
        return kit::painter::Palette(kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error));
    }();
    return palette;
}

void BM_BattleScene(benchmark::State& state) {
    Image image(497, 341);
    for (auto _ : state) {
        kit::painter::Canvas c(image, gamePalette());
        kit::art::paintBattleScene(c);
        benchmark::DoNotOptimize(image.pixels[0]);
    }
}
BENCHMARK(BM_BattleScene)->Unit(benchmark::kMillisecond);

// The campaign's two pictures, each a whole screen.
void BM_CampaignPicture(benchmark::State& state) {
    auto draw = state.range(0) == 0 ? kit::art::drawPlayScreen : kit::art::drawEndGame;
    Image image(640, 480);
    for (auto _ : state) {
        draw(image, gamePalette());
        benchmark::DoNotOptimize(image.pixels[0]);
    }
}
BENCHMARK(BM_CampaignPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DiffuseFullScreen(benchmark::State& state) {
    using namespace kit::painter;
    Image image(640, 480);
    IndexSet set{ramps::Sky, ramps::Dusk, ramps::Water, ramps::Grass};
    for (auto _ : state) {
        Canvas c(image, gamePalette());
        diffuseField(c, Box(0, 0, 640, 480), set, [](double x, double y) { return Rgb{x / 3, y / 2, 120}; });
        benchmark::DoNotOptimize(image.pixels[0]);
    }
}
BENCHMARK(BM_DiffuseFullScreen)->Unit(benchmark::kMillisecond);

} // namespace
