// The loop core of the battle screen on one machine: the clock step, the unit update cycle and
// its end tests, the pauses, the battle orders with their checks, and small battles played to
// their end alike twice.
#include "battle/game/battle_loop.h"

#include <gtest/gtest.h>

#include "battle/combat/contact.h"
#include "battle/combat/fire.h"
#include "battle/game/battle_messages.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"

using namespace battle_test;

namespace {

class LoopTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        battle->clock.rate = 240;  // 24 game seconds in 8 ticks
    }
    LinkTestEnvironment env;
};

std::vector<FormationUnit*> unitsOfSide(const SideList& sides, uint8_t side) {
    std::vector<FormationUnit*> all;
    for (Formation* f : army_test::everyFormation(sides))
        if (FormationUnit* u = unitOf(f); u && f->side() == side) all.push_back(u);
    return all;
}

TEST_F(LoopTest, ASideGoneFromTheFieldEndsTheBattleAtTheEndOfTheNextFullCycle) {
    buildBrigadeDuel(sides());
    HeadlessBattle headless(*battle);
    tickTimer->waitTicks(8);
    EXPECT_EQ(headless.pass(), BattleGoesOn);
    // Every unit of side 2 is struck off; the units go when the cycle next reaches them.
    for (FormationUnit* u : unitsOfSide(sides(), 2)) u->flags |= UnitDestroyed;
    tickTimer->waitTicks(8);
    EXPECT_EQ(headless.pass(), BattleSideGone);
    // The army's unit went first; what stood below it stays struck off until the battle ends.
    EXPECT_EQ(pathOf(sides(), 2, {1})->battleUnit, nullptr);
    for (FormationUnit* u : unitsOfSide(sides(), 2)) EXPECT_TRUE(u->isDestroyed());
}

TEST_F(LoopTest, ASideRoutedOrOffTheFieldCountsAsGone) {
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how);
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        battle->clock.rate = 240;
        levelGround(*battle->terrain);
        buildBrigadeDuel(sides());
        for (FormationUnit* u : unitsOfSide(sides(), 2)) {
            // Routed regiments, and every command standing off the field, hold no ground.
            if (how == 0) u->position = {470000, u->position.y};
            if (u->level() == LevelRegiment) u->flags |= how == 0 ? 0 : UnitRouted;
            else u->position = {-470000, 0};
        }
        HeadlessBattle headless(*battle);
        tickTimer->waitTicks(8);
        EXPECT_EQ(headless.pass(), BattleSideGone);
    }
}

TEST_F(LoopTest, NightfallEndsTheBattleAndOutranksASideGone) {
    buildBrigadeDuel(sides());
    battle->clock.timeOfDay = Nightfall - 100;
    {
        HeadlessBattle headless(*battle);
        tickTimer->waitTicks(8);
        EXPECT_EQ(headless.pass(), BattleNightfall);
    }
    // A battle already at nightfall when its loop starts ends after one pass, with 1 even when
    // a side is gone in the same pass.
    battle->clock.timeOfDay = Nightfall + 5;
    for (FormationUnit* u : unitsOfSide(sides(), 2)) u->flags |= UnitDestroyed;
    HeadlessBattle again(*battle);
    EXPECT_EQ(again.pass(), BattleNightfall);
}

TEST_F(LoopTest, NeitherTheSetUpNorAPauseBecomesOneLongClockStep) {
    buildBrigadeDuel(sides());
    tickTimer->waitTicks(800);  // the set-up took ten seconds
    HeadlessBattle headless(*battle);
    const GameTime start = battle->clock;
    tickTimer->waitTicks(8);
    headless.pass();
    GameTime step = battle->clock;
    step.subtract(start);
    EXPECT_LE(step.timeOfDay, 2500u);  // about 8 ticks at 240 game seconds a second
    EXPECT_GE(step.timeOfDay, 2300u);
    // Paused for ten seconds: the clock and the units stand, and the next step is short.
    const GameTime before = battle->clock;
    const uint64_t hash = battleHash(*battle);
    for (int i = 0; i < 100; ++i) {
        tickTimer->waitTicks(8);
        headless.pass(true);
    }
    EXPECT_EQ(battle->clock, before);
    EXPECT_EQ(battleHash(*battle), hash);
    tickTimer->waitTicks(8);
    headless.pass();
    step = battle->clock;
    step.subtract(before);
    EXPECT_LE(step.timeOfDay, 2500u);
}

