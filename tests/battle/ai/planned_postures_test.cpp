// The postures the planner opens with over whole orders of battle: seeds, the campaign's
// destination order of the top command, its general (or none), and odds from even to one
// against five. Every posture must be reachable, not only the ones the small fixtures hit.
#include <set>
#include <sstream>

#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

// One side: an army (with a general of that third rating, or none) over a corps of divisions
// of two brigades each, at x.
void addScaledSide(SideList& sides, uint8_t side, int divisions, int generalRating) {
    const int32_t x = side == 1 ? -90000 : 90000;
    SideRoot* root = sides.find(side);
    if (!root) root = army_test::addSide(sides, side);
    Formation* army = army_test::addChild(root, {x, 0});
    if (generalRating >= 0)
        army_test::giveGeneral(sides, army, "Army general", side)->ratings[2] = uint8_t(generalRating);
    Formation* corps = army_test::addChild(army, {x, 0});
    for (int d = 0; d < divisions; ++d) {
        Formation* division = addDivision(sides, corps, {x, 0});
        for (int b = 0; b < 2; ++b) {
            const MapPoint at{x + (side == 1 ? -1 : 1) * 15000 * d, -60000 + 120000 * b};
            Formation* brigade =
                addBrigade(sides, division, at, {infantry(500), infantry(450, 1), artillery(110, uint8_t(b))});
            if (side == 2) brigade->heading = int16_t(0x8000);
        }
    }
}

class PlannedPostureTest : public BattleTest {};

TEST_F(PlannedPostureTest, OverSeedsOrdersAndOddsEveryPostureIsReached) {
    struct Odds {
        int north, south;
    };
    const Odds odds[] = {{1, 1}, {1, 2}, {1, 3}, {2, 7}, {1, 4}, {1, 5}, {1, 6}};
    const int ratings[] = {-1, 0, 255};
    std::set<int> reached;
    std::ostringstream outOfRange;
    for (uint32_t seed = 1861; seed < 1869; ++seed)
        for (const Odds& o : odds)
            for (int8_t row = 0; row <= 8; ++row)
                for (int rating : ratings) {
                    options.seedGenerators(seed + uint32_t(row));
                    currentBattle = nullptr;
                    battle = std::make_unique<BattleGame>(nullptr);
                    currentBattle = battle.get();
                    battle->clock.day = 900;
                    battle->clock.timeOfDay = Morning;
                    levelGround(*battle->terrain);
                    addScaledSide(sides(), 1, o.north, rating);
                    addScaledSide(sides(), 2, o.south, rating);
                    makeUnits(sides());
                    for (uint8_t side = 1; side <= 2; ++side) {
                        Formation* army = sides().find(side)->firstChild;
                        army->destinationOrder.type = OrderType(row);
                        army->destinationOrder.point = {side == 1 ? 200000 : -200000, 0};
                    }
                    for (uint8_t side = 1; side <= 2; ++side) {
                        BattlePlanner p(*battle);
                        ASSERT_TRUE(p.openingPlan(side, 0));
                        if (p.posture < 0 || p.posture > 12)
                            outOfRange << int(p.posture) << " (row " << int(row) << ", odds " << o.north << ":" << o.south
                                       << ", side " << int(side) << ") ";
                        reached.insert(p.posture);
                    }
                }
    EXPECT_EQ(outOfRange.str(), "");
    std::ostringstream missing;
    for (int posture = 0; posture <= 12; ++posture)
        if (!reached.count(posture)) missing << posture << " ";
    EXPECT_EQ(missing.str(), "") << "postures never chosen";
}

} // namespace
} // namespace planner_test
