/*
 * Tests how the planner deploys a side: where each command is sent around the anchor, that a
 * resumed battle keeps every unit in place, that deploying the other side leaves the planner's
 * anchor, axis and command list alone, and where a unit is placed when its point lies off the
 * grid. Each test builds its armies through the fixture's helpers and reads back the units' orders
 * and positions.
 */
#include "tests/battle/ai/planner_fixture.h"

namespace planner_test {
namespace {

class DeploymentTest : public PlannerTest {
protected:
    // Side 1: armies of falling strength down the west; side 2: one army in the east.
    std::vector<Formation*> buildArmies(int count) {
        std::vector<Formation*> armies;
        // Army i stands at y -210000 + 70000·i with strength 900 - 60·i, so seven armies span y
        // -210000 to 210000 and strengths 900 down to 540; the first, the strongest, becomes the
        // planner's top command.
        for (int i = 0; i < count; ++i)
            armies.push_back(addArmy(1, {-300000, -210000 + 70000 * i}, uint16_t(900 - 60 * i)).army);
        addArmy(2, {300000, 0}, 700);
        makeUnits(sides());
        planner->topCommand = armies.front();
        return armies;
    }
    // The point of a slot code around the anchor, for the planner's true axis.
    MapPoint slotPoint(uint8_t code, const Formation* f) const {
        int32_t w = 0, d = 0;
        unit(f).footprint(w, d);
        const uint16_t a = planner->axis, work = uint16_t(0x4000 - a);
        const MapPoint right{fixedCos(w, work), -fixedSin(w, work)}, back{-fixedCos(d, a), -fixedSin(d, a)};
        const MapPoint p = planner->anchor;
        // Codes 1 and 2 step one footprint width along the right vector and against it, 3 steps
        // one depth back, and 5 and 6 combine both; code 4 and any other code stay on the anchor.
        switch (code) {
        case 1: return p + right;
        case 2: return p - right;
        case 3: return p + back;
        case 5: return p + right + back;
        case 6: return p - right + back;
        default: return p;
        }
    }
};

TEST_F(DeploymentTest, CommandsTakeTheirSlotsAroundTheAnchor) {
    for (int count : {1, 2, 7}) {
        SCOPED_TRACE(count);
        // Each count rebuilds the fixture, so no armies from the previous count remain.
        TearDown();
        SetUp();
        std::vector<Formation*> armies = buildArmies(count);
        planner->posture = 0;
        planner->setFlag(PlannerFirstDeployment, true);
        planner->deploySide(1, 0);
        ASSERT_EQ(planner->commands(), armies) << "strongest first";
        EXPECT_EQ(planner->replanCount, count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(planner->replanTime(i), GameTime{});
        for (int i = 0; i < count; ++i) {
            // One command stands on the slot of code 4, two both on the slot of code 1.
            const uint8_t code = count == 1 ? 4 : count == 2 ? 1 : i < 6 ? plannerSlots[0][i] : 0;
            MapPoint want = slotPoint(code, armies[size_t(i)]);
            // The seventh of seven takes no slot code; its expected point is the anchor less one
            // footprint depth along the work angle.
            if (i == 6) {
                int32_t w = 0, d = 0;
                unit(armies[6]).footprint(w, d);
                const uint16_t work = uint16_t(0x4000 - planner->axis);
                want = planner->anchor - MapPoint{fixedCos(d, work), fixedSin(d, work)};
            }
            EXPECT_EQ(unit(armies[size_t(i)]).order.point, want) << i;
        }
        // An index at or past the command count throws.
        EXPECT_THROW(planner->command(count), Error);
    }
}

TEST_F(DeploymentTest, ResumedBattleMovesNobodyYetListsTheCommands) {
    std::vector<Formation*> armies = buildArmies(3);
    std::vector<std::pair<MapPoint, BattleOrder>> before;
    const std::vector<Formation*> all = army_test::everyFormation(sides());
    for (Formation* f : all)
        if (f->battleUnit) before.push_back({f->battleUnit->position, f->battleUnit->order});
    planner->setFlag(PlannerFirstDeployment, true);
    planner->deploySide(1, 1);
    // The list before was filled over the same formations in the same order, so index k pairs each
    // unit with its own earlier state.
    size_t k = 0;
    for (Formation* f : all)
        if (f->battleUnit) {
            EXPECT_EQ(f->battleUnit->position, before[k].first);
            EXPECT_EQ(f->battleUnit->order, before[k].second);
            EXPECT_TRUE(unit(f).queue.empty());
            ++k;
        }
    EXPECT_EQ(planner->commands(), armies);
    EXPECT_EQ(planner->replanCount, 3);
}

TEST_F(DeploymentTest, TheOtherSidesDeploymentKeepsThePlannersAnchorAndAxis) {
    buildArmies(2);
    planner->anchor = {12345, -6789};
    planner->axis = 0x1234;
    Formation* enemy = pathOf(sides(), 2, {1});
    const MapPoint was = unit(enemy).position;
    planner->deploySide(2, 0);
    EXPECT_EQ(planner->anchor, (MapPoint{12345, -6789}));
    EXPECT_EQ(planner->axis, 0x1234);
    EXPECT_EQ(planner->commandCount(), 0u) << "only the planner's own side is listed";
    EXPECT_NE(unit(enemy).position, was) << "yet the other side was deployed";
}

TEST_F(DeploymentTest, PlaceUnitOffTheGridUsesTheCampaignPositionOnTheField) {
    battle->campaignSite = {100000, 50000};
    buildBrigadeDuel(sides());
    Formation* brigade = pathOf(sides(), 1, {1, 1, 1, 1});
    brigade->position = {130000, 60000};
    planner->setFlag(PlannerGroupInside, false);
    planner->placeUnit({-0x7000000, 0}, *brigade);
    // The point far off the grid gives way to the brigade's campaign position less the battle's
    // campaign site: (130000 - 100000, 60000 - 50000) = (30000, 10000).
    EXPECT_EQ(unit(brigade).position, (MapPoint{30000, 10000}));
    planner->placeUnit({-0x70000, 0}, *brigade);
    EXPECT_EQ(unit(brigade).position, (MapPoint{-0x70000, 0})) << "a point on the grid is taken";
}

} // namespace
} // namespace planner_test
