// A battle with a computer planner for side 1 on level ground, and the sides to deploy.
#pragma once
#include <memory>

#include "battle/ai/battle_planner.h"
#include "battle/ai/planner_grid.h"
#include "tests/battle/battle_fixture.h"

namespace planner_test {

using namespace battle_test;

class PlannerTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        planner = std::make_unique<BattlePlanner>(*battle);
        planner->sides = battle->sides;
        planner->side = 1;
    }
    void TearDown() override {
        planner.reset();
        BattleTest::TearDown();
    }

    TerrainLevel& ground() { return battle->terrain->finest(); }
    FormationUnit& unitAt(const Formation* f) { return unit(f); }
    // A command of one brigade of men men for the side: army, corps, division, brigade.
    Command addArmy(uint8_t side, MapPoint at, uint16_t men) {
        Command c = addCommand(sides(), side, at);
        addBrigade(sides(), c.division, at, {infantry(men), infantry(men)});
        return c;
    }
    // The first tile code with cover, and open ground has none.
    static uint8_t coveredTile() {
        for (uint8_t code = 0; code < 80; ++code)
            if (tile::cover(code) != 0) return code;
        return 0;
    }
    static MapPoint corner(int x, int y) { return planner::cornerPoint(x, y); }

    std::unique_ptr<BattlePlanner> planner;
};

} // namespace planner_test
