#include "tools/scenario/army_display.h"

#include <vector>

#include "battle/game/battle_game.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"

namespace kit::battle {

namespace {

// Headings: the way a side faces across the field.
constexpr uint16_t North = 0xC000, South = 0x4000;

struct Look {
    int32_t x, z;          // world units
    uint16_t heading;
    uint8_t shape = ShapeLine;
    bool moving = false;
    int8_t orderType = OrderHold;
    bool firing = false;
    bool mounted = false;  // cavalry mounted, artillery limbered
    uint8_t steps = 0;     // the march's animation
};

struct Placed {
    uint8_t arm, kind;
    uint16_t men;
    Look look;
};

SideRoot* rootOf(SideList& sides, uint8_t side) {
    if (SideRoot* r = sides.find(side)) return r;
    auto* root = new SideRoot;
    root->sideNumber = side;
    sides.append(root);
    return root;
}

Formation* command(SideList& sides, Formation* parent, uint8_t side, const char* general) {
    Formation* f = parent->createChild({}, nullptr);
    sides.assignGeneral(General::constructNamed(general, side), f);
    return f;
}

void stand(FormationUnit& u, int32_t x, int32_t z, uint16_t heading) {
    u.position = {x * 64, z * 64};
    u.heading = u.facing = heading;
    u.order.set(OrderHold, u.position);
}

void pose(RegimentUnit& r, const Look& look) {
    stand(r, look.x, look.z, look.heading);
    r.shape = r.wantedShape = look.shape;
    r.combat = uint8_t(r.combat & ~(CombatMoving | CombatMounted));
    if (look.moving) r.combat |= CombatMoving;
    if (look.mounted) r.combat |= CombatMounted;
    r.layoutFigures(true);
    r.order.type = OrderType(look.orderType);
    r.engagement = look.firing ? EngagementFiring : EngagementNone;
    r.fired = look.firing ? 1 : 0;
    r.reload = 64;
    r.moveSteps = look.steps;
}

// A brigade of the regiments as placed, its flag behind their middle, under the division.
Formation* brigade(SideList& sides, Formation* division, uint8_t side, const std::vector<Placed>& regiments) {
    Formation* b = command(sides, division, side, "Brigade");
    for (const Placed& p : regiments) {
        auto* r = static_cast<Regiment*>(b->createChild({}, "Regiment"));
        r->menPresent = p.men;
        r->type = regimentType(p.arm, p.kind);
        r->morale = 150;
    }
    return b;
}

// Units for the side's trees; then every regiment posed and every command behind the middle
// of what it commands, the farther back the higher it stands.
void makeAndPose(BattleGame& battle, const std::vector<std::pair<Formation*, std::vector<Placed>>>& brigades) {
    for (SideRoot* root = battle.sides->first; root; root = static_cast<SideRoot*>(root->nextSibling))
        for (Formation* a = root->firstChild; a; a = a->nextSibling) a->createBattleUnits();
    for (const auto& [b, placed] : brigades) {
        size_t i = 0;
        for (Formation* r = b->firstChild; r && i < placed.size(); r = r->nextSibling, ++i)
            if (RegimentUnit* u = regimentUnitOf(r)) pose(*u, placed[i].look);
    }
    // Commands from the brigades up: the middle of their children, 60 world units to the rear.
    for (int level = LevelBrigade; level >= LevelArmy; --level)
        for (SideRoot* root = battle.sides->first; root; root = static_cast<SideRoot*>(root->nextSibling)) {
            std::vector<Formation*> todo(1, root);
            while (!todo.empty()) {
                Formation* f = todo.back();
                todo.pop_back();
                for (Formation* c = f->firstChild; c; c = c->nextSibling) todo.push_back(c);
                if (f->level != level || !unitOf(f)) continue;
                int64_t x = 0, z = 0, n = 0;
                for (Formation* c = f->firstChild; c; c = c->nextSibling)
                    if (const FormationUnit* u = unitOf(c)) {
                        x += u->position.x >> 6;
                        z += u->position.y >> 6;
                        ++n;
                    }
                if (!n) continue;
                const uint16_t heading = f->side() == 1 ? North : South;
                const int32_t back = f->side() == 1 ? 60 : -60;
                stand(*unitOf(f), int32_t(x / n), int32_t(z / n) + back, heading);
            }
        }
}

} // namespace

Formation* placeDisplayArmies(BattleGame& battle) {
    SideList& sides = *battle.sides;
    std::vector<std::pair<Formation*, std::vector<Placed>>> brigades;
    Formation* selected = nullptr;
    for (uint8_t side = 1; side <= 2; ++side) {
        Formation* army = command(sides, rootOf(sides, side), side, side == 1 ? "Army of the North" : "Army of the South");
        Formation* corps = command(sides, army, side, "Corps");
        Formation* division = command(sides, corps, side, "Division");
        const uint16_t h = side == 1 ? North : South;
        std::vector<Placed> foot, horse, guns;
        if (side == 1) {
            foot = {{ArmInfantry, 0, 500, {-450, 150, h, ShapeLine, false, OrderHold, true}},
                    {ArmInfantry, 1, 450, {-200, 320, h, ShapeColumn, true, 1, false, false, 3}},
                    {ArmInfantry, 2, 400, {-420, 420, h, ShapeLine, true, 2, false, false, 1}}};
            horse = {{ArmCavalry, 0, 300, {50, 200, h, ShapeLine, false, OrderHold, false, true}},
                     {ArmCavalry, 1, 280, {230, 140, h, ShapeLine, true, 2, false, true, 4}}};
            guns = {{ArmArtillery, 0, 150, {450, 180, h, ShapeLine, false, OrderHold, true}},
                    {ArmArtillery, 1, 100, {600, 380, h, ShapeColumn, true, 1, false, true, 1}}};
        } else {
            foot = {{ArmInfantry, 0, 500, {-420, -150, h, ShapeLine, false, OrderHold, true}},
                    {ArmInfantry, 1, 450, {-150, -260, h, ShapeLine, false, OrderHold}},
                    {ArmInfantry, 0, 350, {-420, -380, h, ShapeColumn, true, 1, false, false, 2}}};
            horse = {{ArmCavalry, 2, 300, {150, -150, h, ShapeLine, false, OrderHold, true, false}},
                     {ArmCavalry, 0, 250, {260, -330, h, ShapeColumn, true, 1, false, true, 7}}};
            guns = {{ArmArtillery, 2, 200, {420, -200, h, ShapeLine, false, OrderHold, true}},
                    {ArmArtillery, 0, 100, {580, -380, h, ShapeColumn, true, 1, false, true}}};
        }
        for (auto* set : {&foot, &horse, &guns}) {
            Formation* b = brigade(sides, division, side, *set);
            brigades.push_back({b, *set});
            if (side == 1 && !selected) selected = b;
        }
    }
    makeAndPose(battle, brigades);
    return selected;
}

void placeFacingCorps(BattleGame& battle) {
    SideList& sides = *battle.sides;
    std::vector<std::pair<Formation*, std::vector<Placed>>> brigades;
    for (uint8_t side = 1; side <= 2; ++side) {
        const uint16_t h = side == 1 ? North : South;
        const int32_t z0 = side == 1 ? 120 : -120, back = side == 1 ? 1 : -1;
        Formation* army = command(sides, rootOf(sides, side), side, "Army");
        Formation* corps = command(sides, army, side, "Corps");
        int regiment = 0;
        for (int d = 0; d < 3; ++d) {
            Formation* division = command(sides, corps, side, "Division");
            for (int b = 0; b < 4; ++b) {
                std::vector<Placed> placed;
                const int column = d * 4 + b;  // 12 brigades along the front
                for (int r = 0; r < 3; ++r, ++regiment) {
                    const int32_t x = -1500 + column * 250 + r * 80;
                    const bool firing = regiment % 2 == 0;
                    const uint8_t arm = regiment % 9 == 8 ? ArmCavalry : ArmInfantry;
                    placed.push_back({arm, uint8_t(regiment % 3), 1000,
                                      {x, z0 + back * (r == 2 ? 60 : 0), h, ShapeLine, !firing, 1, firing, false, uint8_t(regiment)}});
                }
                if (b % 2 == 0)
                    placed.push_back({ArmArtillery, uint8_t(column % 3), 200,
                                      {-1500 + column * 250 + 120, z0 + back * 140, h, ShapeLine, false, OrderHold, true}});
                brigades.push_back({brigade(sides, division, side, placed), placed});
            }
        }
    }
    makeAndPose(battle, brigades);
}

} // namespace kit::battle
