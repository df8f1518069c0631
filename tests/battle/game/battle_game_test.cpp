// The battle game object: what its destruction leaves of the order of battle, the battle term
// of combat strength while it runs, and units deleted in every role they can be named in while
// the battle goes on (the sanitizer build checks that nothing reads them).
#include "battle/game/battle_game.h"

#include <gtest/gtest.h>

#include "battle/combat/fire.h"
#include "framework/sound/music_jukebox.h"

#include <stdexcept>
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"

using namespace battle_test;

namespace {

class GameTest : public BattleTest {};

TEST_F(GameTest, ABattleOnTheCampaignsSidesLeavesTheFormationsAndTakesOnlyTheUnits) {
    SideList campaign;
    {
        BattleGame fought(&campaign);
        currentBattle = &fought;
        buildBrigadeDuel(campaign);
        EXPECT_EQ(fought.ownsSides, 0);
        EXPECT_NE(pathOf(campaign, 1, {1, 1, 1, 1})->battleUnit, nullptr);
        currentBattle = battle.get();
    }
    const std::vector<Formation*> all = army_test::everyFormation(campaign);
    EXPECT_EQ(all.size(), 2u * 8);
    for (Formation* f : all) EXPECT_EQ(f->battleUnit, nullptr);
    EXPECT_EQ(battle->ownsSides, 1);
}

// Over {its own side list, the campaign's} x {memory plentiful, scarce}: what stays of the
// order of battle, the music paused for exactly the battle's life, the pointer cleared on every
// way out. None of these battles gets a screen or a planner.
TEST_F(GameTest, ABattleIsBuiltAndTakenDownAsItsSidesAndMemorySay) {
    MusicJukebox jukebox;
    options.jukebox = &jukebox;
    BattleGame* const fixture = battle.get();
    for (bool campaignSides : {false, true}) {
        for (uint8_t plenty : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "campaign sides " << campaignSides << ", memory " << int(plenty));
            options.memory25 = plenty;
            SideList campaign;
            {
                CurrentBattle fought(campaignSides ? &campaign : nullptr);
                EXPECT_EQ(currentBattle, fought.get());
                EXPECT_EQ(fought->ownsSides, campaignSides ? 0 : 1);
                EXPECT_EQ(fought->sides == &campaign, campaignSides);
                EXPECT_EQ(jukebox.pauseCount(), plenty ? 0 : 1);
                // Nothing is picked yet: a zoom over the sky aims at the centre.
                EXPECT_EQ(fought->groundPoint.x, 0);
                EXPECT_EQ(fought->groundPoint.z, 0);
                EXPECT_EQ(fought->chosenOrder, 3);
                EXPECT_EQ(fought->screen, nullptr);
                EXPECT_EQ(fought->aiPlanner, nullptr);
                buildBrigadeDuel(*fought->sides);
            }
            EXPECT_EQ(currentBattle, nullptr);
            EXPECT_EQ(jukebox.pauseCount(), 0);
            const std::vector<Formation*> left = army_test::everyFormation(campaign);
            EXPECT_EQ(left.size(), campaignSides ? 2u * 8 : 0u);
            for (Formation* f : left) EXPECT_EQ(f->battleUnit, nullptr);
        }
    }
    // An exception out of the battle's life takes it down all the same.
    options.memory25 = 0;
    EXPECT_THROW(
        {
            CurrentBattle fought(nullptr);
            buildBrigadeDuel(*fought->sides);
            throw std::runtime_error("left");
        },
        std::runtime_error);
    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_EQ(jukebox.pauseCount(), 0);
    options.jukebox = nullptr;
    currentBattle = fixture;
}

