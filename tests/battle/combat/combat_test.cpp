// Contact, fire, close combat and morale between regiments of the two sides.
#include "battle/combat/contact.h"

#include <gtest/gtest.h>

#include "battle/combat/combat_tables.h"
#include "battle/combat/fire.h"
#include "battle/combat/morale.h"
#include "battle/ground/battle_distances.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/casualty_markers.h"
#include "tests/battle/battle_fixture.h"

using namespace battle_test;

namespace {

class Ears : public BattleSounds {
public:
    void play(BattleEffect effect, MapPoint at) override { heard.push_back({effect, at}); }
    std::vector<std::pair<BattleEffect, MapPoint>> heard;
};

// One brigade a side, side 1 at the origin facing east, side 2 to the east facing west.
class CombatTest : public BattleTest {
protected:
    void duel(RegimentSpec first, RegimentSpec second, int32_t apart) {
        Command a = addCommand(sides(), 1, {0, 0});
        Command b = addCommand(sides(), 2, {apart, 0});
        northBrigade = addBrigade(sides(), a.division, {0, 0}, {first});
        southBrigade = addBrigade(sides(), b.division, {apart, 0}, {second});
        southBrigade->heading = int16_t(0x8000);
        makeUnits(sides());
        unit(southBrigade).facing = unit(southBrigade).heading = 0x8000;
        southBrigade_ = regimentsOf(southBrigade)[0];
        northRegiment_ = regimentsOf(northBrigade)[0];
        for (RegimentUnit* r : {&north(), &south()}) r->advanceTo(battle->clock);
        north().facing = 0;
        south().facing = 0x8000;
        battle->sounds = &ears;
    }
    RegimentUnit& north() { return regimentUnit(northRegiment_); }
    RegimentUnit& south() { return regimentUnit(southBrigade_); }

    // Sets the regiment's morale so that its next morale value comes to v.
    void moraleValueWillBe(RegimentUnit& r, int32_t v) {
        const Random saved = options.random1;
        r.regiment().morale = 100;
        const int32_t at100 = moraleValue(r);
        options.random1 = saved;
        r.regiment().morale = uint8_t(100 + v - at100);
    }

