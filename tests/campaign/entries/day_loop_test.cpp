// The day loop on the small scenario, headless: the night ends at 07:00 by the orders screen's
// poll, thirteen hours of movement in five-minute clock steps, the computer's line only in a
// one-player game, battles asked on the movement screen and resolved, and Exit at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "campaign/world/map_orders.h"
#include "campaign/game/battle_services.h"
#include "campaign/entries/day_loop.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/encounter.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/screens/orders_screen.h"
#include "framework/core/idle_task.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "platform/headless/headless.h"
#include "framework/core/error.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "shell/program/game_exceptions.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;
using world_test::at;

// Runs once a pass while the day loop runs: what the campaign showed.
class Watch : public IdleTask {
public:
    bool run() override {
        CampaignGame* game = currentCampaign;
        if (!game || stop) return stop;
        // Leaves the campaign from the orders screen of the night asked for, as Exit does.
        if (orderOnFirstPass && !game->reportSink && game->clockWidget) {
            orderOnFirstPass();
            orderOnFirstPass = nullptr;
        }
        if (game->clock.day == leaveAfterDay && game->clock.timeOfDay >= EveningTime && !game->reportSink &&
            game->clockWidget && !left) {
            left = true;
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(-2), ScreenResultSize);
        }
        if (game->reportSink) {
            if (game->clockWidget) dayTimes.push_back(game->clock.timeOfDay);
            if (auto* move = dynamic_cast<MovementScreen*>(game->reportSink)) {
                messages.insert(move->lastMessage);
                // The report of a resolved battle: its text and its button in the message panel.
                // Looked at ten times a second: it stands for a minute, and a pass comes every
                // millisecond.
                if (move->questionsAsked == 2 && graphicsSystem.screen && tickTimer->tick - reportTick >= 8) {
                    reportTick = tickTimer->tick;
                    int text = 0, ground = 0;
                    const uint8_t* const screen = graphicsSystem.screen->image->image->pixels;
                    for (int y = 374; y < 477; ++y)
                        for (const uint8_t* p = screen + y * 640 + 3; p < screen + y * 640 + 636; ++p) {
                            text += *p == 240;
                            ground += *p == 29;
                        }
                    reportText = std::max(reportText, text);
                    reportGround = std::max(reportGround, ground);
                }
                if (move->questionsAsked != seenQuestions) {
                    seenQuestions = move->questionsAsked;
                    questions.push_back(move->lastQuestion.substr(0, 10));
                    // The first button: fight it.
                    if (fightBattles && questions.back() == "Contact at") platform::loadInputScript("key Enter\n");
                }
            }
        }
        return false;
    }
    std::vector<uint32_t> dayTimes;
    std::set<std::string> messages;
    std::vector<std::string> questions;
    uint32_t seenQuestions = 0;
    int reportText = 0, reportGround = 0;
    int32_t reportTick = -8;
    bool stop = false;
    bool fightBattles = false;
    uint16_t leaveAfterDay = 0xFFFF;
    bool left = false;
    std::function<void()> orderOnFirstPass;
};

class DayLoopTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        watch = new Watch;
        idleTaskList.add(watch);
    }
    void TearDown() override {
        watch->stop = true;
        idleTaskList.runAll();
        CampaignScreensTest::TearDown();
    }
    // The night close to its end, so the first poll that moves the clock ends it.
    static void lateNight(CampaignGame& game) {
        game.clock.day = uint16_t(game.clock.day + 1);
        game.clock.timeOfDay = MorningTime - 100;
    }

    Watch* watch = nullptr;
};

TEST_F(DayLoopTest, TheNightEndsAtSevenAndADayOfThirteenHoursFollowsInFiveMinuteSteps) {
    CampaignGame& game = newCampaign();
    const uint16_t firstDay = uint16_t(game.clock.day + 1);
    lateNight(game);
    // On the next night the player leaves.
    watch->leaveAfterDay = firstDay;
    script("wait 1000\n");
    EXPECT_EQ(continueCampaign(game), -2);
    EXPECT_EQ(game.clock.day, firstDay);
    EXPECT_TRUE(game.flags & CampaignNight);
    ASSERT_FALSE(watch->dayTimes.empty());
    EXPECT_EQ(watch->dayTimes.front(), MorningTime);
    EXPECT_EQ(watch->dayTimes.back(), EveningTime);
    std::set<uint32_t> steps;
    for (size_t i = 1; i < watch->dayTimes.size(); ++i)
        if (watch->dayTimes[i] != watch->dayTimes[i - 1]) steps.insert(watch->dayTimes[i] - watch->dayTimes[i - 1]);
    EXPECT_EQ(steps, std::set<uint32_t>{30000u});
    EXPECT_EQ(game.mapView, nullptr);
    EXPECT_EQ(game.clockWidget, nullptr);
}

