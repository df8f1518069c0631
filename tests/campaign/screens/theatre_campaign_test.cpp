// A one-player campaign in the real April 1861 theatre, played headless through the whole day
// loop from 12 April 1861 for thirty days: each night the player's orders go out as unit-order
// link messages from the orders screen, whose picture shows the map and the armies on it, and
// the night ends as the clock's click ends it; the movement screen shows the date and the
// marching armies, and the fighting the orders bring about (Alexandria stormed, any battle asked
// and resolved) is reported in the message panel. Every day's hash comes out the same on a
// second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "campaign/entries/day_loop.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/screens/orders_screen.h"
#include "framework/core/idle_task.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "platform/devices/keyboard.h"
#include "shell/link/link_payloads.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/campaign/screens/theatre_orders.h"

namespace {

using namespace screens_test;

constexpr int Days = 30;
constexpr uint8_t ReportText = 240, ReportGround = 29;

uint8_t pixel(int x, int y) { return graphicsSystem.screen->image->image->pixels[size_t(y) * 640 + size_t(x)]; }

// Plays the player's part once a pass while the day loop runs.
class Player : public IdleTask {
public:
    bool run() override {
        CampaignGame* game = currentCampaign;
        if (!game || stop || retired) return stop;
        if (!game->reportSink && game->clockWidget && !nightDone) night(*game);
        if (auto* move = dynamic_cast<MovementScreen*>(game->reportSink)) day(*move);
        return false;
    }

    // The orders screen, once a night: its picture, the night's orders, the clock's click; after
    // the last day, Exit.
    void night(CampaignGame& game) {
        nightDone = true;
        // The world as the day before left it.
        if (nights++) hashes.push_back(worldHash(*game.world));
        if (graphicsSystem.screen) {
            int map = 0, items = 0;
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 518; ++x) (pixel(x, y) == MapInk ? map : items)++;
            mapPixels.push_back(map);
            itemPixels.push_back(items);
        }
        const int today = int(hashes.size());
        if (today == Days) {
            gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(-2), ScreenResultSize);
            return;
        }
        for (const auto& o : theatre_orders::ordersOfDay(*game.world, today, 1, taken)) {
            sendUnitOrderMessage(*game.world, o.formation, o.order);
            ordered.push_back(o.formation);
        }
        gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(OrdersNightOver), ScreenResultSize);
    }

    // The movement screen: its messages, its questions, and the reports of battles in its
    // message panel.
    void day(MovementScreen& move) {
        nightDone = false;
        messages.insert(move.lastMessage.substr(0, 13));
        if (move.questionsAsked != seenQuestions) {
            seenQuestions = move.questionsAsked;
            const bool battle = move.lastQuestion.rfind("Contact at", 0) == 0;
            battles += battle;
            // Every other question is the report of a battle or of a place stormed.
            inReport = !battle && !move.lastQuestion.empty();
            if (inReport) reports.push_back(move.lastQuestion);
            passes = 0;
        }
        // Each question and report is read and answered with Enter after a few passes, rather
        // than left to take its default after a minute.
        if (!move.lastQuestion.empty() && ++passes == 3) {
            platform::KeyCode enter;
            if (platform::keyFromName("Enter", enter)) platform::pushKey(enter);
        }
        if (!inReport || !graphicsSystem.screen) return;
        int text = 0, ground = 0;
        for (int y = 374; y < 477; ++y)
            for (int x = 3; x < 636; ++x) {
                text += pixel(x, y) == ReportText;
                ground += pixel(x, y) == ReportGround;
            }
        reportText = std::max(reportText, text);
        reportGround = std::max(reportGround, ground);
    }

    std::vector<uint64_t> hashes;
    std::vector<int> mapPixels, itemPixels;
    std::vector<Formation*> taken, ordered;
    std::set<std::string> messages;
    std::vector<std::string> reports;
    bool nightDone = false;
    uint32_t seenQuestions = 0;
    bool inReport = false;
    int passes = 0;
    int nights = 0, battles = 0, reportText = 0, reportGround = 0;
    bool stop = false;     // the idle list then deletes it
    bool retired = false;  // its campaign is over: it looks on no more
};

class TheatreCampaignTest : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        if (!theatre_orders::copyTheatre(".")) GTEST_SKIP() << "the data tree has not been built";
    }
    void TearDown() override {
        for (Player* p : players_) p->stop = true;
        idleTaskList.runAll();
        CampaignScreensTest::TearDown();
    }
    // A new campaign from 12 April 1861, played to its thirty-first night and left there.
    Player& play() {
        auto* player = new Player;
        players_.push_back(player);
        idleTaskList.add(player);
        options_->seedGenerators(1861);
        CampaignGame& game = newCampaign();
        // Unanswered questions and reports take their defaults after a minute each.
        script("wait 100000000\n");
        EXPECT_EQ(continueCampaign(game), -2);
        EXPECT_EQ(game.date.month, 4);  // 12 May 1861
        EXPECT_EQ(game.date.dayOfMonth, 12);
        player->retired = true;
        return *player;
    }
    std::vector<Player*> players_;
};

TEST_F(TheatreCampaignTest, ThirtyDaysWithOrdersAndFightingPlayAlikeTwice) {
    const Player& first = play();
    ASSERT_EQ(first.hashes.size(), size_t(Days));
    EXPECT_EQ(std::set<uint64_t>(first.hashes.begin(), first.hashes.end()).size(), first.hashes.size());
    // Every night's orders screen showed the map with the armies and places on it.
    ASSERT_EQ(first.mapPixels.size(), size_t(Days + 1));
    for (size_t n = 0; n < first.mapPixels.size(); ++n) {
        EXPECT_GT(first.mapPixels[n], 100000) << n;
        EXPECT_GT(first.itemPixels[n], 500) << n;
    }
    EXPECT_EQ(first.ordered.size(), theatre_orders::scriptedOrders(1));
    // The movement screen showed the first day's date and the march.
    EXPECT_TRUE(first.messages.count("Apr. 13, 1861")) << *first.messages.begin();
    // The orders brought on fighting: Alexandria stormed, and every battle and storm reported
    // in the message panel, its text on the report's ground.
    EXPECT_GE(first.reports.size(), size_t(first.battles) + 2);
    EXPECT_TRUE(std::any_of(first.reports.begin(), first.reports.end(), [](const std::string& r) {
        return r.find("Alexandria, Virginia") != std::string::npos;
    }));
    EXPECT_GT(first.reportText, 200);
    EXPECT_GT(first.reportGround, 20000);

    const Player& second = play();
    EXPECT_EQ(second.hashes, first.hashes);
    EXPECT_EQ(second.battles, first.battles);
}

} // namespace
