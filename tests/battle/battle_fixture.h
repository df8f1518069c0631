// Helpers of the battle's tests: game options with the battle's services installed, a battle
// on its own order of battle on open level ground, small orders of battle built by hand, and
// the battle's units made and placed as a battle of the campaign places them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "battle/ground/tile_codes.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"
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

// A battle of its own order of battle on level open ground at 07:00, current; the options of
// a two-player game (no computer records on the formations) unless one player is asked for.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.players = 2;
        options.seedGenerators(1861);
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        levelGround(*battle->terrain);
    }
    void TearDown() override {
        currentBattle = nullptr;
        battle.reset();
        orderOfBattleServices = {};
        battleGroundServices = {};
        gameOptions = nullptr;
    }

    SideList& sides() { return *battle->sides; }
    // The battle clock moved on by that many hundredths.
    void later(uint32_t centiseconds) { battle->clock.advance(centiseconds); }

    GameOptions options;
    std::unique_ptr<BattleGame> battle;
};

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

// How many draws lead from one state of the generator to another (-1 past the limit).
inline int drawsBetween(Random before, const Random& after, int limit = 100000) {
    for (int n = 0; n <= limit; ++n) {
        if (std::memcmp(before.state(), after.state(), 6) == 0) return n;
        before.next();
    }
    return -1;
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

} // namespace battle_test