TEST_F(DayLoopTest, ExitOnTheOrdersScreenEndsTheCampaignAtOnceWithoutMovement) {
    CampaignGame& game = newCampaign();
    const uint64_t before = worldHash(*game.world);
    const GameTime start = game.clock;
    script("wait 1000\nclick 64 425\nwait 500\nkey Enter\nwait 500\n");
    try { EXPECT_EQ(continueCampaign(game), -2); } catch (const Error& e) { FAIL() << e.message(); } catch (AbandonGame&) { FAIL() << "abandon"; }
    EXPECT_EQ(worldHash(*game.world), before);
    EXPECT_EQ(game.clock.day, start.day);
    EXPECT_TRUE(watch->dayTimes.empty());
}

TEST_F(DayLoopTest, TheComputersLineShowsOnlyInAOnePlayerGame) {
    for (uint8_t players : {1, 2}) {
        options_->players = players;
        CampaignGame& game = newCampaign();
        game.startMorning();
        watch->messages.clear();
        runCampaignDay(game, false);
        EXPECT_EQ(game.clock.timeOfDay, EveningTime) << int(players);
        const std::string date = "Apr. 13, 1861";
        std::set<std::string> expected{date, date + "\rThe armies march"};
        if (players == 1)
            expected = {date, date + "\rThe enemy considers", date + "\rThe enemy considers\rThe armies march"};
        expected.insert("");  // before the first line
        EXPECT_EQ(watch->messages, expected) << int(players);
    }
}

// The two sides' first brigades meet at Manassas: the northern army stands a few miles from the
// southern brigade that is not Richmond's garrison, out in the open, and marches on it, which
// holds. The army comes back (null when the theatre lacks either).
Formation* armyMarchesOnABrigadeInTheOpen(CampaignGame& game) {
    Formation* north = game.world->sides.find(1)->firstChild;
    Formation* south = game.world->sides.find(2)->firstChild;
    if (!north || !south) return nullptr;
    std::function<void(Formation*, MapPoint)> place = [&](Formation* f, MapPoint p) {
        f->position = p;
        for (Formation* c = f->firstChild; c; c = c->nextSibling) place(c, p);
    };
    Formation* brigade = south->firstChild->firstChild->firstChild;
    while (brigade && brigade->isIndependent()) brigade = brigade->nextSibling;
    if (!brigade) return nullptr;
    place(north, at(1200, 500));
    place(brigade, at(1240, 500));
    OrderRecord order;
    order.set(OrderHold, TransportRoad, at(1240, 500));
    brigade->giveOrder(order);
    order.set(OrderMarch, TransportRoad, at(1240, 500));
    north->giveOrder(order);
    return north;
}

TEST_F(DayLoopTest, ABattleQuestionLeftAloneIsResolvedAfterAMinute) {
    options_->players = 2;  // nobody plans for the computer: only the ordered brigades move
    CampaignGame& game = newCampaign();
    // Norfolk's fall is no battle: without the fleet the day asks only about the armies.
    game.world->waterNetwork.nodes[0]->ships = {};
    Formation* north = armyMarchesOnABrigadeInTheOpen(game);
    ASSERT_NE(north, nullptr);
    // Nobody answers: the question and then the report each wait a minute.
    script("wait 2000000\n");
    auto battles = [&] { return std::count(watch->questions.begin(), watch->questions.end(), "Contact at"); };
    for (int day = 0; day < 5 && battles() == 0; ++day) {
        game.startMorning();
        watch->questions.clear();
        const uint32_t before = uint32_t(tickTimer->tick);
        const VictoryPoints points = game.points;
        runCampaignDay(game, false);
        if (battles() == 0) continue;
        // Each battle asked is followed by the report of its resolution.
        ASSERT_EQ(watch->questions.size(), size_t(2 * battles())) << watch->questions.front();
        EXPECT_EQ(watch->questions[0], "Contact at");
        EXPECT_GE(uint32_t(tickTimer->tick) - before, 2 * battles() * QuestionTimeoutTicks);
        EXPECT_FALSE(game.points.usa == points.usa && game.points.csa == points.csa && battles() > 3);
    }
    EXPECT_GT(battles(), 0);
    EXPECT_EQ(game.world->encounters.count(), 0);
    EXPECT_GT(watch->reportText, 200);
    EXPECT_GT(watch->reportGround, 20000);
}

