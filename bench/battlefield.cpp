// The battlefield of a campaign battle: one field generated for each campaign code (a window of
// that code) and for a mixed window; a line of sight across the whole diagonal; and what a field
// takes in memory (the four levels, and the most field objects over many seeds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include "battle/ground/generator.h"
#include "battle/ground/line_of_sight.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "framework/core/random.h"

namespace {

using Codes = std::array<uint8_t, 9>;

void generateFields(benchmark::State& state, const Codes& codes) {
    uint32_t seed = 1861;
    for (auto _ : state) {
        Terrain terrain;
        SceneryGrid objects;
        Random random;
        random.seed(seed++);
        terrain.generate(codes, random, objects);
        benchmark::DoNotOptimize(terrain.finest().heights().data());
    }
}

void BM_GenerateField(benchmark::State& state) {
    Codes codes;
    codes.fill(uint8_t(state.range(0)));
    generateFields(state, codes);
}
BENCHMARK(BM_GenerateField)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void BM_GenerateMixedField(benchmark::State& state) { generateFields(state, {7, 7, 3, 9, 7, 3, 9, 8, 3}); }
BENCHMARK(BM_GenerateMixedField)->Unit(benchmark::kMillisecond);

// Corner to corner over open flat ground: nothing stops the walk, all 127 cells are looked at.
void BM_LineOfSightDiagonal(benchmark::State& state) {
    Terrain terrain;
    const int32_t corner = (Terrain::HalfMap - 60) * 64;
    for (auto _ : state) benchmark::DoNotOptimize(hasLineOfSight(terrain, -corner, -corner, corner, corner));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfSightDiagonal);

// The same on the hilliest ground, where the line may end early.
void BM_LineOfSightMountains(benchmark::State& state) {
    Terrain terrain;
    SceneryGrid objects;
    Random random;
    random.seed(1861);
    Codes codes;
    codes.fill(8);
    terrain.generate(codes, random, objects);
    const int32_t corner = (Terrain::HalfMap - 60) * 64;
    int32_t offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hasLineOfSight(terrain, -corner, -corner + offset, corner, corner - offset));
        offset = (offset + 7681) % 400000;
    }
}
BENCHMARK(BM_LineOfSightMountains);

// Not a time: the counters are the memory a field takes.
void BM_FieldMemory(benchmark::State& state) {
    size_t levelBytes = 0;
    int mostObjects = 0;
    for (auto _ : state) {
        Codes codes;
        codes.fill(0);  // the most field objects of any window
        for (uint32_t seed = 0; seed < 200; ++seed) {
            Terrain terrain;
            SceneryGrid objects;
            Random random;
            random.seed(seed);
            terrain.generate(codes, random, objects);
            int count = 0;
            for (SceneryIterator it(objects); it.next();) ++count;
            mostObjects = std::max(mostObjects, count);
            levelBytes = terrain.gridBytes();
        }
    }
    state.counters["level_bytes"] = double(levelBytes);
    state.counters["most_objects"] = mostObjects;
    state.counters["object_bytes"] = double(sizeof(SceneryObject));
}
BENCHMARK(BM_FieldMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
