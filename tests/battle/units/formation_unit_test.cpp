// Battle units as they are made: which class each formation gets, where it starts and with
// which order and flags, the disengaged marks up the tree, and the timed orders.
#include "battle/units/formation_unit.h"

#include <gtest/gtest.h>

#include "battle/units/battle_geometry.h"
#include "tests/battle/battle_fixture.h"

using namespace battle_test;

namespace {

class UnitTest : public BattleTest {};

TEST_F(UnitTest, EachFormationGetsTheUnitOfItsLevelAndArm) {
    Command c = addCommand(sides(), 1, {0, 0});
    Formation* brigade = addBrigade(sides(), c.division, {0, 0}, {infantry()});
    Regiment* r = regimentsOf(brigade)[0];
    enum Kind { None, Command, Brigade, Troop, Battery };
    auto kindOf = [](const BattleUnit* u) {
        if (!u) return None;
        if (dynamic_cast<const BatteryUnit*>(u)) return Battery;
        if (dynamic_cast<const TroopUnit*>(u)) return Troop;
        if (dynamic_cast<const BrigadeUnit*>(u)) return Brigade;
        return dynamic_cast<const CommandUnit*>(u) ? Command : None;
    };
    EXPECT_EQ(kindOf(c.root->createBattleUnit()), None);
    for (Formation* f : {c.army, c.corps, c.division}) EXPECT_EQ(kindOf(f->createBattleUnit()), Command);
    EXPECT_EQ(kindOf(brigade->createBattleUnit()), Brigade);
    const struct {
        uint8_t arm, kind;
        Kind unit;
    } cases[] = {{ArmInfantry, 0, Troop}, {ArmInfantry, 3, Troop}, {ArmCavalry, 2, Troop},
                 {ArmArtillery, 0, Battery}, {ArmArtillery, 2, Battery}, {ArmArtillery, 3, None}, {3, 0, None}};
    for (const auto& k : cases) {
        r->type = regimentType(k.arm, k.kind);
        EXPECT_EQ(kindOf(r->createBattleUnit()), k.unit) << int(k.arm) << "/" << int(k.kind);
    }
    // No battle, no unit.
    currentBattle = nullptr;
    EXPECT_EQ(brigade->createBattleUnit(), nullptr);
}

TEST_F(UnitTest, ABrigadeWhoseRegimentsAreAllIndependentGetsNoUnit) {
    Command c = addCommand(sides(), 1, {0, 0});
    Formation* lone = addBrigade(sides(), c.division, {0, 0}, {infantry(), cavalry()});
    Formation* kept = addBrigade(sides(), c.division, {0, 0}, {infantry()});
    for (Regiment* r : regimentsOf(lone)) r->setIndependent(true);
    EXPECT_NE(c.division->createBattleUnits(), nullptr);
    EXPECT_EQ(lone->battleUnit, nullptr);
    for (Regiment* r : regimentsOf(lone)) EXPECT_EQ(r->battleUnit, nullptr);
    EXPECT_NE(kept->battleUnit, nullptr);
}

TEST_F(UnitTest, ANewUnitStandsAtItsCampaignPlaceHoldingOrHeadingForTheCentre) {
    battle->campaignSite = {1000000, 2000000};
    Command c = addCommand(sides(), 2, {1050000, 1990000});
    Formation* brigade = addBrigade(sides(), c.division, {1100000, 2100000}, {infantry(120), cavalry(100), artillery(0)});
    addBrigade(sides(), c.division, {1050000, 1990000}, {infantry()});
    brigade->heading = 0x1234;
    brigade->setIndependent(true);
    // As an encounter makes them: the army's dependent tree, and the independent brigade alone.
    c.army->createBattleUnits();
    brigade->createBattleUnits();

    const FormationUnit& b = unit(brigade);
    EXPECT_EQ(b.position, (MapPoint{100000, 100000}));
    EXPECT_EQ(b.facing, 0x1234);
    EXPECT_EQ(b.heading, 0x1234);
    EXPECT_TRUE(b.isIndependent());
    EXPECT_EQ(b.order, BattleOrder(OrderMarch, {0, 0}));
    const FormationUnit& d = unit(c.division);
    EXPECT_EQ(d.order, BattleOrder(OrderHold, {50000, -10000}));
    EXPECT_EQ(d.side(), 2);

    const std::vector<Regiment*> r = regimentsOf(brigade);
    const RegimentUnit& foot = regimentUnit(r[0]);
    const RegimentUnit& horse = regimentUnit(r[1]);
    const RegimentUnit& guns = regimentUnit(r[2]);
    EXPECT_FALSE(foot.isMounted());
    EXPECT_TRUE(horse.isMounted());
    EXPECT_FALSE(guns.isMounted());
    // Men and the remainder make whole figures: 120 + 30 = 3 x 50, 100 + 12 = 4 x 28.
    EXPECT_EQ(foot.figureRemainder, 30);
    EXPECT_EQ(horse.figureRemainder, 12);
    EXPECT_FALSE(foot.isDestroyed());
    EXPECT_TRUE(guns.isDestroyed());  // no men
    // 120 men in line: 3 figures in 2 files of 2 ranks.
    EXPECT_EQ(foot.files, 2);
    EXPECT_EQ(foot.ranks, 2);

    // A regiment made while its brigade has a unit starts on the brigade.
    r[0]->createBattleUnit();
    EXPECT_EQ(unit(r[0]).position, b.position);
}

TEST_F(UnitTest, DisengagedMarksClimbThroughCommandsWithoutOwnOrders) {
    Command c = addCommand(sides(), 1, {0, 0});
    Formation* brigade = addBrigade(sides(), c.division, {0, 0}, {infantry(), infantry()});
    Formation* other = addBrigade(sides(), c.division, {0, 0}, {infantry()});
    makeUnits(sides());
    const std::vector<Regiment*> r = regimentsOf(brigade);

    // With own orders on the brigade only the regiment and the brigade are marked.
    brigade->setOwnOrdersInBattle(true);
    markDisengaged(unit(r[0]));
    EXPECT_EQ(unit(r[0]).disengaged, 1);
    EXPECT_EQ(unit(brigade).disengaged, 1);
    EXPECT_EQ(unit(c.division).disengaged, 0);
    brigade->setOwnOrdersInBattle(false);
    markDisengaged(unit(r[1]));
    EXPECT_EQ(unit(c.division).disengaged, 1);
    EXPECT_EQ(unit(c.corps).disengaged, 1);
    EXPECT_EQ(unit(c.army).disengaged, 0);

    // Cleared up the tree only while no other child still holds the mark.
    markDisengaged(unit(regimentsOf(other)[0]));
    clearDisengaged(unit(r[0]));
    EXPECT_EQ(unit(brigade).disengaged, 1);  // r[1] still holds it
    clearDisengaged(unit(r[1]));
    EXPECT_EQ(unit(brigade).disengaged, 0);
    EXPECT_EQ(unit(c.division).disengaged, 1);  // the other brigade holds it
    EXPECT_EQ(unit(c.corps).disengaged, 1);
}

TEST_F(UnitTest, TimedOrdersWaitForTheirTimeAndApplyInQueueOrder) {
    Command c = addCommand(sides(), 1, {0, 0});
    Formation* brigade = addBrigade(sides(), c.division, {0, 0}, {infantry()});
    makeUnits(sides());
    FormationUnit& b = unit(brigade);
    const GameTime now = battle->clock;
    GameTime soon = now;
    soon.add(1000);
    b.queueOrder(TimedBattleOrder(OrderAdvance, {5000, 0}, soon));
    b.queueOrder(TimedBattleOrder(OrderAttack, {6000, 0}, soon));
    EXPECT_TRUE(b.hasPendingMoveOrder());
    EXPECT_TRUE(brigade->hasOwnOrders());
    EXPECT_FALSE(brigade->isIndependent());
    b.advanceTo(now);
    EXPECT_EQ(b.order, BattleOrder(OrderHold, {0, 0}));
    EXPECT_EQ(b.queue.size(), 2u);
    b.flags |= UnitSeparated;
    b.advanceTo(soon);
    EXPECT_EQ(b.order, BattleOrder(OrderAttack, {6000, 0}));
    EXPECT_TRUE(b.queue.empty());
    EXPECT_TRUE(brigade->isIndependent());
    EXPECT_FALSE(b.isSeparated());
    // Every regiment of the brigade follows the brigade's order.
    EXPECT_EQ(unit(regimentsOf(brigade)[0]).order.type, 2);
}

TEST_F(UnitTest, AFarWithdrawalIsSentTheFullFieldAlongItsDirection) {
    Command c = addCommand(sides(), 1, {10000, 20000});
    Formation* brigade = addBrigade(sides(), c.division, {10000, 20000}, {infantry()});
    makeUnits(sides());
    FormationUnit& b = unit(brigade);
    b.queueOrder(TimedBattleOrder(OrderWithdrawLong, {10000, 0}, battle->clock));
    const MapPoint far = b.queue.front().order.point;
    EXPECT_EQ(far, (MapPoint{10000 + fixedCos(983040, 0xC000), 20000 + fixedSin(983040, 0xC000)}));
    EXPECT_EQ(far, (MapPoint{10000, 20000 - 983040}));
}

TEST_F(UnitTest, TheFirstAdvanceOfANewUnitCountsOneHundredth) {
    Command c = addCommand(sides(), 1, {0, 0});
    Formation* far = addBrigade(sides(), c.division, {200000, 0}, {infantry()});
    makeUnits(sides());
    // The division heads for its first brigade at 436 / 256 a hundredth: one unit.
    FormationUnit& d = unit(c.division);
    EXPECT_FALSE(d.advanceTo(battle->clock));
    EXPECT_EQ(d.position, (MapPoint{1, 0}));
    EXPECT_TRUE(d.advanceTo(battle->clock));
    later(256);
    d.advanceTo(battle->clock);
    EXPECT_EQ(d.position, (MapPoint{1 + 436, 0}));
    (void)far;
}

} // namespace
