// Two players over the linked pair play ten days of a campaign in the real theatre, the Union on
// machine 0 and the Confederacy on machine 1, each with its own game. The day loop's pieces run
// as the day loop runs them: at night each machine sends its side's unit orders and its night
// clock and pumps an orders receiver to a sync point (the orders screen's messages, applied as
// the orders screen applies them); by day a movement receiver is pumped to a sync point before
// each of the thirteen hours; then the daily pass and the day's battles, resolved (as when both
// players choose to resolve). After every night both clocks agree, and after every day both
// campaigns hash alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/army/army_services.h"
#include "campaign/world/map_orders.h"
#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/screens/orders_screen.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/screens/theatre_orders.h"
#include "tests/shell/link/link_pair.h"

namespace {

constexpr int Days = 10;

class Reports : public CampaignReportSink {
public:
    void showReport(const char* text, const char*) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class NightOrders : public LinkReceiver {
public:
    explicit NightOrders(CampaignGame& game) : LinkReceiver("CampaignOrder"), game_(game) {}
    void onMessage(LinkMessage* m) override {
        if (m->type == UnitOrder) ordersApplied += applyUnitOrderMessage(*game_.world, *m);
        if (m->type == CampaignClock) followPeerClock(game_, *m);
    }
    int ordersApplied = 0;

private:
    CampaignGame& game_;
};

class DayMoves : public LinkReceiver {
public:
    DayMoves() : LinkReceiver("CampaignMove") {}
    void onMessage(LinkMessage*) override {}
};

struct Machine {
    std::unique_ptr<CampaignGame> game;
    Reports reports;
    std::vector<uint64_t> hashes;
    std::vector<GameTime> nightClocks;
    int ordersSent = 0, ordersApplied = 0, battles = 0;
};

TEST(CampaignPair, TenDaysInTheTheatreWithOrdersOnBothSidesKeepBothMachinesInStep) {
    LinkPair pair(25);
    for (int side = 0; side < 2; ++side)
        if (!theatre_orders::copyTheatre(pair.machine(side).directory)) GTEST_SKIP() << "the data tree has not been built";
    Machine machines[2];
    pair.onTurn = [&machines](int side) { currentCampaign = machines[side].game.get(); };
    orderOfBattleServices = {};
    orderOfBattleServices.activeSideList = campaignSideList;

    auto script = [&](int side) {
        return [&, side] {
            Machine& m = machines[side];
            pair.machine(side).defaultAnswer = 0;  // keep waiting for the other
            gameOptions->ownSide = uint8_t(side + 1);
            gameOptions->seedGenerators(1861);
            m.game = std::make_unique<CampaignGame>();
            currentCampaign = m.game.get();
            CampaignGame& game = *m.game;
            game.createNewWorld();
            game.reportSink = &m.reports;
            std::vector<Formation*> taken;
            for (int day = 0; day < Days; ++day) {
                // The night: this side's orders and a clock that ran on a little further here
                // than there.
                NightOrders night(game);
                for (const auto& o : theatre_orders::ordersOfDay(*game.world, day, uint8_t(side + 1), taken))
                    m.ordersSent += sendUnitOrderMessage(*game.world, o.formation, o.order) >= 0;
                game.clock.advance(uint32_t(side + 1) * 6000 * (day % 3 + 1));
                game.refreshDate();
                gameOptions->link->sendMessage(CampaignClock, encodeCampaignClock(game.clock.day, game.clock.timeOfDay),
                                               CampaignClockSize);
                night.pump(true);
                night.pump(true);
                m.ordersApplied += night.ordersApplied;
                m.nightClocks.push_back(game.clock);
                // The day.
                game.startMorning();
                game.world->prepareDay(game.clock, [&m](const char* text, const char*) { m.reports.texts.push_back(text); }, &game);
                DayMoves move;
                while (game.clock.timeOfDay >= MorningTime && game.clock.timeOfDay < EveningTime) {
                    move.pump(true);
                    moveOneHour(*game.world, &game, game.clock, CentisecondsPerHour);
                    game.clock.advance(CentisecondsPerHour);
                    game.refreshDate();
                }
                move.pump(true);
                game.world->dailyPass(game.date.month);
                game.flags |= CampaignNight;
                while (std::unique_ptr<Encounter> encounter = game.world->encounters.popEncounter()) {
                    if (encounter->kind == EncounterNothingToFight) continue;
                    ++m.battles;
                    BattleOutcome outcome;
                    outcome.compute(encounter.get(), nullptr, true, &game);
                    game.balance = CampaignGame::balanceOf(game.points);
                    raiseBattleCommanderRatings(*game.world, *encounter);
                }
                m.hashes.push_back(campaignHash(game));
            }
        };
    };
    pair.run(script(0), script(1));
    currentCampaign = nullptr;
    orderOfBattleServices = {};

    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(pair.machine(side).error, "");
        ASSERT_EQ(machines[side].hashes.size(), size_t(Days));
    }
    const Machine& union_ = machines[0];
    const Machine& confederacy = machines[1];
    EXPECT_EQ(union_.hashes, confederacy.hashes);
    ASSERT_EQ(union_.nightClocks.size(), confederacy.nightClocks.size());
    for (size_t day = 0; day < union_.nightClocks.size(); ++day) {
        EXPECT_EQ(union_.nightClocks[day].day, confederacy.nightClocks[day].day) << day;
        EXPECT_EQ(union_.nightClocks[day].timeOfDay, confederacy.nightClocks[day].timeOfDay) << day;
    }
    // Every order of both sides was applied on both machines, and the war moved on each day.
    EXPECT_EQ(size_t(union_.ordersSent), theatre_orders::scriptedOrders(1));
    EXPECT_EQ(size_t(confederacy.ordersSent), theatre_orders::scriptedOrders(2));
    EXPECT_EQ(union_.ordersApplied, union_.ordersSent + confederacy.ordersSent);
    EXPECT_EQ(confederacy.ordersApplied, union_.ordersApplied);
    EXPECT_GT(union_.battles, 0);
    EXPECT_EQ(union_.battles, confederacy.battles);
    EXPECT_EQ(union_.reports.texts, confederacy.reports.texts);
    for (size_t day = 1; day < union_.hashes.size(); ++day) EXPECT_NE(union_.hashes[day], union_.hashes[day - 1]) << day;
}

} // namespace