TEST_F(LoopTest, IndependentCommandsOffTheFieldMarchForItsCentre) {
    Command north = addCommand(sides(), 1, {600000, 0});
    Formation* away = addBrigade(sides(), north.division, {600000, 0}, {infantry()});
    Formation* near = addBrigade(sides(), north.division, {10000, 0}, {infantry()});
    Formation* dependent = addBrigade(sides(), north.division, {600000, 0}, {infantry()});
    Command south = addCommand(sides(), 2, {0, -491520});
    Formation* southAway = addBrigade(sides(), south.division, {0, -491520}, {infantry()});
    for (Formation* b : {away, near, southAway}) b->setIndependent(true);
    makeUnits(sides());
    for (Formation* b : {away, near, southAway}) b->createBattleUnits();
    // As a battle file leaves them: everyone holds where he stands.
    for (Formation* f : army_test::everyFormation(sides()))
        if (FormationUnit* u = unitOf(f)) u->order = BattleOrder(OrderHold, u->position);
    HeadlessBattle headless(*battle);
    EXPECT_EQ(unit(away).order, BattleOrder(OrderMarch, {0, 0}));
    EXPECT_EQ(unit(southAway).order, BattleOrder(OrderMarch, {0, 0}));  // on the edge is off the field
    EXPECT_EQ(unit(near).order.type, OrderHold);
    EXPECT_EQ(unit(dependent).order.type, OrderHold);
    EXPECT_EQ(unit(north.army).order, BattleOrder(OrderMarch, {0, 0}));  // armies are independent
    EXPECT_EQ(unit(north.corps).order.type, OrderHold);
    EXPECT_EQ(regimentUnit(regimentsOf(away)[0]).order.type, OrderHold);
}

TEST_F(LoopTest, TheCycleDeletesADestroyedUnitWhenItReachesIt) {
    buildBrigadeDuel(sides());
    Formation* brigade = pathOf(sides(), 2, {1, 1, 1, 1});
    Regiment* horse = asRegiment(pathOf(sides(), 2, {1, 1, 1, 1, 2}));
    applyLosses(regimentUnit(horse), 10000);
    ASSERT_TRUE(unit(horse).isDestroyed());
    EXPECT_FALSE(unit(brigade).isDestroyed());
    HeadlessBattle headless(*battle);
    tickTimer->waitTicks(8);
    EXPECT_EQ(headless.pass(), BattleGoesOn);
    EXPECT_EQ(horse->battleUnit, nullptr);
    // The brigade closed its line without the lost regiment.
    for (Regiment* r : regimentsOf(brigade)) {
        if (r->battleUnit) {
            EXPECT_NE(regimentUnit(r).slotGuide, horse);
        }
    }
}

// A message 20 as the peer or this machine sends it.
LinkMessage orderMessage(uint32_t reference, int8_t type, MapPoint target, GameTime sent, bool fromPeer,
                         uint16_t length = BattleUnitOrderSize) {
    LinkMessage m;
    m.type = BattleUnitOrder;
    m.fromPeer = fromPeer;
    m.length = length;
    uint8_t* bytes = encodeBattleOrder({reference, type, target, sent});
    std::copy(bytes, bytes + BattleUnitOrderSize, m.payload);
    delete[] bytes;
    return m;
}

