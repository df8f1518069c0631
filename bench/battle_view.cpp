// The 3-D battle view: the terrain rebuild at every zoom step (the window framed, lit,
// projected, cut into triangles and filled under its sky); the fill of the whole view with
// textured, shaded, depth-tested spans beside a copy of the view and a clearing of its depth
// buffer timed in the same run; and the view's memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/view/battle_scene.h"
#include "framework/core/memory.h"
#include "framework/core/random.h"
#include "framework/files/language.h"
#include "framework/media/sprite_library.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/images/spr_writer.h"

namespace {

// A scratch data directory with the kit's own terrain textures and a plain sky and face.
struct ViewData {
    std::string dir;
    std::unique_ptr<SpriteLibrary> sprites;
    ViewData() {
        char pattern[] = "/tmp/mrk_bench_view_XXXXXX";
        if (!mkdtemp(pattern)) abort();
        dir = pattern;
        std::filesystem::create_directories(dir + "/art");
        std::filesystem::create_directories(dir + "/dbdata");
        std::filesystem::current_path(dir);
        // An empty language file, so that the data-file lookup finds its tables.
        if (FILE* f = fopen("dbdata/language.ENG", "wb")) {
            fputc(0, f);
            fputc(0, f);
            fclose(f);
        }
        setDataFileRetryHook([](const char*, const char*) { return 1; });
        std::vector<kit::SpriteSource> battle(18);
        for (size_t i = 0; i < battle.size(); ++i) {
            const int w = i == 17 ? 256 : 32, h = i == 17 ? 320 : 32;
            battle[i].width = w;
            battle[i].height = h;
            battle[i].pixels.assign(size_t(w) * h, uint8_t(i == 17 ? 62 : 34));
        }
        if (!kit::saveSpriteLibrary("art/battle.SPR", battle) ||
            !kit::saveSpriteLibrary("art/texture.SPR", kit::art::drawTerrainTextures()))
            abort();
        sprites = std::make_unique<SpriteLibrary>("art\\battle");
    }
    ~ViewData() {
        sprites.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

ViewData& data() {
    static ViewData d;
    return d;
}

const Terrain& field() {
    static const Terrain terrain = [] {
        Terrain t;
        SceneryGrid objects;
        Random random;
        random.seed(1864);
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        t.generate(codes, random, objects);
        return t;
    }();
    return terrain;
}

template <class Scene>
void rebuild(benchmark::State& state, Arena& arena) {
    Scene scene(*data().sprites, arena);
    scene.buildView();
    scene.camera.setZoomAt(int(state.range(0)), 600, -900);
    scene.camera.yaw = 0x4000;
    const Terrain& terrain = field();
    for (auto _ : state) {
        scene.rebuild(terrain);
        benchmark::DoNotOptimize(scene.background.image->pixels);
    }
}

void BM_RebuildTerrain(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    rebuild<BattleScene>(state, arena);
}
BENCHMARK(BM_RebuildTerrain)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_RebuildTerrainLowMemory(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight);
    rebuild<LowMemoryBattleScene>(state, arena);
}
BENCHMARK(BM_RebuildTerrainLowMemory)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Nanoseconds a call of f takes, the best of a few rounds of many calls.
template <class F>
double nanosecondsOf(F&& f, int calls = 200) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) f();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
        best = std::min(best, ns);
    }
    return best;
}

// The whole view covered by two triangles with their shades running across the ramp: every
// pixel passes the depth test, takes a texel and a shade. The view's copy and the depth
// buffer's clearing are timed in the same run, for scale.
void BM_FillView(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    BattleScene scene(*data().sprites, arena);
    scene.buildView();
    const int32_t w = BattleViewWidth - 1, h = BattleViewHeight - 1;
    const TerrainVertex a{0, 0, 5000, 0x0400}, b{w, 0, 5000, 0x3C00}, c{0, h, 9000, 0x2000}, d{w, h, 9000, 0x1000};
    auto fill = [&] {
        queueTriangle(scene.triangles, a, d, c, 69);
        queueTriangle(scene.triangles, d, a, b, 70);
        flushTriangles(scene);
    };
    fill();
    if (scene.triangles.size() != 0 || scene.background.image->row(h / 2)[w / 2] < 112) state.SkipWithError("nothing drawn");
    for (auto _ : state) {
        fill();
        benchmark::DoNotOptimize(scene.background.image->pixels);
    }
    const int64_t pixels = int64_t(BattleViewWidth) * BattleViewHeight;
    state.SetItemsProcessed(state.iterations() * pixels);
    std::vector<uint8_t> copy(static_cast<size_t>(pixels));
    const double fillNs = nanosecondsOf(fill, 50);
    const double memcpyNs = nanosecondsOf([&] {
        std::memcpy(copy.data(), scene.background.image->pixels, size_t(pixels));
        benchmark::DoNotOptimize(copy.data());
    });
    const double memsetNs = nanosecondsOf([&] {
        std::memset(scene.depthBuffer.depths, 0xFF, scene.depthBuffer.bytes());
        benchmark::DoNotOptimize(scene.depthBuffer.depths);
    });
    state.counters["fill_us"] = fillNs / 1000;
    state.counters["memcpy_view_us"] = memcpyNs / 1000;
    state.counters["memset_depth_us"] = memsetNs / 1000;
    state.counters["fill_in_memcpys"] = fillNs / memcpyNs;
    state.counters["Mpixel_per_s"] = pixels / fillNs * 1000;
}
BENCHMARK(BM_FillView)->Unit(benchmark::kMicrosecond);

// What the view keeps: the background image, the depth buffer in the work arena, the textures.
void BM_ViewMemory(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    BattleScene scene(*data().sprites, arena);
    scene.buildView();
    for (auto _ : state) benchmark::DoNotOptimize(scene.depthBuffer.depths);
    uint32_t textures = 0;
    for (int t = 0; t < TextureSet::TextureCount; ++t)
        textures += uint32_t(scene.textures.texture(t).width * scene.textures.texture(t).height);
    state.counters["background_bytes"] = double(scene.background.image->width) * scene.background.image->height;
    state.counters["depth_bytes"] = scene.depthBuffer.bytes();
    state.counters["arena_bytes"] = arena.capacity() - arena.remaining();
    state.counters["texture_bytes"] = textures;
}
BENCHMARK(BM_ViewMemory);

} // namespace
