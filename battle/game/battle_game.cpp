#include "battle/game/battle_game.h"

#include <cstdlib>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/units/command_unit.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/digest.h"
#include "campaign/world/encounter.h"
#include "framework/core/fixed_trig.h"
#include "framework/core/tick_timer.h"
#include "framework/display/screen.h"
#include "framework/graphics/viewport.h"
#include "framework/sound/music_jukebox.h"
#include "shell/options/game_options.h"
#include "battle/view/battle_sound.h"
#include "data/art/battle.h"
#include "framework/core/error.h"
#include "framework/media/sprite_library.h"
#include "framework/sound/effect_player.h"

BattleGame* currentBattle = nullptr;
uint8_t battleDepthBytes = 2;

uint32_t gameTickNow() { return tickTimer ? uint32_t(tickTimer->tick) : 0; }

PlannerCalls* BattleGame::plannerOf(uint8_t side) const {
    if ((side == 1 || side == 2) && drivenPlanners[side - 1]) return drivenPlanners[side - 1].get();
    if (aiPlanner && gameOptions && (side == 1 || side == 2) && side != gameOptions->ownSide) return aiPlanner.get();
    return nullptr;
}

uint32_t battleRoll(uint32_t n) {
    if (n == 0 || !gameOptions) return 0;
    return gameOptions->random1.next() % n;
}

namespace {

// The music gives way to a battle on a machine that started with little memory.
bool musicPausedByBattle() { return gameOptions && gameOptions->memory25 == 0 && gameOptions->jukebox; }

} // namespace