// What the battle stand-in of the next test saw and did while the world was in the work file.
struct FoughtHere {
    int battles = 0;
    uint16_t placesDuring = 0xFFFF;
    VictoryPoints atBattle;
    int32_t moved = 0;
    uint8_t result = 0;
    std::vector<Formation*> groups[3];  // by side: the participants' independent ancestors
};
FoughtHere* foughtHere = nullptr;

// Takes up to men killed from the regiments below f; what is left to take.
uint32_t killBelow(Formation* f, uint32_t men) {
    if (Regiment* r = asRegiment(f)) {
        const uint32_t taken = std::min<uint32_t>(men, r->menPresent);
        r->menPresent = uint16_t(r->menPresent - taken);
        r->menKilled = uint16_t(r->menKilled + taken);
        return men - taken;
    }
    for (Formation* c = f->firstChild; c && men; c = c->nextSibling) men = killBelow(c, men);
    return men;
}

// A battle in which side 1 loses 700 killed and side 2 nothing; the outcome is decided as a
// fought battle decides it, with the totals of its start.
int32_t fightWithSideOneLosing(CampaignWorld* world, Encounter* encounter) {
    FoughtHere& f = *foughtHere;
    ++f.battles;
    f.placesDuring = world->places.count();
    f.atBattle = currentCampaign->points;
    BattleTotals before;
    before.collect(encounter);
    uint32_t toKill = 700;
    for (const EncounterParticipant* p = encounter->firstParticipant.get(); p; p = p->next.get()) {
        f.groups[p->formation->side()].push_back(p->formation->independentAncestor());
        if (p->formation->side() == 1) toKill = killBelow(p->formation, toKill);
    }
    EXPECT_EQ(toKill, 0u);
    BattleOutcome outcome;
    f.moved = outcome.compute(encounter, &before, false, currentCampaign);
    f.result = outcome.result;
    return 1;
}

TEST_F(DayLoopTest, AFoughtBattlesPointsAndOrdersOutlastTheWorkFileAndTheBalanceFollowsThem) {
    options_->players = 2;
    CampaignGame& game = newCampaign();
    game.world->waterNetwork.nodes[0]->ships = {};
    Formation* north = armyMarchesOnABrigadeInTheOpen(game);
    ASSERT_NE(north, nullptr);

    FoughtHere fought;
    foughtHere = &fought;
    battleServices.tacticalBattleReady = [] { return true; };
    battleServices.fightCampaignBattle = fightWithSideOneLosing;
    watch->fightBattles = true;
    script("wait 2000000\n");
    for (int day = 0; day < 5 && fought.battles == 0; ++day) {
        game.startMorning();
        runCampaignDay(game, false);
    }
    foughtHere = nullptr;
    ASSERT_EQ(fought.battles, 1);
    // The battle ran while the world was in the work file, and moved points there.
    EXPECT_EQ(fought.placesDuring, 0);
    EXPECT_EQ(fought.result, 2);
    EXPECT_GT(fought.moved, 0);
    // Read back: the places again, the points the battle moved kept, the balance from them.
    EXPECT_EQ(game.world->places.count(), world_test::SmallPlaceCount);
    EXPECT_FALSE(std::filesystem::exists("work/workfile.tmp"));
    EXPECT_EQ(game.points.csa, fought.atBattle.csa + fought.moved);
    EXPECT_EQ(game.points.usa, fought.atBattle.usa - fought.moved);
    EXPECT_EQ(game.balance, CampaignGame::balanceOf(game.points));
    // The winners hold where they stand; the losers were ordered away.
    for (Formation* g : fought.groups[2]) EXPECT_EQ(g->currentOrder.type, OrderHold);
    for (Formation* g : fought.groups[1]) EXPECT_NE(g->currentOrder.type, OrderHold);
}

TEST_F(DayLoopTest, SkippingToBattlesMovesNobodyAndShowsNoDate) {
    CampaignGame& game = newCampaign();
    game.startMorning();
    const uint64_t before = worldHash(*game.world);
    runCampaignDay(game, true);
    EXPECT_EQ(worldHash(*game.world), before);
    EXPECT_EQ(game.clock.timeOfDay, MorningTime);
    EXPECT_TRUE(watch->dayTimes.empty() || watch->dayTimes.back() == MorningTime);
}

} // namespace

