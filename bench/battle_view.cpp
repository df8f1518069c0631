// The 3-D battle view: the terrain rebuild at every zoom step (the window framed, lit,
// projected, cut into triangles and filled under its sky); the fill of the whole view with
// textured, shaded, depth-tested spans beside a copy of the view and a clearing of its depth
// buffer timed in the same run; and the view's memory. The rebuild, the fill and the battle's
// frames are timed with the low-memory build's one-byte depth buffer too, and the battle's
// frames on the eight historical fields of the data tree at their opening views beside the
// generated one.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_view.h"
#include "battle/units/regiment_unit.h"
#include "battle/view/battle_scene.h"
#include "campaign/army/side_list.h"
#include "shell/options/game_options.h"
#include "tools/scenario/army_display.h"
#include "framework/core/memory.h"
#include "framework/core/random.h"
#include "framework/files/language.h"
#include "framework/media/sprite_library.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/images/spr_writer.h"
#include "scratch_data_dir.h"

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
        // Sky and face, then blocks of about the painted sizes for the trees (33-62), the
        // field objects (63-414) and the scrub (415-418): halved at each zoom step.
        std::vector<kit::SpriteSource> battle(419);
        for (size_t i = 0; i < battle.size(); ++i) {
            int w = i == 17 ? 256 : 32, h = i == 17 ? 320 : 32;
            if (i >= 33 && i < 63) w = 36 >> ((i - 33) % 5), h = 46 >> ((i - 33) % 5);
            if (i >= 63 && i < 415) w = 90 >> ((i - 63) % 40 / 8), h = 60 >> ((i - 63) % 40 / 8);
            if (i >= 415) w = 24 >> (i - 415), h = 12 >> (i - 415);
            battle[i].width = std::max(w, 1);
            battle[i].height = std::max(h, 1);
            battle[i].hotSpotX = int16_t(battle[i].width / 2);
            battle[i].hotSpotY = int16_t(battle[i].height - 1);
            battle[i].pixels.assign(size_t(battle[i].width) * size_t(battle[i].height), uint8_t(i == 17 ? 62 : 34));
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
template <class Element>
void fillView(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * uint32_t(sizeof(Element)));
    BasicBattleScene<Element> scene(*data().sprites, arena);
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

void BM_FillView(benchmark::State& state) { fillView<uint16_t>(state); }
BENCHMARK(BM_FillView)->Unit(benchmark::kMicrosecond);

// The same fill into the low-memory build's one-byte depth buffer.
void BM_FillViewLowMemory(benchmark::State& state) { fillView<uint8_t>(state); }
BENCHMARK(BM_FillViewLowMemory)->Unit(benchmark::kMicrosecond);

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

// The rebuild as the battle runs it: the decoration of the window made, the objects out of
// the view, the terrain drawn, the draw list refilled with the field objects and decoration.
void BM_RebuildWithScenery(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    BattleScene scene(*data().sprites, arena);
    scene.buildView();
    Terrain terrain;
    Random random;
    random.seed(1864);
    const uint8_t codes[9] = {6, 6, 7, 6, 6, 3, 7, 8, 3};   // woods, mostly
    terrain.generate(codes, random, scene.fieldObjects);
    scene.month = 11;
    scene.camera.setZoomAt(int(state.range(0)), 600, -900);
    scene.camera.yaw = 0x4000;
    for (auto _ : state) {
        scene.rebuildView(terrain);
        benchmark::DoNotOptimize(scene.background.image->pixels);
    }
    state.counters["entries"] = scene.drawList.size();
}
BENCHMARK(BM_RebuildWithScenery)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Items of the draw list with sprites of a far tree (4 x 6) at random places and depths.
struct ListItem : Drawable {
    DrawEntry* entry = nullptr;
};

void BM_PaintDrawList(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    BattleScene scene(*data().sprites, arena);
    scene.buildView();
    scene.camera.setZoomAt(4, 0, 0);
    scene.rebuild(field());
    const int n = int(state.range(0));
    std::vector<ListItem> items(static_cast<size_t>(n));
    Random random(1865);
    for (ListItem& item : items) {
        item.sprite = data().sprites->get(37 + 5 * int(random.next() % 6));
        const ViewPoint p{int32_t(random.next() % BattleViewWidth), int32_t(random.next() % BattleViewHeight),
                          int32_t(30000 + random.next() % 50000)};
        scene.drawList.insert(item, p, item.entry);
    }
    OwnedViewport frame(Point(BattleViewWidth, BattleViewHeight));
    for (auto _ : state) {
        scene.drawList.paintAll(frame);
        benchmark::DoNotOptimize(frame.image->pixels);
    }
    scene.drawList.clear();
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_PaintDrawList)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One insert and one remove, per entry, in a list of 2,000 entries.
void BM_DrawListInsertRemove(benchmark::State& state) {
    DrawList list;
    std::vector<ListItem> items(2000);
    Random random(1866);
    for (ListItem& item : items) list.insert(item, ViewPoint{0, 0, int32_t(random.next() % 80000)}, item.entry);
    size_t k = 0;
    for (auto _ : state) {
        ListItem& item = items[k];
        list.remove(item.entry);
        list.insert(item, ViewPoint{0, 0, int32_t(random.next() % 80000)}, item.entry);
        k = (k + 1) % items.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DrawListInsertRemove);

// After a tour of every zoom and quarter: the pool's records, the buckets and the objects.
void BM_SceneryMemory(benchmark::State& state) {
    Arena arena(BattleViewWidth * BattleViewHeight * 2);
    BattleScene scene(*data().sprites, arena);
    scene.buildView();
    Terrain terrain;
    Random random;
    random.seed(1864);
    const uint8_t codes[9] = {6, 6, 7, 6, 6, 3, 7, 8, 3};
    terrain.generate(codes, random, scene.fieldObjects);
    uint32_t mostPool = 0, mostBuckets = 0, mostObjects = 0, mostShown = 0;
    for (auto _ : state)
        for (int zoom = 0; zoom < 5; ++zoom)
            for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
                scene.camera.setZoomAt(zoom, 0, 0);
                scene.camera.yaw = yaw;
                scene.rebuildView(terrain);
                uint32_t objects = 0;
                for (const SceneryGrid* grid : {&scene.fieldObjects, &scene.decorationObjects})
                    for (SceneryIterator it(*grid); it.next();) ++objects;
                mostPool = std::max(mostPool, scene.drawList.pooledEntries());
                mostBuckets = std::max(mostBuckets, scene.drawList.bucketCount());
                mostObjects = std::max(mostObjects, objects);
                mostShown = std::max(mostShown, scene.drawList.size());
            }
    state.counters["pool_bytes"] = double(mostPool) * sizeof(DrawEntry);
    state.counters["bucket_bytes"] = double(mostBuckets) * sizeof(DrawBucket);
    state.counters["object_bytes"] = double(mostObjects) * sizeof(SceneryObject) + double(mostShown) * sizeof(ShownObject);
    state.counters["most_objects"] = mostObjects;
}
BENCHMARK(BM_SceneryMemory)->Iterations(1);

// The battle's frame with its armies: a generated field (134 field objects and the
// decoration of the window), two corps of 36 regiments and 6 batteries a side facing each
// other across the centre, every other line firing. The sprites are the data tree's
// "art\\battle" (MRK_DATA_DIR), the textures the kit's.
struct ArmyBattle {
    std::string dir;
    GameOptions options;
    uint8_t depthBytes;  // the view's depth buffer: the full game's 2, or the low-memory build's 1
    Arena arena;
    OwnedViewport screen{Point(BattleViewWidth, BattleViewHeight)};
    std::unique_ptr<CurrentBattle> battle;
    std::unique_ptr<BattleView> view;
    int fieldObjects = 0;
    // Heap bytes the view took when it opened, and the cache of every sprite of the library.
    double openedBytes = 0, cacheBytes = 0;

    explicit ArmyBattle(uint8_t bytes) : depthBytes(bytes), arena(uint32_t(BattleViewWidth * BattleViewHeight) * bytes) {
        char pattern[] = "/tmp/mrk_bench_armies_XXXXXX";
        if (!mkdtemp(pattern)) abort();
        dir = pattern;
        std::filesystem::create_directories(dir + "/art");
        std::filesystem::create_directories(dir + "/dbdata");
        std::error_code failed;
        std::filesystem::copy_file(std::string(MRK_DATA_DIR) + "/art/battle.SPR", dir + "/art/battle.SPR", failed);
        if (failed) {
            fprintf(stderr, "bench_battle_view: no %s/art/battle.SPR (build the data tree)\n", MRK_DATA_DIR);
            abort();
        }
        std::filesystem::current_path(dir);
        if (FILE* f = fopen("dbdata/language.ENG", "wb")) {
            fputc(0, f);
            fputc(0, f);
            fclose(f);
        }
        setDataFileRetryHook([](const char*, const char*) { return 1; });
        if (!kit::saveSpriteLibrary("art/texture.SPR", kit::art::drawTerrainTextures())) abort();
        options.players = 2;
        options.seedGenerators(1864);
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<CurrentBattle>(nullptr);
        BattleGame& b = **battle;
        b.clock.timeOfDay = 14 * 360000;
        b.date.month = 6;
        // About 130 field objects: farms and a town around open ground.
        const uint8_t codes[9] = {0, 0, 0, 0, 0, 0, 2, 2, 2};
        Random random;
        random.seed(1864);
        b.terrain->generate(codes, random, *b.fieldObjects);
        for (SceneryIterator it(*b.fieldObjects); it.next();) ++fieldObjects;
        kit::battle::placeFacingCorps(b);
        const size_t before = mallinfo2().uordblks;
        battleDepthBytes = depthBytes;
        b.openView(arena);
        battleDepthBytes = 2;
        view = std::make_unique<BattleView>(b, *screen.image, Point(0, 0));
        const size_t opened = mallinfo2().uordblks;
        for (int n = 0; n < b.sprites->count(); ++n) b.sprites->get(n)->release();
        const size_t cached = mallinfo2().uordblks;
        openedBytes = double(opened) - double(before);
        cacheBytes = double(cached) - double(opened);
    }
    ~ArmyBattle() {
        view.reset();
        battle.reset();
        gameOptions = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    BattleGame& game() { return **battle; }
    void look(int zoom, uint16_t yaw) {
        game().scene->camera.setZoomAt(zoom, 0, 0);
        game().scene->camera.yaw = yaw;
    }
    // The firing lines fire again, so every frame has its smoke.
    void volley() {
        for (Formation* f : regiments)
            if (RegimentUnit* r = regimentUnitOf(f); r && r->engagement == EngagementFiring) r->fired = 1;
    }
    // Each firing line fires again as its smoke ends: frame by frame its smoke runs through
    // every stage, a gun's as a volley's.
    void volleyWhenClear() {
        for (Formation* f : regiments)
            if (RegimentUnit* r = regimentUnitOf(f); r && r->engagement == EngagementFiring && r->smokeFrame == 0) r->fired = 1;
    }
    std::vector<Formation*> regiments;
};

// One battle at a time (the options and the current battle are the program's): the one with the
// depth buffer asked for.
ArmyBattle& armies(uint8_t depthBytes = 2) {
    static std::unique_ptr<ArmyBattle> held;
    if (!held || held->depthBytes != depthBytes) {
        held.reset();
        held = std::make_unique<ArmyBattle>(depthBytes);
    }
    ArmyBattle& a = *held;
    if (a.regiments.empty()) {
        std::vector<Formation*> todo;
        for (SideRoot* r = a.game().sides->first; r; r = static_cast<SideRoot*>(r->nextSibling)) todo.push_back(r);
        while (!todo.empty()) {
            Formation* f = todo.back();
            todo.pop_back();
            if (f->level == LevelRegiment) a.regiments.push_back(f);
            for (Formation* c = f->firstChild; c; c = c->nextSibling) todo.push_back(c);
        }
    }
    return a;
}

// A whole frame as a camera change brings it: the rebuild (terrain, light, decoration, the
// draw list refilled), then the frame with every unit in the window.
void battleFrameWithRebuild(benchmark::State& state, uint8_t depthBytes) {
    ArmyBattle& a = armies(depthBytes);
    a.look(int(state.range(0)), 0);
    for (auto _ : state) {
        a.volley();
        rebuildView(a.game());
        a.view->draw();
        benchmark::DoNotOptimize(a.screen.image->pixels);
    }
    state.counters["entries"] = a.game().scene->drawList.size();
    state.counters["units_drawn"] = double(a.game().pickList.size());
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_BattleFrameWithRebuild(benchmark::State& state) { battleFrameWithRebuild(state, 2); }
BENCHMARK(BM_BattleFrameWithRebuild)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The frame of every pass: the background copied, the units and markers into the draw list,
// the list painted, the front face. Before each, the firing lines fire as `fire` has them.
void battleFrame(benchmark::State& state, uint8_t depthBytes, void (ArmyBattle::*fire)() = &ArmyBattle::volley) {
    ArmyBattle& a = armies(depthBytes);
    a.look(int(state.range(0)), 0);
    rebuildView(a.game());
    for (auto _ : state) {
        (a.*fire)();
        a.view->draw();
        benchmark::DoNotOptimize(a.screen.image->pixels);
    }
    state.counters["entries"] = a.game().scene->drawList.size();
    state.counters["buckets"] = a.game().scene->drawList.bucketCount();
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_BattleFrame(benchmark::State& state) { battleFrame(state, 2); }
BENCHMARK(BM_BattleFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The same frame at the zoom steps that show smoke, each firing line's smoke in all its frames
// in turn (BM_BattleFrame draws only a volley's first).
void BM_BattleSmokeFrame(benchmark::State& state) { battleFrame(state, 2, &ArmyBattle::volleyWhenClear); }
BENCHMARK(BM_BattleSmokeFrame)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Not a time: the view's own heap (the background, textures, renderer scratch, draw list pool
// and buckets, decoration and shown objects, the units' entries and the pick list) after a
// tour of every zoom and quarter with a frame at each, and the sprite cache holding every
// sprite of "art\\battle". The depth buffer lives in the work arena and is not counted.
void BM_BattleViewMemory(benchmark::State& state) {
    ArmyBattle& a = armies();
    size_t most = 0;
    const size_t before = mallinfo2().uordblks;
    for (auto _ : state)
        for (int zoom = 0; zoom < 5; ++zoom)
            for (uint16_t yaw : {0x0000, 0x4000, 0x8000, 0xC000}) {
                a.look(zoom, yaw);
                a.volley();
                rebuildView(a.game());
                a.view->draw();
                most = std::max(most, mallinfo2().uordblks);
            }
    state.counters["view_bytes"] = a.openedBytes + double(most) - double(before);
    state.counters["sprite_cache_bytes"] = a.cacheBytes;
    state.counters["terrain_bytes"] = double(a.game().terrain->gridBytes());
    state.counters["field_objects"] = a.fieldObjects;
    state.counters["arena_bytes"] = double(a.arena.capacity());
}
BENCHMARK(BM_BattleViewMemory)->Iterations(1);

// A historical battle of the data tree as its scenario entry opens it: the file read, the view
// opened at its opening look (the whole field from the farthest zoom, looking north), both
// armies where the file puts them; the sprites and textures are the data tree's.
const char* const historicalFields[] = {"ANTIETAM", "BULLRUN", "CHANCLOR", "CHICKAMA",
                                        "FRANKLIN", "FREDBURG", "GETTYSBG", "SHILOH"};

struct HistoricalBattle {
    ScratchDataDir scratch;  // entered while the battle lives, removed after it
    GameOptions options;
    Arena arena{uint32_t(BattleViewWidth * BattleViewHeight) * 2};
    OwnedViewport screen{Point(BattleViewWidth, BattleViewHeight)};
    std::unique_ptr<CurrentBattle> battle;
    std::unique_ptr<BattleView> view;
    bool ready = false;

    explicit HistoricalBattle(const char* name) {
        for (const char* sub : {"art", "gamedata"}) std::filesystem::create_directories(sub);
        const std::string file = std::string("gamedata/") + name + ".BTL";
        std::error_code failed;
        for (const std::string& f : {std::string("art/battle.SPR"), std::string("art/texture.SPR"), file})
            std::filesystem::copy_file(std::string(MRK_DATA_DIR) + "/" + f, f, failed);
        if (failed) return;
        options.players = 2;
        options.seedGenerators(1864);
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<CurrentBattle>(nullptr);
        readBattleScenario(file.c_str(), **battle);
        (*battle)->openView(arena);
        view = std::make_unique<BattleView>(**battle, *screen.image, Point(0, 0));
        ready = true;
    }
    ~HistoricalBattle() {
        view.reset();
        battle.reset();
        gameOptions = nullptr;
    }
    BattleGame& game() { return **battle; }
};

// A historical field's frame, with the rebuild a camera change brings or without.
void historicalFrame(benchmark::State& state, bool withRebuild) {
    const char* name = historicalFields[state.range(0)];
    HistoricalBattle h(name);
    if (!h.ready) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    rebuildView(h.game());
    for (auto _ : state) {
        if (withRebuild) rebuildView(h.game());
        h.view->draw();
        benchmark::DoNotOptimize(h.screen.image->pixels);
    }
    state.SetLabel(name);
    state.counters["entries"] = h.game().scene->drawList.size();
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_HistoricalFrameWithRebuild(benchmark::State& state) { historicalFrame(state, true); }
BENCHMARK(BM_HistoricalFrameWithRebuild)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_HistoricalFrame(benchmark::State& state) { historicalFrame(state, false); }
BENCHMARK(BM_HistoricalFrame)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The battle's frames in the low-memory build: the one-byte depth buffer in its arena of
// 151632 bytes. Last, so that the battle is made again only once.
void BM_BattleFrameWithRebuildLowMemory(benchmark::State& state) { battleFrameWithRebuild(state, 1); }
BENCHMARK(BM_BattleFrameWithRebuildLowMemory)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_BattleFrameLowMemory(benchmark::State& state) { battleFrame(state, 1); }
BENCHMARK(BM_BattleFrameLowMemory)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