BattleGame::BattleGame(SideList* givenSides) {
    // The view's camera, light, textures and depth buffer come first when there is a view.
    if (musicPausedByBattle()) {
        gameOptions->jukebox->pause();
        pausedMusic_ = true;
    }
    if (givenSides) {
        sides = givenSides;
    } else {
        sides = new SideList;
        ownsSides = 1;
    }
    try {
        terrain = std::make_unique<Terrain>();
        if (::currentScreen && ::currentScreen->image)
            sidePanelView = std::make_unique<Viewport>(
                ::currentScreen->image->image, Box{SidePanelViewX, SidePanelViewY, SidePanelViewWidth, SidePanelViewHeight});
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

BattleGame::~BattleGame() {
    // The units leave the view while its draw list still stands.
    clearBattleView(viewList);
    pickList.clear();
    effects.reset();
    scene.reset();
    sprites.reset();
    aiPlanner.reset();
    drivenPlanners[0].reset();
    drivenPlanners[1].reset();
    sidePanelView.reset();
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
    selection = nullptr;
    if (pausedMusic_ && gameOptions && gameOptions->jukebox) gameOptions->jukebox->resume();
    candidates.clear();
}

void BattleGame::openView(Arena& workArena) {
    // The sky band keeps the library from its making, so the library comes first.
    sprites = std::make_unique<SpriteLibrary>("art\\battle");
    if (sprites->count() < battlesprite::LibrarySize) {
        const unsigned held = sprites->count();
        sprites.reset();
        throw Error::format("art\\battle.spr holds %u sprites; a battle needs %d", held, battlesprite::LibrarySize);
    }
    if (battleDepthBytes == 1)
        scene = std::make_unique<LowMemoryBattleScene>(*sprites, workArena, *fieldObjects, *decorationObjects, *effectObjects);
    else
        scene = std::make_unique<BattleScene>(*sprites, workArena, *fieldObjects, *decorationObjects, *effectObjects);
    effects = std::make_unique<EffectPlayer>(battleEffectNames);
}

UnitView BattleGame::unitView() {
    return {scene->camera, *terrain, *sprites, scene->drawList, viewList, pickList, selection};
}

CurrentBattle::CurrentBattle(SideList* sides) : battle_(std::make_unique<BattleGame>(sides)) { currentBattle = battle_.get(); }

CurrentBattle::~CurrentBattle() {
    battle_.reset();
    currentBattle = nullptr;
}

namespace {

constexpr int32_t DeployDistance = BattlefieldExtent / 4;

int64_t octagonal(MapPoint p) {
    const int64_t ax = std::llabs(int64_t(p.x)), ay = std::llabs(int64_t(p.y));
    return ax > ay ? ax + ay / 2 : ay + ax / 2;
}

// Armies, corps and divisions entered when they have a unit or an independent descendant; their
// brigades that have a unit. Commands are visited as they are entered, brigades as found.
template <class Visit>
void walkDeployed(Formation* f, Visit&& visit) {
    for (; f; f = f->nextSibling) {
        if (f->level == LevelBrigade) {
            if (f->battleUnit) visit(f);
        } else if (f->level < LevelBrigade && (f->battleUnit || (f->flags & FormationDescendantIndependent))) {
            visit(f);
            walkDeployed(f->firstChild, visit);
        }
    }
}

} // namespace

void BattleGame::deployCampaignUnits(SideList* deployed, Encounter* fought) {
    campaignSite = fought->point;
    sides = deployed;
    for (EncounterParticipant* p = fought->firstParticipant.get(); p; p = p->next.get())
        if (p->formation) p->formation->createBattleUnits();
    for (Formation* root = sides->first; root; root = root->nextSibling) {
        const FormationUnit* nearest = nullptr;
        int64_t best = 0;
        walkDeployed(root->firstChild, [&](Formation* f) {
            if (f->level != LevelBrigade) return;
            const FormationUnit* u = unitOf(f);
            const int64_t d = octagonal(u->position);
            if (!nearest || d < best) {
                nearest = u;
                best = d;
            }
        });
        int32_t shift = 0;
        uint16_t angle = 0;
        if (nearest && best > DeployDistance) {
            shift = int32_t(std::min<int64_t>(best - DeployDistance, INT32_MAX));
            angle = uint16_t(fixedAtan2(nearest->position.x, nearest->position.y));
        }
        const int32_t dx = shift ? fixedCos(shift, angle) : 0, dz = shift ? fixedSin(shift, angle) : 0;
        walkDeployed(root->firstChild, [&](Formation* f) {
            FormationUnit* u = unitOf(f);
            if (u && shift) {
                u->position.x -= dx;
                u->position.y -= dz;
                // A unit standing where it stood stands where it now is, or it would walk back.
                if (u->order.category() == 1) {
                    u->order.point.x -= dx;
                    u->order.point.y -= dz;
                }
            }
            if (f->level == LevelBrigade) static_cast<BrigadeUnit*>(u)->placeRegiments();
        });
    }
}

void BattleGame::playEffect(BattleEffect effect, MapPoint at) const {
    if (sounds) sounds->play(effect, at);
}

BattleGround battleGroundModifier(const BattleUnit& unit, int32_t& modifier) {
    const BattleGame* battle = currentBattle;
    if (!battle || !battle->terrain) return BattleGround::NoBattle;
    const MapPoint p = unit.position;
    const bool inside = p.x > -BattlefieldHalf && p.x < BattlefieldHalf && p.y > -BattlefieldHalf && p.y < BattlefieldHalf;
    if (!inside || (unit.flags & (UnitDestroyed | UnitRouted))) return BattleGround::OffField;
    const int32_t cx = Terrain::cellIndex(p.x >> 6), cz = Terrain::cellIndex(p.y >> 6);
    const uint8_t code = battle->terrain->tileAt(cx, cz);
    const int32_t height = battle->terrain->vertexHeight(cx, cz);
    modifier = (tile::cover(code) ? 5 : 0) + height / 10 - 10;
    return BattleGround::OnField;
}

namespace {

void digestUnits(Digest& d, const SideList& sides, const Formation* f) {
    for (; f; f = f->nextSibling) {
        if (const FormationUnit* u = unitOf(f)) {
            d.u32(encodeUnitRef(sides, f));
            u->digest(d);
        }
        digestUnits(d, sides, f->firstChild);
    }
}

} // namespace

uint64_t battleHash(const BattleGame& battle) {
    Digest d;
    d.u64(battle.sides ? sideListHash(*battle.sides) : 0);
    d.u32(battle.clock.day);
    d.u32(battle.clock.timeOfDay);
    if (battle.sides) {
        d.u32(encodeUnitRef(*battle.sides, battle.updateCursor));
        for (const Formation* r = battle.sides->first; r; r = r->nextSibling) digestUnits(d, *battle.sides, r->firstChild);
    }
    d.u32(uint32_t(battle.side1Absent) | uint32_t(battle.side2Absent) << 8);
    d.point(battle.campaignSite);
    if (battle.effectObjects) {
        SceneryIterator objects(*battle.effectObjects);
        while (const GridObject* o = objects.next()) {
            GridObject::Record record{};
            o->save(record);
            d.bytes(record.data(), record.size());
        }
    }
    if (gameOptions) d.bytes(gameOptions->random1.state(), 6);
    return d.value;
}
