// A battle against the computer played headless to its end: the player's side by a script, the
// other side by the planner through the units' calls.
#include <array>

#include "tests/battle/ai/planner_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"

namespace planner_test {
namespace {

// A fixture for battles played to their end, on ground generated from a seed.
class PlannedBattleTest : public BattleTest {
protected:
    // A new battle on generated ground, two divisions a side, its clock fast, from the seed.
    void newGeneratedBattle(uint32_t seed) {
        // The seed is set before the terrain is generated, so the ground and every later draw
        // follow it.
        options.seedGenerators(seed);
        // currentBattle is cleared before the old battle is replaced, then pointed at the new one.
        currentBattle = nullptr;
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        battle->clock.rate = 240;
        const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
        battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
        buildDivisions(sides());
    }

    LinkTestEnvironment env;
};

// Orders the planners gave on each side: units aimed at an enemy or given a control value.
std::array<int, 2> plannedUnits(const SideList& sides) {
    std::array<int, 2> n{};
    for (Formation* f : army_test::everyFormation(sides))
        if (const FormationUnit* u = unitOf(f); u && (u->plannerTarget || (u->control & ControlPlannerValue)))
            ++n[size_t(f->side() - 1)];
    return n;
}

TEST_F(PlannedBattleTest, AgainstThePlannerABattlePlaysToItsEndAlikeTwice) {
    PlayedBattle runs[2];
    int planned[2] = {};
    for (int r = 0; r < 2; ++r) {
        options.players = 1;
        options.ownSide = 1;
        newGeneratedBattle(1864);
        auto planner = std::make_unique<BattlePlanner>(*battle);
        BattlePlanner& p = *planner;
        // The battle takes ownership of the planner. The reference p stays usable because the
        // object lives on inside battle->aiPlanner.
        battle->aiPlanner = std::move(planner);
        ASSERT_TRUE(p.openingPlan(2, 0));
        ASSERT_GT(p.commandCount(), 0u);
        ScriptedCommander commander(divisionsScript(), false);
        runs[r] = playToTheEnd(*battle, [&](BattleLoop& loop) { commander.sendDue(*battle, loop); });
        // Index 1 is side 2, the planner's side, since the player holds side 1.
        planned[r] = plannedUnits(sides())[1];
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone);
    EXPECT_EQ(runs[0].result, runs[1].result);
    // Equal hashes across the two runs show the whole battle repeats from the seed.
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    EXPECT_GT(runs[0].killed, 0u);
    EXPECT_GT(planned[0], 0) << "the planner's side was given orders";
    EXPECT_EQ(planned[0], planned[1]);
}

TEST_F(PlannedBattleTest, TwoComputerSidesFightToTheEndAlikeTwice) {
    PlayedBattle runs[2];
    std::array<int, 2> planned[2];
    for (int r = 0; r < 2; ++r) {
        newGeneratedBattle(1865);
        for (uint8_t side = 1; side <= 2; ++side) {
            auto planner = std::make_unique<BattlePlanner>(*battle);
            ASSERT_TRUE(planner->openingPlan(side, 0));
            // Each side's planner is stored at index side - 1. plannerOf(1) is then expected to
            // return the first one, with aiPlanner unset.
            battle->drivenPlanners[side - 1] = std::move(planner);
        }
        EXPECT_EQ(battle->plannerOf(1), battle->drivenPlanners[0].get());
        runs[r] = playToTheEnd(*battle, nullptr);
        planned[r] = plannedUnits(sides());
    }
    EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone);
    EXPECT_EQ(runs[0].result, runs[1].result);
    EXPECT_EQ(runs[0].hashes, runs[1].hashes);
    EXPECT_GT(runs[0].killed, 0u);
    EXPECT_GT(planned[0][0], 0);
    EXPECT_GT(planned[0][1], 0);
    EXPECT_EQ(planned[0], planned[1]);
}

// With one player on side 2, plannerOf gives aiPlanner only for side 1. It gives null for side 2,
// for side 0, and for every side once aiPlanner is reset.
TEST_F(PlannedBattleTest, TheGameAsksTheComputerOnlyForTheSideOppositeThePlayer) {
    options.players = 1;
    options.ownSide = 2;
    battle->aiPlanner = std::make_unique<RecordingPlanner>();
    EXPECT_EQ(battle->plannerOf(1), battle->aiPlanner.get());
    EXPECT_EQ(battle->plannerOf(2), nullptr);
    EXPECT_EQ(battle->plannerOf(0), nullptr);
    battle->aiPlanner.reset();
    EXPECT_EQ(battle->plannerOf(1), nullptr);
}

} // namespace
} // namespace planner_test
