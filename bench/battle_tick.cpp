// The battle's unit update: one complete cycle (every unit a game second on) of two sides
// marching into each other along a front on a generated field, at 250 to 4,000 units, and how
// the cycle's cost grows with the units (the exponent of a fit over the doublings); and a
// battle of 800 units from 07:00 to nightfall at ten game seconds a step.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/game/battle_loop.h"
#include "shell/link/link_receiver.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"
#include "tests/campaign/army/army_fixture.h"

#include "scratch_data_dir.h"

using namespace battle_test;

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// How a side stands: every brigade in one line along the whole front (the more units, the
// closer they stand, so the pairs within reach grow as the square of the units), or in lines
// of at most 40 brigades, 40,000 units apart, a line more behind for every 40 (as a battle
// grows its lines deepen; the units within reach of each stay about as many).
enum class Deployment { OneLine, Lines };

// Two sides facing each other across the middle of a generated field, brigades of five
// regiments in a line along each side's front, four to a division, every army charging.
class Front {
public:
    explicit Front(int units, Deployment deployment = Deployment::OneLine) {
        options.players = 2;
        options.seedGenerators(1861);
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        // A side of b brigades has 2 + ceil(b / 4) + 6 b units.
        const int perSide = units / 2;
        int brigades = 1;
        while (2 + (brigades + 4) / 4 + 6 * (brigades + 1) <= perSide) ++brigades;
        const int perLine = deployment == Deployment::OneLine ? brigades : 40;
        for (uint8_t side = 1; side <= 2; ++side) {
            const int32_t front = side == 1 ? -12000 : 12000;
            Command c = addCommand(*battle->sides, side, {front, 0});
            Formation* division = c.division;
            for (int b = 0; b < brigades; ++b) {
                const int32_t x = front + (side == 1 ? -40000 : 40000) * (b / perLine);
                if (b > 0 && b % 4 == 0) division = addDivision(*battle->sides, c.corps, {x, 0});
                const int32_t y = -440000 + int32_t(int64_t(880000) * (b % perLine) / perLine);
                Formation* brigade = addBrigade(*battle->sides, division, {x, y},
                                                {infantry(500), infantry(450, 2), cavalry(280, 2), artillery(110, b % 3),
                                                 infantry(400, 1)});
                if (side == 2) brigade->heading = int16_t(0x8000);
            }
            c.army->createBattleUnits();
        }
        for (Formation* f : army_test::everyFormation(*battle->sides))
            if (f->level == LevelBrigade && f->battleUnit) static_cast<BrigadeUnit*>(f->battleUnit.get())->placeRegiments();
        for (uint8_t side = 1; side <= 2; ++side) {
            Formation* army = pathOf(*battle->sides, side, {1});
            unitOf(army)->setOrder(BattleOrder(OrderAttack, {side == 1 ? 40000 : -40000, 0}));
        }
        loop = std::make_unique<BattleLoop>(*battle, receiver);
        for (Formation* f : army_test::everyFormation(*battle->sides))
            if (f->battleUnit) ++count;
    }
    ~Front() {
        loop.reset();
        currentBattle = nullptr;
        battle.reset();
        gameOptions = nullptr;
    }

    // Every unit brought to a clock that many hundredths later.
    void cycle(uint32_t step) {
        battle->clock.advance(step);
        loop->updateUnits(false, gameTickNow() + 0x7FFFFFFF);
    }

    GameOptions options;
    LinkReceiver receiver{"Battle"};
    std::unique_ptr<BattleGame> battle;
    std::unique_ptr<BattleLoop> loop;
    int count = 0;
};