    Formation* northBrigade = nullptr;
    Formation* southBrigade = nullptr;
    Ears ears;

private:
    Regiment* northRegiment_ = nullptr;
    Regiment* southBrigade_ = nullptr;
};

TEST_F(CombatTest, BlocksWhoseExtentsOverlapFightHandToHand) {
    duel(infantry(1000), infantry(1000), 12000);
    // 10 files each: half a frontage of 7680 from each centre covers the 12000 between.
    scanEnemy(north());
    for (RegimentUnit* r : {&north(), &south()}) {
        EXPECT_EQ(r->engagement, EngagementClose);
        EXPECT_EQ(r->targetDistance, 0);
        EXPECT_EQ(r->meleeUntil, Morning / CentisecondsPerMinute + 5);
    }
    EXPECT_EQ(north().target(), &south().formation);
    EXPECT_EQ(south().target(), &north().formation);
    EXPECT_LT(north().regiment().menPresent, 1000);
    EXPECT_LT(south().regiment().menPresent, 1000);
    ASSERT_EQ(ears.heard.size(), 1u);
    EXPECT_EQ(ears.heard[0].first, BattleEffect::Melee);

    // A second touch leaves the fight's target and end alone, and still costs men.
    later(3000);
    const uint16_t men = north().regiment().menPresent;
    scanEnemy(south());
    EXPECT_EQ(north().meleeUntil, Morning / CentisecondsPerMinute + 5);
    EXPECT_LT(north().regiment().menPresent, men);
    EXPECT_EQ(ears.heard.size(), 1u);
    // At its minute the fight ends and the regiment takes its brigade's order again.
    endMeleeIfDue(north());
    EXPECT_EQ(north().engagement, EngagementClose);
    later(5 * CentisecondsPerMinute);
    endMeleeIfDue(north());
    EXPECT_EQ(north().engagement, EngagementNone);
    EXPECT_EQ(north().target(), nullptr);
    EXPECT_EQ(north().order, unit(northBrigade).order);
}

TEST_F(CombatTest, FarBlocksAreMeasuredCentreToCentre) {
    duel(infantry(1000), infantry(1000), 122880);
    scanEnemy(north());
    EXPECT_EQ(north().engagement, EngagementNone);
    EXPECT_EQ(north().target(), nullptr);
}

TEST_F(CombatTest, ReachIsTheFireRangeOrTheCloseDistanceByExperience) {
    duel(infantry(500, 3), artillery(100, 1), 50000);
    struct Case {
        uint8_t realism, quality;
        int32_t close;
    } cases[] = {{0, 20, 5236}, {1, 250, 5236}, {2, 20, 3490}, {2, 60, 6981}, {2, 120, 5236}, {2, 180, 3490}, {4, 250, 6981}};
    for (const Case& k : cases) {
        options.realism[RealismCommand].set(k.realism);
        north().regiment().quality = k.quality;
        const ContactRecord foot = contactRecord(north());
        EXPECT_EQ(foot.closeDistance, k.close) << int(k.realism) << "/" << int(k.quality);
        // Infantry of class 3 has no fire range: it reaches no farther than it closes.
        EXPECT_EQ(foot.reach, k.close);
    }
    EXPECT_EQ(contactRecord(south()).reach, 104727);
}

TEST_F(CombatTest, DistanceBandsCountTheBoundsBelow) {
    const struct {
        uint8_t arm;
        int64_t scaled;
        uint8_t band;
    } cases[] = {{ArmInfantry, 0, 0},   {ArmInfantry, 50, 0},  {ArmInfantry, 51, 1},   {ArmInfantry, 400, 5},
                 {ArmInfantry, 401, 6}, {ArmCavalry, 10000, 6}, {ArmArtillery, 100, 0}, {ArmArtillery, 101, 1},
                 {ArmArtillery, 1500, 6}, {ArmArtillery, 1501, 7}};
    for (const auto& k : cases) EXPECT_EQ(combat::distanceBand(k.arm, k.scaled), k.band) << int(k.arm) << " " << k.scaled;
}

TEST_F(CombatTest, AVolleyCostsTheTargetByRangeQualityAndChance) {
    duel(infantry(500), infantry(600), 5000);
    north().setTarget(&south().formation);
    north().engagement = EngagementFiring;
    north().reload = 300;
    // 5000 units is 71 in the scaled measure: band 1, base rate 5. Quality 100: 0; supply 200:
    // -1; morale 150: +1; fatigue only with its setting.
    Random rolls = options.random1;
    const int32_t up = int32_t(rolls.next() % 5);
    const int32_t down = int32_t(rolls.next() % 5);
    const int32_t rate = 5 + up - down;
    ASSERT_GT(rate, 0);
    fireVolley(north());
    EXPECT_EQ(north().reload, 300 & 0xFF);
    EXPECT_EQ(north().fired, 1);
    const uint32_t casualties = (500u * uint32_t(rate) - 1) / 100 + 1;
    EXPECT_EQ(south().regiment().menPresent, 600 - casualties);
    EXPECT_EQ(south().regiment().menPresent + south().regiment().menAbsent + south().regiment().menKilled, 600);
    ASSERT_EQ(ears.heard.size(), 1u);
    EXPECT_EQ(ears.heard[0].first, BattleEffect::Shotgun);
    // The next volley within five seconds of the game tick is not heard again.
    fireVolley(north());
    EXPECT_EQ(ears.heard.size(), 1u);
}

TEST_F(CombatTest, OneManFiringAtAnyPositiveRateHitsOne) {
    duel(infantry(1), infantry(600), 5000);
    north().setTarget(&south().formation);
    north().regiment().morale = 255;  // +2
    north().regiment().supply = 255;  // 0
    int hits = 0;
    for (int i = 0; i < 20; ++i) {
        const uint16_t before = south().regiment().menPresent;
        fireVolley(north());
        hits += before - south().regiment().menPresent;
    }
    // The rate is 3 to 11 here: every volley hits exactly one man.
    EXPECT_EQ(hits, 20);
}

TEST_F(CombatTest, TheTopBandOfTheFiveBandScalesTakesTheFourthEntry) {
    duel(infantry(500), infantry(500), 50000);
    RegimentUnit& r = north();
    r.regiment().quality = 250;
    const General* brigadier = northBrigade->commander.get();
    ASSERT_NE(brigadier, nullptr);
    northBrigade->commander->ratings[1] = 250;
    // The army leads the group: give it the top rating too.
    General* general = unit(northBrigade).formation.parent->parent->parent->commander.get();
    general->ratings[1] = 250;
    const Random saved = options.random1;
    const int32_t top = moraleValue(r);
    options.random1 = saved;
    northBrigade->commander->ratings[1] = 200;
    general->ratings[1] = 200;
    r.regiment().quality = 200;
    // Band 3 and band 4 add the same for the commanders; quality's five bands differ by 5.
    EXPECT_EQ(moraleValue(r), top + 5);
    EXPECT_EQ(combat::byBand(combat::volleyQuality, 4), 2);
    EXPECT_EQ(combat::byBand(combat::closeQuality, 4), 2);
}

TEST_F(CombatTest, MoraleTestsByValue) {
    duel(infantry(500), infantry(500), 50000);
    RegimentUnit& r = north();
    // Modifiers of -60 in all: every value below lies within a morale of 0 to 255.
    r.regiment().quality = 250;
    r.regiment().supply = 0;
    northBrigade->commander->ratings[1] = 0;
    const struct {
        int32_t value;
        int8_t type;   // the order type after the test
        bool routed;
    } orderCases[] = {{9, 3, false},  {10, 4, false}, {19, 4, false}, {20, 6, false},  {29, 6, false}, {30, 7, false},
                      {39, 7, false}, {40, 8, false}, {49, 8, false}, {50, 5, true}, {59, 5, true},  {60, 5, false}};
    for (const auto& k : orderCases) {
        r.order.type = OrderEntrench;
        r.flags &= uint8_t(~UnitRouted);
        moraleValueWillBe(r, k.value);
        EXPECT_EQ(moraleTestOrder(r), k.type != 5) << k.value;
        EXPECT_EQ(r.order.type, k.type) << k.value;
        EXPECT_EQ(r.isRouted(), k.routed) << k.value;
    }
    const struct {
        void (*test)(RegimentUnit&);
        int8_t from;
        int32_t value;
        int8_t type;
        bool routed;
    } withdrawals[] = {
        {moraleTestType6, 6, 50, 6, true},  {moraleTestType6, 6, 51, 8, false},  {moraleTestType6, 6, 99, 8, false},
        {moraleTestType6, 6, 100, 7, false}, {moraleTestType6, 6, 150, 6, false}, {moraleTestType7, 7, 80, 7, true},
        {moraleTestType7, 7, 81, 8, false}, {moraleTestType7, 7, 150, 7, false}, {moraleTestType8, 8, 100, 8, true},
        {moraleTestType8, 8, 101, 8, false},
    };
    for (const auto& k : withdrawals) {
        r.order.type = OrderType(k.from);
        r.flags &= uint8_t(~UnitRouted);
        moraleValueWillBe(r, k.value);
        k.test(r);
        EXPECT_EQ(r.order.type, k.type) << int(k.from) << " " << k.value;
        EXPECT_EQ(r.isRouted(), k.routed) << int(k.from) << " " << k.value;
        if (k.routed) {
            EXPECT_EQ(r.regiment().morale, 0);
        }
    }
}

TEST_F(CombatTest, LossesRoutBelowFiftyAndDestroyEveryCommandLeftWithout) {
    duel(infantry(120), infantry(500), 50000);
    RegimentUnit& r = north();
    const Formation* division = northBrigade->parent;
    applyLosses(r, 70);
    EXPECT_EQ(r.regiment().menPresent, 50);
    EXPECT_FALSE(r.isRouted());
    applyLosses(r, 1);
    EXPECT_TRUE(r.isRouted());
    EXPECT_FALSE(r.isDestroyed());
    applyLosses(r, 500);  // more than it has
    EXPECT_EQ(r.regiment().menPresent, 0);
    EXPECT_EQ(r.regiment().menAbsent + r.regiment().menKilled, 120);
    EXPECT_TRUE(r.isDestroyed());
    for (const Formation* f = northBrigade; f && f->battleUnit; f = f->parent) EXPECT_TRUE(unit(f).isDestroyed()) << int(f->level);
    EXPECT_TRUE(unit(division).isDestroyed());
    EXPECT_FALSE(south().isDestroyed());
}

TEST_F(CombatTest, EachLossThatCompletesAFigureScattersOneSetOfMarkersByArm) {
    const struct {
        RegimentSpec regiment;
        size_t markers;
    } cases[] = {{infantry(500), 1}, {cavalry(280), 2}, {artillery(300), 3}};
    for (const auto& k : cases) {
        SideList list;
        Command c = addCommand(list, 2, {0, 0});
        Formation* b = addBrigade(list, c.division, {0, 0}, {k.regiment});
        c.army->createBattleUnits();
        RegimentUnit& r = regimentUnit(regimentsOf(b)[0]);
        battle->effectObjects->clear();
        const uint32_t per = uint32_t(r.menPerFigure());
        applyLosses(r, per - 1);
        EXPECT_EQ(SceneryIterator(*battle->effectObjects).next(), nullptr);
        // Three figures at once still make one set.
        applyLosses(r, 3 * per);
        std::vector<uint8_t> types;
        SceneryIterator it(*battle->effectObjects);
        while (const GridObject* o = it.next()) types.push_back(static_cast<const SceneryObject*>(o)->type());
        EXPECT_EQ(types.size(), k.markers) << int(k.regiment.arm);
        EXPECT_EQ(r.figureRemainder, (per - 1 + 3 * per) % per);
        for (uint8_t t : types) EXPECT_TRUE(t == MarkerSide2 || t == MarkerMounted || t == MarkerGuns);
        list.deleteBattleUnits();
    }
}

TEST_F(CombatTest, AGoneTargetLeavesTheRegimentTurningOnItsOwnHeading) {
    duel(infantry(500), infantry(500), 20000);
    RegimentUnit& r = north();
    r.setTarget(&south().formation);
    r.heading = 0x4000;
    south().formation.battleUnit.reset();
    changeOrderType(r, OrderWithdrawMedium);
    EXPECT_EQ(r.order.point, battlegeo::along(r.position, 6981, 0xC000));
    rout(r);
    EXPECT_EQ(r.facing, 0xC000);
    EXPECT_EQ(r.heading, 0xC000);
}

TEST_F(CombatTest, AFiringRegimentWhoseTargetIsGoneStopsFiringAndKeepsItsFacing) {
    duel(infantry(500), infantry(500), 20000);
    RegimentUnit& r = north();
    scanEnemy(r);
    ASSERT_EQ(r.target(), &south().formation);
    ASSERT_EQ(r.engagement, EngagementFiring);
    r.facing = r.heading = 0x1000;
    south().formation.battleUnit.reset();
    later(100);
    r.advanceTo(battle->clock);
    EXPECT_EQ(r.target(), nullptr);
    EXPECT_EQ(r.engagement, EngagementNone);
    EXPECT_EQ(r.facing, 0x1000);
}

TEST_F(CombatTest, ARegimentWithoutABrigadeUnitKeepsItsOwnOrderAndIsItsOwnGuide) {
    duel(infantry(500), infantry(500), 20000);
    RegimentUnit& r = north();
    r.setTarget(&south().formation);
    r.order = BattleOrder(OrderAdvance, {1000, 2000});
    r.slotGuide = &r.formation;
    northBrigade->battleUnit.reset();
    dropTarget(r);
    EXPECT_EQ(r.order, BattleOrder(OrderAdvance, {1000, 2000}));
    MapPoint goal;
    r.slotGuide = &south().formation;  // a guide that will be gone
    regimentsOf(southBrigade)[0]->battleUnit.reset();
    EXPECT_FALSE(r.slotTarget(goal));
    EXPECT_EQ(goal, (MapPoint{1000, 2000}));
    EXPECT_EQ(r.slotGuide, nullptr);
    later(100);
    r.advanceTo(battle->clock);
}

TEST_F(CombatTest, AReactionThatSwingsBetweenTwoOrdersStopsAfterItsRestarts) {
    duel(infantry(500), infantry(500), 50000);
    RegimentUnit& r = north();
    const ContactRecord own = contactRecord(r), enemy = contactRecord(south());
    auto reset = [&](uint8_t morale) {
        r.order.type = OrderAttack;
        r.setTarget(nullptr);
        r.combat &= uint8_t(~(CombatApproachTest | CombatCloseTest));
        r.engagement = EngagementNone;
        r.regiment().morale = morale;
    };
    reset(100);
    Random peekModifiers = options.random1;
    const int32_t firstUp = int32_t(peekModifiers.next() % 20);
    const int32_t firstDown = int32_t(peekModifiers.next() % 20);
    const int32_t mods = moraleValue(r) - 100 - (firstUp - firstDown);
    // Ordered to charge (2), a value of 30-59 makes it fire (1); firing, 60 or more sends it
    // charging again. Find where the generator keeps it swinging past the restarts allowed.
    constexpr int Restarts = 3, Rounds = Restarts + 1;
    Random walk = options.random1;
    bool found = false;
    for (int n = 0; n < 100000 && !found; ++n, walk.next()) {
        Random peek = walk;
        bool swings = true;
        for (int k = 0; k <= Rounds && swings; ++k) {
            const int32_t up = int32_t(peek.next() % 20);
            const int32_t v = 60 + mods + up - int32_t(peek.next() % 20);
            swings = k % 2 == 0 ? v >= 30 && v < 60 : v >= 60;
        }
        found = swings;
        if (found) options.random1 = walk;
    }
    ASSERT_TRUE(found);
    reset(60);
    const Random before = options.random1;
    reactToEnemy(own, enemy, 3000, Restarts);
    // One value a round: it stops after its rounds although the swing would go on.
    EXPECT_EQ(drawsBetween(before, options.random1, 1000), 2 * Rounds);
    EXPECT_EQ(r.order.type, 2);
}

} // namespace