TEST_F(LoopTest, BattleOrdersAreCheckedBeforeTheyAreQueued) {
    buildBrigadeDuel(sides());
    const uint32_t brigade1 = encodeUnitRef(sides(), pathOf(sides(), 1, {1, 1, 1, 1}));
    const uint32_t brigade2 = encodeUnitRef(sides(), pathOf(sides(), 2, {1, 1, 1, 1}));
    const uint32_t root1 = encodeUnitRef(sides(), sides().find(1));
    const GameTime now = battle->clock;
    const struct Case {
        const char* name;
        LinkMessage message;
        OrderVerdict verdict;
    } cases[] = {
        {"own", orderMessage(brigade1, 1, {1000, 2000}, now, false), OrderVerdict::Queued},
        {"peer's own", orderMessage(brigade2, 1, {1000, 2000}, now, true), OrderVerdict::Queued},
        {"short", orderMessage(brigade1, 1, {0, 0}, now, false, 18), OrderVerdict::BadLength},
        {"unknown", orderMessage(brigade1 + (9u << 16), 1, {0, 0}, now, false), OrderVerdict::UnknownUnit},
        {"no unit", orderMessage(root1, 1, {0, 0}, now, false), OrderVerdict::NoUnit},
        {"other side", orderMessage(brigade2, 1, {0, 0}, now, false), OrderVerdict::OtherSide},
        {"peer sends ours", orderMessage(brigade1, 1, {0, 0}, now, true), OrderVerdict::OtherSide},
        {"type 9", orderMessage(brigade1, 9, {0, 0}, now, false), OrderVerdict::BadType},
        {"type -1", orderMessage(brigade1, -1, {0, 0}, now, false), OrderVerdict::BadType},
        {"edge", orderMessage(brigade1, 1, {491520, -491520}, now, false), OrderVerdict::Queued},
        {"past x", orderMessage(brigade1, 1, {491521, 0}, now, false), OrderVerdict::OffField},
        {"past z", orderMessage(brigade1, 1, {0, -491521}, now, false), OrderVerdict::OffField},
        {"far", orderMessage(brigade1, 1, {INT32_MIN, 0}, now, false), OrderVerdict::OffField},
        {"day's end", orderMessage(brigade1, 1, {0, 0}, GameTime(now.day, CentisecondsPerDay - 1), false), OrderVerdict::Queued},
        {"no time", orderMessage(brigade1, 1, {0, 0}, GameTime(now.day, CentisecondsPerDay), false), OrderVerdict::BadTime},
        {"the day before", orderMessage(brigade1, 1, {0, 0}, GameTime(uint16_t(now.day - 1), now.timeOfDay), false),
         OrderVerdict::BadDate},
        {"a day far ahead", orderMessage(brigade2, 1, {0, 0}, GameTime(65535, 0), true), OrderVerdict::BadDate},
    };
    HeadlessBattle headless(*battle);
    std::vector<OrderVerdict> verdicts;
    headless.loop().onOrderVerdict = [&](OrderVerdict v) { verdicts.push_back(v); };
    for (const Case& k : cases) headless.loop().onMessage(k.message);
    EXPECT_TRUE(verdicts.empty());  // nothing before the clock step's sync point
    tickTimer->waitTicks(8);
    headless.pass();
    ASSERT_EQ(verdicts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(verdicts[i], cases[i].verdict) << cases[i].name;

    // A queue holds 64 orders at most.
    verdicts.clear();
    GameTime late(now.day, Nightfall - 1);
    FormationUnit& b = unit(pathOf(sides(), 1, {1, 1, 1, 1}));
    const size_t waiting = b.queue.size();
    for (size_t i = waiting; i <= MaxQueuedOrders; ++i) headless.loop().onMessage(orderMessage(brigade1, 3, {0, 0}, late, false));
    tickTimer->waitTicks(8);
    headless.pass();
    EXPECT_EQ(b.queue.size(), MaxQueuedOrders);
    ASSERT_FALSE(verdicts.empty());
    EXPECT_EQ(verdicts.back(), OrderVerdict::QueueFull);
}

TEST_F(LoopTest, AnOrderTakesEffectAtItsSendersTime) {
    buildBrigadeDuel(sides());
    Formation* brigade = pathOf(sides(), 1, {1});
    HeadlessBattle headless(*battle);
    tickTimer->waitTicks(8);
    headless.pass();
    GameTime later = battle->clock;
    later.add(60000);
    std::vector<OrderVerdict> verdicts;
    headless.loop().onOrderVerdict = [&](OrderVerdict v) { verdicts.push_back(v); };
    headless.loop().onMessage(orderMessage(encodeUnitRef(sides(), brigade), 2, {0, 0}, later, false));
    for (int i = 0; i < 5; ++i) {
        tickTimer->waitTicks(8);
        headless.pass();
    }
    EXPECT_EQ(unit(brigade).order, BattleOrder(OrderMarch, {0, 0}));  // armies start for the centre
    while (battle->clock.notAfter(later)) {
        tickTimer->waitTicks(8);
        headless.pass();
    }
    EXPECT_EQ(verdicts, std::vector<OrderVerdict>{OrderVerdict::Queued});
    EXPECT_EQ(unit(brigade).order, BattleOrder(OrderAttack, {0, 0}));
}

TEST_F(LoopTest, ScriptedBattlesPlayToTheirEndAlikeTwice) {
    struct Fixture {
        const char* name;
        void (*build)(SideList&);
        std::vector<ScriptedOrder> (*script)();
    } fixtures[] = {{"a brigade a side", buildBrigadeDuel, duelScript}, {"two divisions a side", buildDivisions, divisionsScript}};
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        PlayedBattle runs[2];
        for (PlayedBattle& run : runs) {
            options.seedGenerators(1863);
            currentBattle = nullptr;
            battle = std::make_unique<BattleGame>(nullptr);
            currentBattle = battle.get();
            battle->clock.day = 900;
            battle->clock.timeOfDay = Morning;
            battle->clock.rate = 240;
            const uint8_t codes[9] = {7, 7, 3, 9, 7, 3, 9, 8, 3};
            battle->terrain->generate(codes, options.random1, *battle->fieldObjects);
            f.build(sides());
            ScriptedCommander commander(f.script(), true);
            run = playToTheEnd(*battle, [&](BattleLoop& loop) { commander.sendDue(*battle, loop); });
        }
        EXPECT_TRUE(runs[0].result == BattleNightfall || runs[0].result == BattleSideGone);
        EXPECT_EQ(runs[0].result, runs[1].result);
        EXPECT_EQ(runs[0].hashes, runs[1].hashes);
        EXPECT_GT(runs[0].killed, 0u);
        EXPECT_GT(runs[0].markers, 0);
    }
}

} // namespace

