#include "battle/game/battle_game.h"

#include <cstdlib>

#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/combat/regiment_combat.h"
#include "battle/units/command_unit.h"
#include "battle/units/formation_unit.h"
#include "battle/units/unit_display.h"
#include "campaign/army/side_list.h"
#include "campaign/digest.h"
#include "campaign/world/encounter.h"
#include "framework/core/fixed_trig.h"
#include "framework/display/screen.h"
#include "framework/graphics/viewport.h"
#include "shell/options/game_options.h"

BattleGame* currentBattle = nullptr;

BattleGame::BattleGame(SideList* sides) : BattleState(sides, regimentCombat()) {
    if (::currentScreen && ::currentScreen->image)
        sidePanelView = std::make_unique<Viewport>(
            ::currentScreen->image->image, Box{SidePanelViewX, SidePanelViewY, SidePanelViewWidth, SidePanelViewHeight});
}

BattleGame::~BattleGame() {
    // The units leave the view while its draw list still stands.
    clearBattleView(viewList);
    sidePanelView.reset();
    selection = nullptr;
    candidates.clear();
}

std::unique_ptr<BattleUnit> makeBattleUnit(Formation& formation, BattleUnitKind kind) {
    BattleGame* battle = currentBattle;
    if (!battle) return nullptr;
    return makeBattleUnitIn(*battle, formation, kind);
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