// Each iteration times one cycle (in processor time) of a front that has marched a minute into contact; the
// fronts are made afresh every 20 cycles.
void BM_UpdateCycle(benchmark::State& state) {
    std::unique_ptr<Front> front;
    int cycles = 0;
    double seconds = 0, unitCycles = 0;
    for (auto _ : state) {
        if (!front || cycles % 20 == 0) {
            front.reset();
            front = std::make_unique<Front>(int(state.range(0)), Deployment(state.range(1)));
            for (int i = 0; i < 60; ++i) front->cycle(100);
        }
        // The thread's own processor time: other work on a shared machine does not count.
        const double start = threadSeconds();
        front->cycle(100);
        const double took = threadSeconds() - start;
        state.SetIterationTime(took);
        seconds += took;
        unitCycles += front->count;
        ++cycles;
    }
    state.counters["units"] = double(front->count);
    state.counters["us_per_unit"] = seconds * 1e6 / unitCycles;
}
// Second argument: 0 one line, 1 lines in depth.
BENCHMARK(BM_UpdateCycle)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The growth: at each size the median of 20 cycles after the minute's march, side by side in
// one run, for both deployments; the exponent is the slope of the least-squares line through
// log(ms) against log(units) (1 grows in step with the units, 2 with their square).
void BM_UpdateCycleGrowth(benchmark::State& state) {
    const int sizes[] = {250, 500, 1000, 2000, 4000};
    for (auto _ : state) {
        for (Deployment deployment : {Deployment::Lines, Deployment::OneLine}) {
            const std::string name = deployment == Deployment::Lines ? "lines_" : "one_line_";
            std::vector<double> logUnits, logMs;
            for (int size : sizes) {
                Front front(size, deployment);
                for (int i = 0; i < 60; ++i) front.cycle(100);
                std::vector<double> took;
                for (int i = 0; i < 20; ++i) {
                    const double start = threadSeconds();
                    front.cycle(100);
                    took.push_back((threadSeconds() - start) * 1e3);
                }
                std::nth_element(took.begin(), took.begin() + 10, took.end());
                state.counters[name + "ms_" + std::to_string(size)] = took[10];
                logUnits.push_back(std::log(double(front.count)));
                logMs.push_back(std::log(took[10]));
            }
            const double n = double(logUnits.size());
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (size_t i = 0; i < logUnits.size(); ++i) {
                sx += logUnits[i];
                sy += logMs[i];
                sxx += logUnits[i] * logUnits[i];
                sxy += logUnits[i] * logMs[i];
            }
            state.counters[name + "exponent"] = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        }
    }
}
BENCHMARK(BM_UpdateCycleGrowth)->Iterations(1)->Unit(benchmark::kSecond);

// The update as a running battle in the window makes it: a historical battle of the data tree
// from its opening, every unit one game tick on at each cycle at the clock's usual speed (a
// tick is 1/80 s, 3 game seconds to the real one: about 4 hundredths), both sides' armies
// marching on each other's centre. Each iteration is one cycle, in the thread's own time, after
// ten game minutes.
const char* const tickFields[] = {"GETTYSBG", "SHILOH", "CHICKAMA"};

void BM_HistoricalCycle(benchmark::State& state) {
    const std::string path = std::string(MRK_DATA_DIR) + "/gamedata/" + tickFields[state.range(0)] + ".BTL";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    // The reader looks its data files up by the language file of the game directory.
    ScratchDataDir scratch;
    GameOptions options;
    options.players = 2;
    options.seedGenerators(1863);
    gameOptions = &options;
    installBattleServices();
    {
        CurrentBattle battle(nullptr);
        readBattleScenario(path.c_str(), *battle);
        for (uint8_t side = 1; side <= 2; ++side)
            if (SideRoot* root = battle->sides->find(side))
                for (Formation* army = root->firstChild; army; army = army->nextSibling)
                    if (FormationUnit* u = unitOf(army)) u->setOrder(BattleOrder(OrderAdvance, {0, 0}));
        LinkReceiver receiver{"Battle"};
        BattleLoop loop(*battle, receiver);
        int units = 0;
        for (Formation* f : army_test::everyFormation(*battle->sides)) units += f->battleUnit != nullptr;
        auto cycle = [&] {
            battle->clock.advance(4);
            loop.updateUnits(false, gameTickNow() + 0x7FFFFFFF);
        };
        for (int i = 0; i < 15000 && !loop.closing(); ++i) cycle();
        double seconds = 0;
        int64_t cycles = 0;
        for (auto _ : state) {
            const double start = threadSeconds();
            cycle();
            const double took = threadSeconds() - start;
            state.SetIterationTime(took);
            seconds += took;
            ++cycles;
        }
        state.SetLabel(tickFields[state.range(0)]);
        state.counters["units"] = units;
        state.counters["us_per_cycle"] = seconds * 1e6 / double(std::max<int64_t>(cycles, 1));
    }
    orderOfBattleServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_HistoricalCycle)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From 07:00 until the battle ends: at nightfall, or when a side has gone.
void BM_BattleToItsEnd(benchmark::State& state) {
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto front = std::make_unique<Front>(int(state.range(0)));
        state.ResumeTiming();
        while (!front->loop->closing() && front->battle->clock.timeOfDay < Nightfall) {
            front->cycle(1000);
            ++steps;
        }
        state.PauseTiming();
        front.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_BattleToItsEnd)->Arg(800)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