namespace {

TEST_F(DayLoopTest, AUnitOrderMessageOnTheOrdersScreenGivesTheOrderAndThePeerCannotOrderOurs) {
    CampaignGame& game = newCampaign();
    Formation* own = game.world->sides.find(1)->firstChild;
    Formation* theirs = game.world->sides.find(2)->firstChild;
    OrderRecord order;
    order.set(OrderMarch, TransportRoad, at(1234, 567));
    watch->orderOnFirstPass = [&] {
        sendUnitOrderMessage(*game.world, own, order);
        sendUnitOrderMessage(*game.world, theirs, order);  // not this player's to order
    };
    watch->leaveAfterDay = game.clock.day;
    script("wait 1000\n");
    EXPECT_EQ(continueCampaign(game), -2);
    EXPECT_EQ(own->destinationOrder.point, at(1234, 567));
    EXPECT_TRUE(own->hasOwnOrders());
    EXPECT_NE(theirs->destinationOrder.point, at(1234, 567));
}

} // namespace

namespace {

TEST_F(DayLoopTest, ThirtyDaysOfAOnePlayerCampaignHashAlikeInTwoRuns) {
    auto run = [&] {
        options_->seedGenerators(1861);
        CampaignGame& game = newCampaign();
        // Unanswered questions and reports take their defaults after a minute each.
        script("wait 100000000\n");
        std::vector<uint64_t> hashes;
        for (int day = 0; day < 30; ++day) {
            game.startMorning();
            runCampaignDay(game, false);
            hashes.push_back(campaignHash(game));
        }
        EXPECT_EQ(game.date.dayOfMonth, 12);  // 12 May 1861
        EXPECT_EQ(game.date.month, 4);
        return hashes;
    };
    const std::vector<uint64_t> first = run(), second = run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), first.size());
}

} // namespace

namespace {

// Each side's first brigade, with a general of its own ("Hooker", "Pickett"), is emptied while
// the side's pool of generals is full: its general retires. The last regiment out takes the
// emptied brigade with it: its regiments are taken first, the brigade is not looked at again.
void retireAGeneralOfEachSide(CampaignGame& game) {
    SideList& sides = game.world->sides;
    for (uint8_t side : {1, 2}) {
        SideRoot* root = sides.find(side);
        while (!root->generalPoolFull()) army_test::addUnassignedGeneral(root, "Waiting");
        std::vector<Formation*> brigades;
        for (Formation* f : army_test::everyFormation(sides))
            if (f->level == LevelBrigade && f->side() == side) brigades.push_back(f);
        ASSERT_GE(brigades.size(), 2u);
        army_test::giveGeneral(sides, brigades[0], side == 1 ? "Hooker" : "Pickett", side);
        std::vector<Formation*> regiments;
        for (Formation* r = brigades[0]->firstChild; r; r = r->nextSibling) regiments.push_back(r);
        for (Formation* r : regiments) sides.transferUnit(r, brigades[1]);
    }
}

// A general of the player's who retires at night is told of when the day's screen opens; the
// other side's retires unheard.
TEST_F(DayLoopTest, AGeneralWhoRetiresAtNightIsToldOfWhenTheDayBegins) {
    CampaignGame& game = newCampaign();
    watch->orderOnFirstPass = [&] { retireAGeneralOfEachSide(game); };
    lateNight(game);
    watch->leaveAfterDay = game.clock.day;
    script("wait 100000000\n");  // the report stands for a minute
    EXPECT_EQ(continueCampaign(game), -2);
    auto asked = [&](const char* start) { return std::count(watch->questions.begin(), watch->questions.end(), start); };
    EXPECT_EQ(asked("General Ho"), 1);
    EXPECT_EQ(asked("General Pi"), 0);
}

// By day the movement screen listens: the player's general is told of at once.
TEST_F(DayLoopTest, AGeneralWhoRetiresByDayIsToldOfAtOnce) {
    CampaignGame& game = newCampaign();
    game.startMorning();
    MovementScreen day;
    script("wait 300\nkey Enter\n");
    retireAGeneralOfEachSide(game);
    EXPECT_EQ(day.questionsAsked, 1u);
    EXPECT_EQ(day.lastQuestion.rfind("General Hooker", 0), 0u) << day.lastQuestion;
}

// A general retired at night is told before the night's save is written: the file cannot hold
// the report, and the load's morning would not tell it. The morning of the same game does not
// tell it again.
TEST_F(DayLoopTest, AGeneralWhoRetiresAtNightIsToldBeforeTheNightIsSaved) {
    CampaignGame& game = newCampaign();
    OrdersScreen night;
    retireAGeneralOfEachSide(game);
    const uint32_t before = uint32_t(tickTimer->tick);
    script("wait 500\nkey Enter\nwait 100\n");
    night.saveGameAs("night.sav");
    EXPECT_GE(uint32_t(tickTimer->tick) - before, uint32_t(TicksPerSecond / 2));  // the box waited for its key
    EXPECT_TRUE(std::filesystem::exists("night.sav"));
    game.startMorning();
    MovementScreen day;
    EXPECT_EQ(day.questionsAsked, 0u);
}

} // namespace