namespace {

TEST_F(LoopTest, AClockStalledForLongStepsTheWholeStall) {
    buildBrigadeDuel(sides());
    HeadlessBattle headless(*battle);
    battle->clock.timeOfDay = 0;
    // 40 minutes of ticks at 240 game seconds a second: 160 game hours, past 32 bits on the way.
    headless.loop().stepClock(40 * 60 * TicksPerSecond);
    EXPECT_EQ(battle->clock.day, 906);
    EXPECT_EQ(battle->clock.timeOfDay, 16 * CentisecondsPerHour);
}

TEST_F(LoopTest, ThePlannerIsAskedWhenItsSideIsThreatenedFinishesAMoveOrFallsBack) {
    options.players = 1;  // the computer commands side 2
    buildDivisions(sides());
    auto planner = std::make_unique<RecordingPlanner>();
    RecordingPlanner& calls = *planner;
    battle->aiPlanner = std::move(planner);
    HeadlessBattle headless(*battle);
    tickTimer->waitTicks(8);
    headless.pass();
    // The player sends a brigade at the enemy's line: the enemy's nearest regiment is close
    // to the point, so its group is threatened.
    Formation* brigade = pathOf(sides(), 1, {1, 1, 1, 2});
    std::vector<OrderVerdict> verdicts;
    headless.loop().onOrderVerdict = [&](OrderVerdict v) { verdicts.push_back(v); };
    sendBattleOrder(*battle, *brigade, OrderAttack, {80000, -45000});
    tickTimer->waitTicks(8);
    headless.pass();
    EXPECT_EQ(verdicts, std::vector<OrderVerdict>{OrderVerdict::Queued});
    EXPECT_EQ(unit(brigade).order.type, 2);
    ASSERT_FALSE(calls.threats.empty());
    EXPECT_EQ(calls.threats[0].first, brigade);
    EXPECT_EQ(calls.threats[0].second->side(), 2);
    EXPECT_TRUE(calls.threats[0].second->isIndependent());
    // An independent command of the computer's side that has arrived is planned anew.
    Formation* army = pathOf(sides(), 2, {1});
    unit(army).control |= ControlNewOrder;
    unit(army).order = BattleOrder(OrderMarch, {0, 0});
    for (int i = 0; i < 3; ++i) {
        tickTimer->waitTicks(8);
        headless.pass();
    }
    EXPECT_NE(std::find(calls.replans.begin(), calls.replans.end(), army), calls.replans.end());
    // A regiment of the computer's side that turns to withdraw reports its group.
    RegimentUnit& r = regimentUnit(pathOf(sides(), 2, {1, 1, 1, 1, 1}));
    changeOrderType(r, OrderWithdrawMedium);
    ASSERT_FALSE(calls.fallBacks.empty());
    EXPECT_EQ(calls.fallBacks.back(), r.formation.independentAncestor());
    // The player's own never are.
    const size_t before = calls.fallBacks.size();
    changeOrderType(regimentUnit(pathOf(sides(), 1, {1, 1, 1, 1, 1})), OrderWithdrawMedium);
    EXPECT_EQ(calls.fallBacks.size(), before);
    battle->aiPlanner.reset();
}

} // namespace
