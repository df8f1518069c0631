// The computer opponent's opening in the largest historical battle: measuring both sides,
// the posture, the deployment of both sides and the first orders. Goal: under 20 ms. The same
// for each side of every historical battle and for an encounter of six divisions a side. And a
// battle of two computer sides (two divisions a side) cycled from morning to nightfall: each
// event entry under 0.5 ms on average and 2 ms at most, the planners' share under 10 %.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/ai/battle_planner.h"
#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/game/battle_loop.h"
#include "shell/link/link_receiver.h"
#include "tests/battle/battle_builders.h"
#include "campaign/army/formation.h"
#include "campaign/army/army_services.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"
#include "tests/battle/scenarios/historical_starts.h"
#include "tools/scenario/historical_battle.h"

namespace {

const kit::battle::BattleSourcePaths paths{MRK_SOURCE_DIR "/data/battles", MRK_SOURCE_DIR "/data/campaign"};

std::string largestBattle() {
    std::string largest;
    uint32_t most = 0;
    for (const std::string& name : kit::battle::readBattleList(paths.battles)) {
        const auto made = kit::battle::makeHistoricalBattle(paths, name);
        const uint32_t men = kit::battle::menOfSide(*made, 1) + kit::battle::menOfSide(*made, 2);
        if (men > most) most = men, largest = name;
    }
    return largest;
}

void BM_OpeningPlanLargestBattle(benchmark::State& state) {
    const std::string name = largestBattle();
    GameOptions options;
    options.players = 1;
    options.ownSide = 1;
    gameOptions = &options;
    installBattleServices();
    for (auto _ : state) {
        state.PauseTiming();
        options.seedGenerators(1863);
        auto made = kit::battle::makeHistoricalBattle(paths, name);
        currentBattle = made->game.get();
        battle_test::takeHistoricalStarts(*made);
        BattlePlanner planner(*made->game);
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner.openingPlan(2, 0));
        state.PauseTiming();
        state.counters["commands"] = double(planner.commandCount());
        currentBattle = nullptr;
        made->game.reset();  // the units go before their formations
        state.ResumeTiming();
    }
    state.SetLabel(name);
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_OpeningPlanLargestBattle)->Unit(benchmark::kMillisecond)->Iterations(10);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the planners' entries cost, summed over both sides.
struct EntryCosts {
    double total = 0;
    double most = 0;
    long calls = 0;
};

// A side's planner with its entries timed.
class TimedPlanner : public PlannerCalls {
public:
    TimedPlanner(std::unique_ptr<BattlePlanner> planner, EntryCosts& costs) : planner_(std::move(planner)), costs_(costs) {}
    void reactToThreat(Formation& ordered, Formation& threatened) override {
        timed([&] { planner_->reactToThreat(ordered, threatened); });
    }
    void replanCommand(Formation& command, int32_t index, uint8_t nested) override {
        timed([&] { planner_->replanCommand(command, index, nested); });
    }
    void reactToFallBack(Formation& group) override {
        timed([&] { planner_->reactToFallBack(group); });
    }

private:
    template <class Call>
    void timed(Call&& call) {
        const double t0 = threadSeconds();
        call();
        const double t = threadSeconds() - t0;
        costs_.total += t;
        costs_.most = std::max(costs_.most, t);
        ++costs_.calls;
    }
    std::unique_ptr<BattlePlanner> planner_;
    EntryCosts& costs_;
};

