/*
 * Builds and tears down the battle state and opens its view. The constructor pauses the music on a
 * low-memory machine, adopts or creates the side list, and makes the terrain and the three object
 * grids, undoing its own steps if one of them throws. openView later adds the sprite library, a
 * scene over those grids and the effect player. The destructor releases the parts before the
 * things they were made over.
 */
#include "battle/state/battle_state.h"

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/army/side_list.h"
#include "framework/core/tick_timer.h"
#include "framework/sound/music_jukebox.h"
#include "shell/options/game_options.h"
#include "battle/view/battle_sound.h"
#include "data/art/battle.h"
#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "framework/sound/effect_player.h"

uint8_t battleDepthBytes = 2;

uint32_t gameTickNow() { return tickTimer ? uint32_t(tickTimer->tick) : 0; }

PlannerCalls* BattleState::plannerOf(uint8_t side) const {
    // A driven planner wins over the computer's, and side numbers other than 1 and 2 get none.
    // With ownSide 1, side 2 gets aiPlanner and side 1 gets null.
    if ((side == 1 || side == 2) && drivenPlanners[side - 1]) return drivenPlanners[side - 1].get();
    if (aiPlanner && gameOptions && (side == 1 || side == 2) && side != gameOptions->ownSide) return aiPlanner.get();
    return nullptr;
}

uint32_t battleRoll(uint32_t n) {
    if (n == 0 || !gameOptions) return 0;
    // The result is next() modulo n, so an n of 1 always answers 0 but still draws from the
    // generator.
    return gameOptions->random1.next() % n;
}

namespace {

// The music gives way to a battle on a machine that started with little memory.
bool musicPausedByBattle() { return gameOptions && gameOptions->memory25 == 0 && gameOptions->jukebox; }

} // namespace

BattleState::BattleState(SideList* givenSides, const CombatCalls& combatRules) : combat(combatRules) {
    // The view's camera, light, textures and depth buffer come first when there is a view.
    if (musicPausedByBattle()) {
        gameOptions->jukebox->pause();
        pausedMusic_ = true;
    }
    if (givenSides) {
        sides = givenSides;
    } else {
        sides = new SideList;
        // ownsSides tells the destructor to delete the whole list rather than only its battle
        // units.
        ownsSides = 1;
    }
    // A constructor that throws runs no destructor, so the owned list and the paused music are
    // undone here; members already made are freed on their own.
    try {
        terrain = std::make_unique<Terrain>();
        // The first clock step measures from the moment the battle is made.
        lastClockTick = gameTickNow();
        fieldObjects = std::make_unique<SceneryGrid>();
        decorationObjects = std::make_unique<SceneryGrid>();
        effectObjects = std::make_unique<SceneryGrid>();
    } catch (...) {
        if (ownsSides) delete sides;
        if (pausedMusic_) gameOptions->jukebox->resume();
        throw;
    }
}

BattleState::~BattleState() {
    // The pick list holds formation pointers, so it is emptied before the sides can go.
    pickList.clear();
    effects.reset();
    // The scene goes before the sprite library and the grids it was made over.
    scene.reset();
    sprites.reset();
    aiPlanner.reset();
    drivenPlanners[0].reset();
    drivenPlanners[1].reset();
    terrain.reset();
    effectObjects.reset();
    decorationObjects.reset();
    fieldObjects.reset();
    if (ownsSides)
        delete sides;
    else if (sides)
        sides->deleteBattleUnits();
    sides = nullptr;
    updateCursor = nullptr;
    if (pausedMusic_ && gameOptions && gameOptions->jukebox) gameOptions->jukebox->resume();
}

void BattleState::openView(Arena& workArena) {
    // The sky band keeps the library from its making, so the library comes first.
    sprites = std::make_unique<SpriteLibrary>("art\\battle");
    if (sprites->count() < battlesprite::LibrarySize) {
        const unsigned held = sprites->count();
        // The library is dropped before the throw, so a failed open leaves no view member set.
        sprites.reset();
        throw Error::format("art\\battle.spr holds %u sprites; a battle needs %d", held, battlesprite::LibrarySize);
    }
    // A one-byte depth buffer takes the low-memory scene; any other value takes the full one.
    if (battleDepthBytes == 1)
        scene = std::make_unique<LowMemoryBattleScene>(*sprites, workArena, *fieldObjects, *decorationObjects, *effectObjects);
    else
        scene = std::make_unique<BattleScene>(*sprites, workArena, *fieldObjects, *decorationObjects, *effectObjects);
    effects = std::make_unique<EffectPlayer>(battleEffectNames);
}

void BattleState::playEffect(BattleEffect effect, MapPoint at) const {
    // With no sounds set, the effect is dropped.
    if (sounds) sounds->play(effect, at);
}
