// A battle of the campaign in the April 1861 theatre (the built data tree), headless: its set-up
// from the players' choice to fight to the battle ready to play (the world into the work file
// and freed, the field generated from the campaign terrain, the units deployed), and its return
// from the outcome to the campaign world read back (the outcome and its victory points, the
// battle gone, the work file read, the commanders' ratings raised). Goals: under 300 ms and
// under 200 ms. The same battle as the game fights it, on the screens of the whole data tree
// (headless): from the players' answer to the battle screen's first frame (the view opened,
// the computer's opening plan, the field drawn), goal 0.5 s; from the key that leaves the end
// screen to the movement screen's first frame, goal 0.3 s. The times are the thread's CPU
// time; wall_ms is the wall clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "battle/entries/battle_entries.h"
#include "battle/entries/campaign_battle.h"
#include "battle/screens/end_battle_screen.h"
#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_screen.h"
#include "campaign/game/campaign_game.h"
#include "campaign/screens/movement_screen.h"
#include "framework/core/idle_task.h"
#include "framework/core/memory.h"
#include "framework/display/graphics_system.h"
#include "framework/media/sprite_library.h"
#include "platform/machine.h"
#include "shell/program/game_main.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "framework/files/language.h"
#include "scratch_data_dir.h"
#include "shell/options/game_options.h"
#include "tests/campaign/screens/theatre_orders.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Span {
    double cpu = 0, wall = 0;
    void begin() {
        cpu = threadSeconds();
        wall = wallSeconds();
    }
    void end() {
        cpu = threadSeconds() - cpu;
        wall = wallSeconds() - wall;
    }
};

// The Union's forces nearest Washington against the Confederacy's nearest Manassas Junction, at
// five in the afternoon, halfway between.
std::unique_ptr<Encounter> theatreEncounter(CampaignGame& game) {
    CampaignWorld& w = *game.world;
    const Facility* washington = theatre_orders::placeNamed(w, "Washington");
    const Facility* manassas = theatre_orders::placeNamed(w, "Manassas Junction");
    Formation* north = theatre_orders::nearestBrigade(w, 1, washington->position, {});
    Formation* south = theatre_orders::nearestBrigade(w, 2, manassas->position, {});
    const GameTime when(game.clock.day, 17 * CentisecondsPerHour);
    auto e = std::make_unique<Encounter>(
        MapPoint{(north->position.x + south->position.x) / 2, (north->position.y + south->position.y) / 2}, when,
        EncounterBattle);
    e->appendParticipant(north->independentAncestor(), when);
    e->appendParticipant(south->independentAncestor(), when);
    return e;
}

// One campaign battle whose loop ends at once at nightfall: the spans before and after it.
void fightOnce(Span& setUp, Span& back, int& units) {
    gameOptions->seedGenerators(1861);
    auto game = std::make_unique<CampaignGame>();
    currentCampaign = game.get();
    game->createNewWorld();
    std::unique_ptr<Encounter> encounter = theatreEncounter(*game);
    setUp.begin();
    CampaignWorld* world = game->saveWorkFile(encounter.get());
    const BattleLoopRunner run = [&](BattleGame& battle, uint8_t) {
        setUp.end();
        units = 0;
        for (Formation* root = battle.sides->first; root; root = root->nextSibling)
            for (Formation* f = root->firstChild; f; f = nextFormationInTree(*battle.sides, f, LevelRegiment, LevelSide))
                units += f->battleUnit != nullptr;
        back.begin();
        return int32_t(1);
    };
    fightCampaignBattle(world, encounter.get(), run);
    game->restoreWorkFile();
    game->balance = CampaignGame::balanceOf(game->points);
    raiseBattleCommanderRatings(*game->world, *encounter);
    back.end();
    currentCampaign = nullptr;
}

class Theatre {
public:
    Theatre() {
        ok = theatre_data::copyTheatre(".");
        resetLanguageForTest();
        options.players = 2;
        gameOptions = &options;
        installBattleServices();
    }
    ~Theatre() {
        orderOfBattleServices = {};
        gameOptions = nullptr;
    }
    ScratchDataDir scratch;
    GameOptions options;
    bool ok = false;
};

void report(benchmark::State& state, double wall, int units) {
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000, benchmark::Counter::kAvgIterations);
    state.counters["units"] = double(units);
}

// Times one side of a fought battle, the set-up or the return, each from a whole fight.
void timeFight(benchmark::State& state, bool setUpSide) {
    Theatre theatre;
    if (!theatre.ok) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    double wall = 0;
    int units = 0;
    for (auto _ : state) {
        Span setUp, back;
        fightOnce(setUp, back, units);
        const Span& timed = setUpSide ? setUp : back;
        state.SetIterationTime(timed.cpu);
        wall += timed.wall;
    }
    report(state, wall, units);
}

