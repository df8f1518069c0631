// Small orders of battle built in code for the battle's tests and fuzz targets: sides with
// their commands, brigades of given regiments, the battle's units made and placed as a battle
// of the campaign places them, level ground, and a planner that writes down what it is asked.
#pragma once
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/side_list.h"
#include "tests/battle/ground/ground_fixture.h"
#include "tests/campaign/army/army_fixture.h"

namespace battle_test {


struct RegimentSpec {
    uint8_t arm = ArmInfantry;
    uint8_t kind = 0;
    uint16_t men = 500;
};

inline RegimentSpec infantry(uint16_t men = 500, uint8_t kind = 0) { return {ArmInfantry, kind, men}; }
inline RegimentSpec cavalry(uint16_t men = 300, uint8_t kind = 0) { return {ArmCavalry, kind, men}; }
inline RegimentSpec artillery(uint16_t men = 100, uint8_t kind = 0) { return {ArmArtillery, kind, men}; }

// One side's line of command from its root to a division.
struct Command {
    SideRoot* root = nullptr;
    Formation* army = nullptr;
    Formation* corps = nullptr;
    Formation* division = nullptr;
};

inline Command addCommand(SideList& sides, uint8_t side, MapPoint at) {
    Command c;
    c.root = sides.find(side);
    if (!c.root) c.root = army_test::addSide(sides, side);
    c.army = army_test::addChild(c.root, at);
    army_test::giveGeneral(sides, c.army, side == 1 ? "North Army" : "South Army", side);
    c.corps = army_test::addChild(c.army, at);
    c.division = army_test::addChild(c.corps, at);
    return c;
}

inline Formation* addDivision(SideList& sides, Formation* corps, MapPoint at) {
    Formation* d = army_test::addChild(corps, at);
    army_test::giveGeneral(sides, d, "Division general", corps->side());
    return d;
}

// A brigade with a general of middling second rating and its regiments, all at the point.
inline Formation* addBrigade(SideList& sides, Formation* division, MapPoint at, std::initializer_list<RegimentSpec> regiments,
                             uint8_t rating2 = 120) {
    Formation* b = army_test::addChild(division, at);
    General* g = army_test::giveGeneral(sides, b, "Brigade general", division->side());
    g->ratings[1] = rating2;
    int n = 0;
    for (const RegimentSpec& r : regiments) {
        Regiment* reg = army_test::addRegiment(b, "Regiment", r.men, 0, regimentType(r.arm, r.kind));
        reg->morale = 150;
        reg->quality = 100;
        reg->supply = 200;
        reg->fatigue = 50;
        reg->heading = b->heading;
        ++n;
    }
    return b;
}

// Battle units for every army's dependent tree, then every brigade's regiments stood in line.
inline void makeUnits(SideList& sides) {
    for (SideRoot* root = sides.first; root; root = static_cast<SideRoot*>(root->nextSibling))
        for (Formation* a = root->firstChild; a; a = a->nextSibling) a->createBattleUnits();
    std::vector<Formation*> all = army_test::everyFormation(sides);
    for (Formation* f : all)
        if (f->level == LevelBrigade && f->battleUnit) static_cast<BrigadeUnit*>(f->battleUnit.get())->placeRegiments();
}

// Every cell open ground at one height.
inline void levelGround(Terrain& terrain, uint8_t code = tile::OpenGround, uint8_t height = 20) {
    TerrainLevel& level = terrain.finest();
    for (uint8_t& t : level.tiles()) t = code;
    for (uint8_t& h : level.heights()) h = height;
    terrain.buildCoarseLevels();
}

template <class Unit = FormationUnit>
Unit& unit(const Formation* f) {
    return *static_cast<Unit*>(f->battleUnit.get());
}
inline RegimentUnit& regimentUnit(const Formation* f) { return unit<RegimentUnit>(f); }

// The regiments of a brigade in child order.
inline std::vector<Regiment*> regimentsOf(const Formation* brigade) {
    std::vector<Regiment*> all;
    for (Formation* c = brigade->firstChild; c; c = c->nextSibling) all.push_back(asRegiment(c));
    return all;
}

// A planner that only writes down what it was asked.
class RecordingPlanner : public PlannerCalls {
public:
    void reactToThreat(Formation& ordered, Formation& threatened) override { threats.push_back({&ordered, &threatened}); }
    void replanCommand(Formation& command, int32_t, uint8_t) override { replans.push_back(&command); }
    void reactToFallBack(Formation& group) override { fallBacks.push_back(&group); }
    std::vector<std::pair<Formation*, Formation*>> threats;
    std::vector<Formation*> replans;
    std::vector<Formation*> fallBacks;
};

// The formation at a path of 1-based places below a side's root.
inline Formation* pathOf(const SideList& sides, uint8_t side, const std::vector<int>& path) {
    Formation* f = sides.find(side);
    for (int p : path) f = f ? f->childAt(p - 1) : nullptr;
    return f;
}

// A brigade a side, 60000 apart across the field's middle, facing each other.
inline void buildBrigadeDuel(SideList& sides) {
    Command north = addCommand(sides, 1, {-40000, 0});
    addBrigade(sides, north.division, {-40000, 0}, {infantry(600), infantry(500, 2), artillery(120)});
    Command south = addCommand(sides, 2, {40000, 5000});
    Formation* b = addBrigade(sides, south.division, {40000, 5000}, {infantry(550), cavalry(300, 2), infantry(450, 1)});
    b->heading = int16_t(0x8000);
    makeUnits(sides);
}

// Two divisions a side of four brigades of five regiments: over a hundred units.
inline void buildDivisions(SideList& sides) {
    for (uint8_t side = 1; side <= 2; ++side) {
        const int32_t x = side == 1 ? -90000 : 90000;
        Command c = addCommand(sides, side, {x, 0});
        for (int d = 0; d < 2; ++d) {
            Formation* division = d == 0 ? c.division : addDivision(sides, c.corps, {x, 0});
            for (int b = 0; b < 4; ++b) {
                const MapPoint at = {x + (side == 1 ? -1 : 1) * 20000 * d, -150000 + 100000 * b};
                Formation* brigade = addBrigade(sides, division, at,
                                                {infantry(500), infantry(450, 2), cavalry(280, side == 1 ? 2 : 1),
                                                 artillery(110, b % 3), infantry(400, 1)},
                                                uint8_t(60 + 40 * b));
                if (side == 2) brigade->heading = int16_t(0x8000);
            }
        }
    }
    makeUnits(sides);
}

} // namespace battle_test
