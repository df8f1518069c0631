// What a fought battle comes to: an outcome only for the results that end it, decided by the
// losses alone whoever left the field, random losses on top only when it was ended by
// agreement, and outside a campaign no orders and no points.
#include <gtest/gtest.h>

#include "battle/entries/campaign_battle.h"
#include "battle/game/battle_game.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/encounter.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/game/scripted_battle.h"
#include "tests/shell/link/machine_turns.h"

namespace {

using namespace battle_test;

class FoughtOutcomeTest : public BattleTest {};

// The losses alone decide a battle, whoever left the field: a side that marched off loses
// only what its losses lose it.
TEST_F(FoughtOutcomeTest, TheLossesAloneDecideWhoeverLeftTheField) {
    struct Case {
        const char* name;
        int32_t result;
        uint8_t side1Absent, side2Absent;
        uint16_t side1Killed;  // in the fight
        uint8_t winner;
    } cases[] = {
        {"the Confederates marched off", 3, 0, 1, 0, ResultDraw},
        {"the Union marched off", 3, 1, 0, 0, ResultDraw},
        {"both gone", 3, 1, 1, 0, ResultDraw},
        {"nightfall", 1, 0, 1, 0, ResultDraw},
        {"the Confederates marched off, the Union's losses decide", 3, 0, 1, 300, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideList list;
        Command north = addCommand(list, 1, {-100000, 0});
        Formation* brigade = addBrigade(list, north.division, {-100000, 0}, {infantry(800)});
        Command south = addCommand(list, 2, {100000, 0});
        addBrigade(list, south.division, {100000, 0}, {infantry(800)});
        BattleGame fought(&list);
        currentBattle = &fought;
        Encounter e({0, 0}, GameTime(900, Morning), EncounterBattle);
        e.appendParticipant(north.army, {900, Morning});
        e.appendParticipant(south.army, {900, Morning});
        BattleOutcome out;
        const BattleLoopRunner run = [&](BattleGame& b, uint8_t) {
            b.side1Absent = c.side1Absent;
            b.side2Absent = c.side2Absent;
            Regiment* r = asRegiment(brigade->firstChild);
            r->menPresent = uint16_t(r->menPresent - c.side1Killed);
            r->menKilled = uint16_t(r->menKilled + c.side1Killed);
            return c.result;
        };
        fightBattle(fought, &e, 1, run, nullptr, &out);
        EXPECT_EQ(out.result, c.winner);
        currentBattle = battle.get();
    }
}

// The Confederates pulled back off the field before a shot was fired: the loop ends the battle
// with a side gone, nobody fell, and the campaign takes the draw: both sides hold where they
// stand, neither is sent away, no points move.
TEST_F(FoughtOutcomeTest, ASidePulledBackOffTheFieldHoldsAfterADrawnBattle) {
    LinkTestEnvironment env;
    battle->clock.rate = 240;
    buildBrigadeDuel(sides());
    for (Formation* f : army_test::everyFormation(sides()))
        if (FormationUnit* u = unitOf(f); u && f->side() == 2) u->position = {OnFieldHalf + 40000, u->position.y};
    Formation* north = pathOf(sides(), 1, {1});
    Formation* south = pathOf(sides(), 2, {1});
    Encounter e({0, 0}, GameTime(900, Morning), EncounterBattle);
    e.appendParticipant(north, {900, Morning});
    e.appendParticipant(south, {900, Morning});
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    const VictoryPoints points = currentCampaign->points;
    BattleOutcome out;
    const BattleLoopRunner run = [](BattleGame& b, uint8_t) { return playToTheEnd(b, nullptr).result; };
    const int32_t ended = fightBattle(*battle, &e, 1, run, nullptr, &out);
    const VictoryPoints after = currentCampaign->points;
    makeCurrentCampaign(nullptr);
    EXPECT_EQ(ended, BattleSideGone);
    EXPECT_EQ(out.lossesSide1() + out.lossesSide2(), 0);
    EXPECT_EQ(out.result, ResultDraw);
    for (const Formation* f : {north, south}) {
        EXPECT_EQ(f->destinationOrder.type, OrderHold) << int(f->side());
        EXPECT_EQ(f->destinationOrder.point, f->position) << int(f->side());
    }
    EXPECT_EQ(after.csa, points.csa);
    EXPECT_EQ(after.usa, points.usa);
}

TEST_F(FoughtOutcomeTest, OnlyAnEndedBattleHasAnOutcomeAndOnlyAnAgreedEndAddsRandomLosses) {
    struct Case {
        int32_t result;
        bool decided, randomLosses;
    } cases[] = {{-2, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
    ASSERT_EQ(currentCampaign, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        options.seedGenerators(1863);
        SideList list;
        Command north = addCommand(list, 1, {-100000, 0});
        addBrigade(list, north.division, {-100000, 0}, {infantry(800), infantry(700), artillery(120)});
        Command south = addCommand(list, 2, {100000, 0});
        addBrigade(list, south.division, {100000, 0}, {infantry(900), cavalry(400)});
        BattleGame fought(&list);
        currentBattle = &fought;
        Encounter e({0, 0}, GameTime(900, Morning), EncounterBattle);
        e.appendParticipant(north.army, {900, Morning});
        e.appendParticipant(south.army, {900, Morning});
        const OrderRecord northOrders = north.army->destinationOrder, southOrders = south.army->destinationOrder;
        const uint32_t men = list.find(1)->totalMen() + list.find(2)->totalMen();

        BattleOutcome out;
        out.result = 99;
        const BattleLoopRunner run = [&](BattleGame& b, uint8_t aiFlag) {
            EXPECT_EQ(&b, &fought);
            EXPECT_EQ(aiFlag, 1);
            return c.result;
        };
        EXPECT_EQ(fightBattle(fought, &e, 1, run, nullptr, &out), c.result);
        EXPECT_EQ(out.result != 99, c.decided);
        const uint32_t after = list.find(1)->totalMen() + list.find(2)->totalMen();
        EXPECT_EQ(after < men, c.randomLosses);
        if (c.decided) {
            EXPECT_EQ(out.lossesSide1() + out.lossesSide2() > 0, c.randomLosses);
        }
        // A stand-alone battle: nobody is ordered anywhere afterwards.
        EXPECT_EQ(north.army->destinationOrder.type, northOrders.type);
        EXPECT_EQ(south.army->destinationOrder.type, southOrders.type);
        EXPECT_EQ(north.army->destinationOrder.point, northOrders.point);
        currentBattle = battle.get();
    }
}

} // namespace