void BM_CampaignBattleSetUp(benchmark::State& state) { timeFight(state, true); }
BENCHMARK(BM_CampaignBattleSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CampaignBattleReturn(benchmark::State& state) { timeFight(state, false); }
BENCHMARK(BM_CampaignBattleReturn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The game's own screens over the whole data tree, linked in from a scratch directory that
// takes the work file; one player, against the computer.
class TheatreOnScreens {
public:
    TheatreOnScreens() {
        namespace fs = std::filesystem;
        ok = fs::exists(fs::path(MRK_DATA_DIR) / "art" / "battle.SPR");
        if (!ok) return;
        for (const char* entry : {"art", "anim", "gamedata", "sounds"})
            if (fs::exists(fs::path(MRK_DATA_DIR) / entry))
                fs::create_directory_symlink(fs::path(MRK_DATA_DIR) / entry, entry);
        fs::copy_file(fs::path(MRK_DATA_DIR) / "dbdata" / "language.ENG", "dbdata/language.ENG",
                      fs::copy_options::overwrite_existing);
        resetLanguageForTest();
        platform::resetHeadless();
        graphicsSystem.start();
        options.players = 1;
        options.ownSide = 1;
        options.gameSprites = new SpriteLibrary("art\\game");
        gameOptions = &options;
        installBattleServices();
        workArena = new Arena(WorkArenaSize);
    }
    ~TheatreOnScreens() {
        if (!ok) return;
        delete workArena;
        workArena = nullptr;
        orderOfBattleServices = {};
        battleGroundServices = {};
        gameOptions = nullptr;
        graphicsSystem.shutDown();
        platform::resetHeadless();
    }
    ScratchDataDir scratch;
    GameOptions options;
    bool ok = false;
};

// The first pass of the battle screen that runs the idle tasks has drawn and shown its first
// frame: the time is taken there and the battle ended, as if the players had agreed.
class FirstFrame : public IdleTask {
public:
    bool run() override {
        if (!currentBattle || !currentBattle->screen) return false;
        at->end();
        *shown = true;
        currentBattle->screen->close(BattleResolveRest);
        return true;
    }
    Span* at = nullptr;
    bool* shown = nullptr;
};

// One campaign battle as the game fights it, from the answer to the movement screen again.
bool fightOnScreensOnce(Span& toFirstFrame, Span& back, int& units) {
    gameOptions->seedGenerators(1861);
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    CampaignGame& game = *currentCampaign;
    game.createNewWorld();
    std::unique_ptr<Encounter> encounter = theatreEncounter(game);
    auto screen = std::make_unique<MovementScreen>();
    screen->step();

    toFirstFrame.begin();
    screen.reset();
    CampaignWorld* world = game.saveWorkFile(encounter.get());
    bool shown = false;
    auto* watch = new FirstFrame;
    watch->at = &toFirstFrame;
    watch->shown = &shown;
    idleTaskList.add(watch);
    CampaignBattleSteps steps;
    steps.openView = [](BattleGame& battle) { battle.openView(*workArena); };
    steps.fight = [&](BattleGame& battle, Encounter* e) {
        BattleOutcome outcome;
        const int32_t result = fightBattle(battle, e, 0, runOnBattleScreen, nullptr, &outcome);
        units = 0;
        for (Formation* root = battle.sides->first; root; root = root->nextSibling)
            for (Formation* f = root->firstChild; f; f = nextFormationInTree(*battle.sides, f, LevelRegiment, LevelSide))
                units += f->battleUnit != nullptr;
        drawEndBattleScreen(outcome);
        back.begin();
        return result;
    };
    fightCampaignBattle(world, encounter.get(), steps);
    game.restoreWorkFile();
    game.balance = CampaignGame::balanceOf(game.points);
    raiseBattleCommanderRatings(*game.world, *encounter);
    screen = std::make_unique<MovementScreen>();
    screen->step();
    back.end();
    screen.reset();
    makeCurrentCampaign(nullptr);
    return shown;
}

void timeOnScreens(benchmark::State& state, bool toBattle) {
    TheatreOnScreens theatre;
    if (!theatre.ok) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    double wall = 0;
    int units = 0;
    for (auto _ : state) {
        Span first, back;
        if (!fightOnScreensOnce(first, back, units)) {
            state.SkipWithError("the battle screen showed no frame");
            return;
        }
        const Span& timed = toBattle ? first : back;
        state.SetIterationTime(timed.cpu);
        wall += timed.wall;
    }
    report(state, wall, units);
}

void BM_FightAnswerToFirstBattleFrame(benchmark::State& state) { timeOnScreens(state, true); }
BENCHMARK(BM_FightAnswerToFirstBattleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EndScreenKeyToMovementScreen(benchmark::State& state) { timeOnScreens(state, false); }
BENCHMARK(BM_EndScreenKeyToMovementScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