void BM_PlannedBattle(benchmark::State& state) {
    GameOptions options;
    options.players = 2;
    gameOptions = &options;
    installBattleServices();
    EntryCosts costs;
    double whole = 0;
    for (auto _ : state) {
        options.seedGenerators(1865);
        auto battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        battle_test::buildDivisions(*battle->sides);
        const double t0 = threadSeconds();
        for (uint8_t side = 1; side <= 2; ++side) {
            auto planner = std::make_unique<BattlePlanner>(*battle);
            planner->openingPlan(side, 0);
            battle->drivenPlanners[side - 1] = std::make_unique<TimedPlanner>(std::move(planner), costs);
        }
        LinkReceiver receiver{"Battle"};
        BattleLoop loop(*battle, receiver);
        while (battle->clock.timeOfDay < Nightfall) {
            battle->clock.advance(2400);
            loop.updateUnits(false, gameTickNow() + 0x7FFFFFFF);
        }
        whole += threadSeconds() - t0;
        currentBattle = nullptr;
    }
    state.counters["entries"] = double(costs.calls);
    state.counters["entry_avg_ms"] = costs.calls ? 1000 * costs.total / double(costs.calls) : 0;
    state.counters["entry_max_ms"] = 1000 * costs.most;
    state.counters["planner_share_pct"] = whole > 0 ? 100 * costs.total / whole : 0;
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_PlannedBattle)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every historical battle, each side planning against the other as if fought from the campaign:
// the whole order of battle deployed, the commands counted.
void BM_OpeningPlanEveryBattle(benchmark::State& state) {
    const std::vector<std::string> names = kit::battle::readBattleList(paths.battles);
    const std::string& name = names[size_t(state.range(0))];
    const uint8_t side = uint8_t(state.range(1));
    GameOptions options;
    options.players = 1;
    options.ownSide = uint8_t(side ^ 3);
    gameOptions = &options;
    installBattleServices();
    for (auto _ : state) {
        state.PauseTiming();
        options.seedGenerators(1863);
        auto made = kit::battle::makeHistoricalBattle(paths, name);
        currentBattle = made->game.get();
        battle_test::takeHistoricalStarts(*made);
        auto planner = std::make_unique<BattlePlanner>(*made->game);
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner->openingPlan(side, 0));
        state.PauseTiming();
        state.counters["commands"] = double(planner->commandCount());
        planner.reset();  // the lent commands go back while their battle stands
        currentBattle = nullptr;
        made->game.reset();
        state.ResumeTiming();
    }
    state.SetLabel(name + " side " + std::to_string(side));
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_OpeningPlanEveryBattle)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// An encounter of six independent divisions a side, each of three brigades of five regiments,
// on generated ground: six commands a side to sort, place and order.
void BM_OpeningPlanSixDivisions(benchmark::State& state) {
    GameOptions options;
    options.players = 1;
    options.ownSide = 1;
    gameOptions = &options;
    installBattleServices();
    for (auto _ : state) {
        state.PauseTiming();
        options.seedGenerators(1864);
        auto battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        for (uint8_t s = 1; s <= 2; ++s) {
            const int32_t x = s == 1 ? -120000 : 120000;
            battle_test::Command c = battle_test::addCommand(*battle->sides, s, {x, 0});
            Formation* corps2 = army_test::addChild(c.army, {x, 0});
            for (int d = 0; d < 6; ++d) {
                const MapPoint at{x + (s == 1 ? -1 : 1) * 15000 * (d % 2), -250000 + 100000 * d};
                Formation* division = battle_test::addDivision(*battle->sides, d < 3 ? c.corps : corps2, at);
                for (int b = 0; b < 3; ++b)
                    battle_test::addBrigade(*battle->sides, division, {at.x, at.y + 20000 * b},
                                            {battle_test::infantry(500), battle_test::infantry(450, 2),
                                             battle_test::cavalry(280, 1), battle_test::artillery(110, b % 3),
                                             battle_test::infantry(400, 1)},
                                            uint8_t(60 + 30 * d));
                division->setIndependent(true);
                division->createBattleUnits();
            }
        }
        for (Formation* f : army_test::everyFormation(*battle->sides))
            if (f->level == LevelBrigade && f->battleUnit) static_cast<BrigadeUnit*>(f->battleUnit.get())->placeRegiments();
        auto planner = std::make_unique<BattlePlanner>(*battle);
        state.ResumeTiming();
        benchmark::DoNotOptimize(planner->openingPlan(2, 0));
        state.PauseTiming();
        state.counters["commands"] = double(planner->commandCount());
        planner.reset();
        currentBattle = nullptr;
        battle.reset();
        state.ResumeTiming();
    }
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
}
BENCHMARK(BM_OpeningPlanSixDivisions)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
