// The battle screen's own work in a pass, without the frame of the 3-D view: the pass's event
// over the view with a pick list of 500 records, the dirty panels redrawn (the clock every
// pass, the camera panel and the bars as after a turn) and the status line; and a one-player
// pass of the loop core on 2,000 units, which must end within its tenth of a second of game
// ticks. Processor time of the thread, so other work on a shared machine does not count.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_screen.h"
#include "battle/screens/battle_view.h"
#include "battle/units/formation_unit.h"
#include "battle/units/unit_display.h"
#include "scratch_data_dir.h"
#include "framework/core/error.h"
#include "framework/core/memory.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/dialog.h"
#include "framework/media/sprite_library.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"
#include "tests/support/bare_screen_data.h"

using namespace battle_test;

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Brigades of five regiments, four to a division, on both sides of the field's middle: about
// the number of units asked for.
void buildSides(SideList& sides, int units) {
    const int perSide = units / 2;
    int brigades = 1;
    while (2 + (brigades + 4) / 4 + 6 * (brigades + 1) <= perSide) ++brigades;
    for (uint8_t side = 1; side <= 2; ++side) {
        const int32_t x = side == 1 ? -12000 : 12000;
        Command c = addCommand(sides, side, {x, 0});
        Formation* division = c.division;
        for (int b = 0; b < brigades; ++b) {
            if (b > 0 && b % 4 == 0) division = addDivision(sides, c.corps, {x, 0});
            const int32_t y = -440000 + int32_t(int64_t(880000) * b / brigades);
            Formation* brigade = addBrigade(sides, division, {x, y},
                                            {infantry(500), infantry(450, 2), cavalry(280, 2), artillery(110, b % 3),
                                             infantry(400, 1)});
            if (side == 2) brigade->heading = int16_t(0x8000);
        }
    }
    makeUnits(sides);
    // Every army charges the other side, so the units march into contact and fight.
    for (uint8_t side = 1; side <= 2; ++side)
        unitOf(pathOf(sides, side, {1}))->setOrder(BattleOrder(OrderAttack, {side == 1 ? 40000 : -40000, 0}));
}

// The graphics headless on the bare data, a one-player battle of that many units on the screen.
struct ScreenBench {
    explicit ScreenBench(int units) {
        try {
            build(units);
        } catch (const Error& e) {
            fprintf(stderr, "bench_battle_screen: %s\n", e.message() ? e.message() : "error");
            abort();
        }
    }
    void build(int units) {
        platform::resetHeadless();
        writeBareScreenData();
        graphicsSystem.start();
        options.players = 1;
        options.seedGenerators(1861);
        options.gameSprites = new SpriteLibrary("art\\game");
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        levelGround(*battle->terrain);
        buildSides(*battle->sides, units);
        battle->openView(arena);
        screen = std::make_unique<BattleScreen>(*battle);
        rebuildView(*battle);
        screen->loop().start();
    }
    ~ScreenBench() {
        screen.reset();
        currentBattle = nullptr;
        battle.reset();
        orderOfBattleServices = {};
        battleGroundServices = {};
        gameOptions = nullptr;
        graphicsSystem.shutDown();
    }

    ScratchDataDir dir;
    GameOptions options;
    Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
    std::unique_ptr<BattleGame> battle;
    std::unique_ptr<BattleScreen> screen;
};

void BM_ScreenWorkOfAPass(benchmark::State& state) {
    ScreenBench bench(200);
    BattleGame& battle = *bench.battle;
    BattleScreen& screen = *bench.screen;
    // 500 records of the last frame, spread over the view.
    std::vector<Formation*> formations;
    for (Formation* f : army_test::everyFormation(*battle.sides))
        if (f->battleUnit) formations.push_back(f);
    battle.pickList.clear();
    for (int i = 0; i < 500; ++i)
        battle.pickList.push_back({formations[size_t(i) % formations.size()], int16_t(BattleViewX + (i * 37) % BattleViewWidth),
                                   int16_t(BattleViewY + (i * 53) % BattleViewHeight)});
    // The first pass draws the whole screen, the view's frame too: not counted.
    screen.refresh();
    int pass = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        screen.statusSet = 0;
        battle.clockWidget->markForRedraw();
        // Every eighth pass as after a turn of the view: the camera panel and the bars too.
        if (pass % 8 == 0) {
            battle.cameraPanel->markForRedraw();
            battle.viewPanel->markBars();
        }
        screen.refresh();
        InputEvent event;
        event.inside = 0;
        event.buttons = 0;
        event.x = int16_t(BattleViewX + (pass * 7) % BattleViewWidth);
        event.y = int16_t(BattleViewY + (pass * 5) % BattleViewHeight);
        event.key = 0;
        screen.handleEvent(&event, &screen);
        if (!screen.statusSet) screen.setStatusText(nullptr);
        screen.setStatusText(pass % 2 ? "Battle clock" : nullptr);
        const double took = threadSeconds() - start;
        state.SetIterationTime(took);
        seconds += took;
        ++pass;
    }
    state.counters["ms_per_pass"] = seconds * 1e3 / double(pass);
}
BENCHMARK(BM_ScreenWorkOfAPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One poll of the screen with one player on 2,000 units: the clock step and the unit update,
// which on a local link may run past its hundred units until a tenth of a second of game
// ticks has passed. Headless, the game tick stands still inside a pass, so the update always
// runs its whole cycle: the figure is what a complete cycle costs, against that tenth.
void BM_OnePlayerPassOf2000Units(benchmark::State& state) {
    ScreenBench bench(2000);
    BattleGame& battle = *bench.battle;
    BattleScreen& screen = *bench.screen;
    double seconds = 0, worst = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        // A game second between passes, so every unit has somewhere to go.
        platform::advanceVirtualTime(1000000 / 15);
        const double start = threadSeconds();
        screen.poll();
        const double took = threadSeconds() - start;
        state.SetIterationTime(took);
        seconds += took;
        worst = std::max(worst, took);
        ++passes;
        if (screen.closing()) state.SkipWithError("the battle ended");
    }
    int units = 0;
    for (Formation* f : army_test::everyFormation(*battle.sides))
        if (f->battleUnit) ++units;
    state.counters["units"] = units;
    state.counters["ms_per_pass"] = seconds * 1e3 / double(passes);
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_OnePlayerPassOf2000Units)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
