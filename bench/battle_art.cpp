// The battle's sprite library "art\battle": the data kit's painting of it (the data build's
// battle art step, the terrain textures aside), and what all of it takes in memory once the
// game's sprite cache holds every sprite, measured as the heap's growth.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/art/battle.h"
#include "framework/media/sprite_library.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"

namespace {

// The heap in use, small blocks and mapped ones.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_PaintBattleArt(benchmark::State& state) {
    std::string error;
    const std::vector<kit::ListedSprite> list = kit::readSpriteList(MRK_SOURCE_DIR "/data/art/battle.txt", error);
    const std::vector<uint8_t> palette = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(kit::art::drawBattleSprites(list, palette).size());
}
BENCHMARK(BM_PaintBattleArt)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every sprite of the built library loaded and held at once.
void BM_BattleArtInMemory(benchmark::State& state) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(MRK_DATA_DIR);
    for (auto _ : state) {
        SpriteLibrary library("art\\battle");
        const size_t before = heapInUse();
        std::vector<Sprite*> held;
        size_t pixels = 0;
        for (int n = 0; n < library.count(); ++n) {
            held.push_back(library.get(n));
            pixels += size_t(held.back()->width) * size_t(held.back()->height);
        }
        const size_t after = heapInUse();
        state.counters["heapBytes"] = double(after - before);
        state.counters["pixelBytes"] = double(pixels);
        state.counters["sprites"] = double(held.size());
        for (Sprite* s : held) library.release(s);
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_BattleArtInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