namespace {

TEST_F(CombatTest, ARegimentThatLosesItsLastManInCloseCombatFightsNoFurther) {
    Command a = addCommand(sides(), 1, {0, 0});
    Command b = addCommand(sides(), 2, {2000, 0});
    Formation* lone = addBrigade(sides(), a.division, {0, 0}, {infantry(1)});
    Formation* many = addBrigade(sides(), b.division, {2000, 0}, {infantry(900), infantry(900)});
    makeUnits(sides());
    RegimentUnit& r = regimentUnit(regimentsOf(lone)[0]);
    const std::vector<Regiment*> enemies = regimentsOf(many);
    // Both enemy blocks touch the lone man; the first fight takes him.
    for (Regiment* e : enemies) regimentUnit(e).position = {1000, 0};
    r.regiment().quality = 0;
    scanEnemy(r);
    ASSERT_TRUE(r.isDestroyed());
    EXPECT_EQ(regimentUnit(enemies[0]).engagement, EngagementClose);
    EXPECT_EQ(regimentUnit(enemies[1]).engagement, EngagementNone);
    EXPECT_EQ(regimentUnit(enemies[1]).regiment().menPresent, 900);
}

} // namespace

namespace {

// A withdrawal counts its own way: a regiment that marched far before withdrawing out of reach
// does not turn to fire at its first step, but only once the withdrawal has gone its length.
TEST_F(CombatTest, AWithdrawalOutOfReachCountsItsOwnWay) {
    duel(cavalry(400), infantry(600), 30000);
    RegimentUnit& r = north();
    r.distanceWalked = 500000;  // the march that brought it here
    moraleValueWillBe(r, 200);
    r.setOrder(BattleOrder(OrderWithdrawShort, {-20000, 0}));
    ASSERT_EQ(r.order.type, 6);
    int outOfReach = 0;
    for (int i = 0; i < 100 && r.order.type == 6; ++i) {
        later(100);
        r.advanceTo(battle->clock);
        if (!r.isMoving()) break;
        if (r.combat & CombatOutOfReach) ++outOfReach;
        EXPECT_FALSE(r.engagement == EngagementFiring && r.distanceWalked < 3490) << "walked " << r.distanceWalked;
    }
    EXPECT_GT(outOfReach, 10);
}

} // namespace
