#include "battle/game/battle_game.h"

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/digest.h"
#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"

BattleGame* currentBattle = nullptr;

uint32_t gameTickNow() { return tickTimer ? uint32_t(tickTimer->tick) : 0; }

uint32_t battleRoll(uint32_t n) {
    if (n == 0 || !gameOptions) return 0;
    return gameOptions->random1.next() % n;
}

BattleGame::BattleGame(SideList* givenSides) {
    if (givenSides) {
        sides = givenSides;
    } else {
        sides = new SideList;
        ownsSides = 1;
    }
    try {
        terrain = std::make_unique<Terrain>();
        lastClockTick = gameTickNow();
        fieldObjects = std::make_unique<SceneryGrid>();
        decorationObjects = std::make_unique<SceneryGrid>();
        effectObjects = std::make_unique<SceneryGrid>();
    } catch (...) {
        if (ownsSides) delete sides;
        throw;
    }
}

BattleGame::~BattleGame() {
    aiPlanner.reset();
    terrain.reset();
    effectObjects.reset();
    decorationObjects.reset();
    fieldObjects.reset();
    if (ownsSides)
        delete sides;
    else if (sides)
        sides->deleteBattleUnits();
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