TEST_F(GameTest, TheBattleTermOfCombatStrengthReadsTheUnitsGround) {
    buildBrigadeDuel(sides());
    Formation* brigade = pathOf(sides(), 1, {1, 1, 1, 1});
    FormationUnit& u = unit(brigade);
    Terrain& t = *battle->terrain;
    const int32_t cx = Terrain::cellIndex(u.position.x >> 6), cz = Terrain::cellIndex(u.position.y >> 6);
    const uint8_t wooded = tile::Yard + 1;
    ASSERT_NE(tile::cover(wooded), 0);
    t.finest().setTile(cx, cz, wooded);
    t.finest().setVertexHeight(cx, cz, 75);
    int32_t m = 0;
    EXPECT_EQ(battleGroundModifier(u, m), BattleGround::OnField);
    EXPECT_EQ(m, 5 + 7 - 10);
    t.finest().setTile(cx, cz, tile::OpenGround);
    EXPECT_EQ(battleGroundModifier(u, m), BattleGround::OnField);
    EXPECT_EQ(m, 7 - 10);
    u.flags |= UnitRouted;
    EXPECT_EQ(battleGroundModifier(u, m), BattleGround::OffField);
    u.flags &= uint8_t(~UnitRouted);
    u.position = {BattlefieldHalf, 0};
    EXPECT_EQ(battleGroundModifier(u, m), BattleGround::OffField);
    // Off the field its value comes to nothing; once no battle runs, the campaign's rule holds.
    EXPECT_EQ(modifiedValue(brigade), 0);
    currentBattle = nullptr;
    EXPECT_EQ(battleGroundModifier(u, m), BattleGround::NoBattle);
    EXPECT_GT(modifiedValue(brigade), 0);
}

TEST_F(GameTest, TheHashFollowsTheBattleAndNothingThatIsThisMachinesOwn) {
    buildBrigadeDuel(sides());
    const uint64_t start = battleHash(*battle);
    RegimentUnit& r = regimentUnit(pathOf(sides(), 2, {1, 1, 1, 1, 1}));
    r.nextFiringSound = 12345;
    r.smokeFrame = 3;
    r.fired = 1;
    EXPECT_EQ(battleHash(*battle), start);
    applyLosses(r, 120);
    const uint64_t hurt = battleHash(*battle);
    EXPECT_NE(hurt, start);
    options.random1.next();
    EXPECT_NE(battleHash(*battle), hurt);
}

// Units of every role deleted while the battle goes on: a target, a slot guide, a brigade, a
// planner's target and the unit the cycle stands on.
class RolesTest : public BattleTest {
protected:
    LinkTestEnvironment env;
};

TEST_F(RolesTest, UnitsDeletedInEveryRoleAreNeverReadAgain) {
    battle->clock.rate = 240;
    buildBrigadeDuel(sides());
    options.players = 1;
    auto planner = std::make_unique<RecordingPlanner>();
    RecordingPlanner& calls = *planner;
    battle->aiPlanner = std::move(planner);
    Formation* northBrigade = pathOf(sides(), 1, {1, 1, 1, 1});
    Formation* southBrigade = pathOf(sides(), 2, {1, 1, 1, 1});
    const std::vector<Regiment*> north = regimentsOf(northBrigade), south = regimentsOf(southBrigade);
    HeadlessBattle headless(*battle);
    auto pass = [&] {
        tickTimer->waitTicks(8);
        headless.pass();
    };
    // Close in, and let everyone take targets and guides.
    sendBattleOrder(*battle, *pathOf(sides(), 1, {1}), OrderAttack, {40000, 5000});
    for (int i = 0; i < 40; ++i) pass();
    for (Regiment* r : north) {
        if (RegimentUnit* u = regimentUnitOf(r)) u->plannerTarget = south[0];
    }
    // The target, a guide, the planner's target: destroyed and deleted by the cycle.
    for (Regiment* r : {south[0], north[0]})
        if (RegimentUnit* u = regimentUnitOf(r)) applyLosses(*u, 10000);
    pass();
    EXPECT_EQ(south[0]->battleUnit, nullptr);
    EXPECT_EQ(north[0]->battleUnit, nullptr);
    // A brigade's unit gone under its regiments.
    southBrigade->battleUnit.reset();
    // The unit the cycle stands on.
    if (battle->updateCursor) battle->updateCursor->battleUnit.reset();
    for (int i = 0; i < 200; ++i) pass();
    sendBattleOrder(*battle, *pathOf(sides(), 1, {1}), OrderWithdrawLong, {-400000, 0});
    for (int i = 0; i < 200 && !headless.loop().closing(); ++i) pass();
    // The computer's side (2) was asked about its withdrawing regiments only.
    for (Formation* f : calls.fallBacks) EXPECT_EQ(f->side(), 2);
    battle->aiPlanner.reset();
}

} // namespace