namespace {

// Counts the passes of the night; lets the night rest between them when asked. On the next
// night it leaves the campaign, as Exit does.
class NightPasses : public IdleTask {
public:
    bool run() override {
        CampaignGame* game = currentCampaign;
        if (!game || stop) return stop;
        if (game->reportSink) {
            if (!dayBegan) dayBegan = platform::nowMicros();
            ++dayPasses;
        } else if (game->clockWidget) {
            if (dayBegan && !left) {
                left = true;
                gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(-2), ScreenResultSize);
            } else if (!dayBegan) {
                ++nightPasses;
            }
        }
        return false;
    }
    bool waiting() const override { return rests; }
    bool rests = false, stop = false, left = false;
    uint64_t dayBegan = 0;
    size_t nightPasses = 0, dayPasses = 0;
};

// An untouched night rests between the passes it owes (headless, the virtual clock runs on from
// timer routine to timer routine, the night's clock stepping at every tick as a pass would step
// it): it ends at the very moment it ends with a pass every millisecond, with the same world the
// next night, after a pass for each clock message and a few more.
TEST_F(DayLoopTest, AnUntouchedNightRestsBetweenThePassesItOwesAndEndsAlike) {
    idleTaskList.remove(watch);
    struct Night {
        uint64_t dayBegan = 0;
        size_t passes = 0;
        uint64_t hash = 0;
    } nights[2];
    for (int rests = 0; rests < 2; ++rests) {
        SCOPED_TRACE(rests ? "resting" : "a pass every millisecond");
        NightPasses passes;
        passes.rests = rests == 1;
        idleTaskList.add(&passes);
        options_->seedGenerators(1861);
        CampaignGame& game = newCampaign();
        // Twenty minutes of the night left: two clock messages, each ten game minutes.
        game.clock.day = uint16_t(game.clock.day + 1);
        game.clock.timeOfDay = MorningTime - 20 * CentisecondsPerMinute;
        // Both from the same point of the game tick's beat.
        platform::advanceVirtualTime(tickTimer->microsUntilNextTick());
        const uint64_t begun = platform::nowMicros();
        script("wait 1000\n");
        EXPECT_EQ(continueCampaign(game), -2);
        idleTaskList.remove(&passes);
        nights[rests] = {passes.dayBegan - begun, passes.nightPasses, campaignHash(game)};
    }
    idleTaskList.add(watch);
    EXPECT_EQ(nights[1].dayBegan, nights[0].dayBegan);
    EXPECT_EQ(nights[1].hash, nights[0].hash);
    EXPECT_GT(nights[0].passes, 5000u);
    EXPECT_LT(nights[1].passes, 100u) << nights[1].passes;
}


// A question nobody answers rests through its minute as an untouched night does: its default
// comes at the same tick, after a handful of passes rather than one every millisecond.
TEST_F(DayLoopTest, AQuestionNobodyAnswersRestsThroughItsMinuteAndEndsAlike) {
    idleTaskList.remove(watch);
    struct Asked {
        int32_t answer = 0;
        uint32_t ticks = 0;
        size_t passes = 0;
    } asked[2];
    for (int rests = 0; rests < 2; ++rests) {
        SCOPED_TRACE(rests ? "resting" : "a pass every millisecond");
        NightPasses passes;
        passes.rests = rests == 1;
        CampaignGame& game = newCampaign();
        game.startMorning();
        MovementScreen day;
        idleTaskList.add(&passes);
        platform::advanceVirtualTime(tickTimer->microsUntilNextTick());
        const uint32_t before = uint32_t(tickTimer->tick);
        script("wait 2000000\n");
        asked[rests].answer = day.ask("A question", "One|Two", 1, nullptr, nullptr, nullptr);
        asked[rests].ticks = uint32_t(tickTimer->tick) - before;
        idleTaskList.remove(&passes);
        asked[rests].passes = passes.dayPasses;
    }
    idleTaskList.add(watch);
    EXPECT_EQ(asked[0].answer, 1);
    EXPECT_EQ(asked[1].answer, 1);
    EXPECT_EQ(asked[1].ticks, asked[0].ticks);
    EXPECT_GE(asked[0].ticks, QuestionTimeoutTicks);
    EXPECT_GT(asked[0].passes, 5000u);
    EXPECT_LT(asked[1].passes, 100u) << asked[1].passes;
}
} // namespace
