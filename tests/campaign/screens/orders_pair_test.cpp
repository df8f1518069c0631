// The orders screen of a linked game against a fake peer. Each machine checks its own orders
// before it sends them, so an order this machine refuses came from no machine like it: the link
// is ended with a HangUp that the peer hears at once, and both players are told. An order this
// machine would refuse itself is never sent and leaves the link as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "campaign/army/formation.h"
#include "campaign/army/side_list.h"
#include "campaign/game/campaign_game.h"
#include "campaign/screens/orders_screen.h"
#include "campaign/world/map_orders.h"
#include "framework/core/tick_timer.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/shell/link/link_pair.h"

namespace {

using namespace screens_test;

// The peer's orders screen: only its sync points, and what reaches it.
class FakeOrders : public LinkReceiver {
public:
    FakeOrders() : LinkReceiver("CampaignOrder") {}
    void onMessage(LinkMessage* m) override { types.push_back(m->type); }
    std::vector<uint8_t> types;
};

Formation* firstBrigade(SideList& sides, uint8_t side) {
    Formation* f = sides.find(side);
    while (f && f->level < LevelBrigade) f = f->firstChild;
    return f;
}

class OrdersPair : public CampaignScreensTest {
protected:
    void SetUp() override {
        CampaignScreensTest::SetUp();
        if (HasFatalFailure()) return;
        game = &newCampaign();
        game->flags |= CampaignNight;
        game->clock.setTimeOfDay(EveningTime);
    }

    // A pair whose first machine (the Union, the master) shows the screens here; the second is
    // the fake peer. It brings its own tick timer: the graphics get theirs back when it goes.
    struct Pair {
        explicit Pair(SpriteLibrary* sprites) : graphicsTimer(tickTimer) {
            const std::string screens = std::filesystem::current_path().string();
            link = std::make_unique<LinkPair>(7);
            link->machine(0).options.gameSprites = sprites;
            link->machine(0).options.ownSide = 1;
            link->machine(1).options.ownSide = 2;
            link->machine(0).directory = screens;
        }
        ~Pair() {
            link->machine(0).options.gameSprites = nullptr;
            link.reset();
            tickTimer = graphicsTimer;
        }
        TickTimer* graphicsTimer;
        std::unique_ptr<LinkPair> link;
    };

    CampaignGame* game = nullptr;
};

TEST_F(OrdersPair, AnOrderThisMachineRefusesEndsTheLinkWithAHangUpBothSee) {
    CampaignWorld& world = *game->world;
    const uint32_t peersBrigade = encodeUnitRef(world.sides, firstBrigade(world.sides, 2));
    struct Case {
        const char* what;
        uint8_t type;
        std::vector<uint8_t> payload;
    } cases[] = {
        // The peer's own brigade, every other field 0x7fff: as a damaged or altered order arrives.
        {"an altered unit order", UnitOrder, {}},
        {"a build in this player's city", CityBuild, {0, uint8_t(Cincinnati), 0, 1}},
        {"a recall of no formation", RecallAll, {0xff, 0x7f, 0xff, 0x7f}},
    };
    cases[0].payload.resize(UnitOrderSize);
    bytes::putLe32(cases[0].payload.data(), peersBrigade);
    for (size_t k = 4; k < UnitOrderSize; k += 2) bytes::putLe16(cases[0].payload.data() + k, 0x7fff);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(world.places.at(Cincinnati)->owner(), 1);
        const uint64_t before = worldHash(world);
        std::string log;
        int32_t sentAt = 0, lostAt = 0;
        Pair storage(options_->gameSprites);
        LinkPair& p = *storage.link;
        p.run(
            [&] {
                OrdersScreen screen;
                testing::internal::CaptureStderr();
                while (!gameOptions->link->isLocal()) {
                    screen.pump(false);
                    platform::yield();
                }
                log = testing::internal::GetCapturedStderr();
            },
            [&] {
                FakeOrders fake;
                fake.pump(true);
                auto* payload = new uint8_t[c.payload.size()];
                std::copy(c.payload.begin(), c.payload.end(), payload);
                sentAt = linkNow();
                gameOptions->link->sendMessage(c.type, payload, uint16_t(c.payload.size()));
                while (!gameOptions->link->isLocal()) {
                    fake.pump(false);
                    platform::yield();
                }
                lostAt = linkNow();
            });
        EXPECT_EQ(p.machine(0).error, "");
        EXPECT_EQ(p.machine(1).error, "");
        const std::string line = "message type " + std::to_string(c.type) + ": an order that this game refuses; the link is ended";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_LT(lostAt - sentAt, 2 * TicksPerSecond);
        EXPECT_EQ(p.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerFaultNotice});
        EXPECT_EQ(p.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
        EXPECT_EQ(worldHash(world), before);
    }
}

TEST_F(OrdersPair, AnOrderThisMachineWouldRefuseIsNeitherSentNorEndsTheLink) {
    CampaignWorld& world = *game->world;
    Formation* own = firstBrigade(world.sides, 1);
    OrderRecord offTheMap, onTheMap;
    offTheMap.set(OrderMarch, TransportRoad, MapPoint{-MapUnit, 700 * MapUnit});
    onTheMap.set(OrderMarch, TransportRoad, world_test::at(1450, 750));
    int refused = 0, sent = -9;
    bool nothingQueued = false, linked[2] = {};
    FakeOrders fake;
    std::string log;
    Pair storage(options_->gameSprites);
    LinkPair& pair = *storage.link;
    pair.run(
        [&] {
            OrdersScreen screen;
            testing::internal::CaptureStderr();
            const uint32_t next = gameOptions->link->nextSendSequence;
            refused = sendUnitOrderMessage(world, own, offTheMap);
            nothingQueued = gameOptions->link->nextSendSequence == next && gameOptions->link->echo.count() == 0;
            sent = sendUnitOrderMessage(world, own, onTheMap);
            screen.pump(true);
            log = testing::internal::GetCapturedStderr();
            linked[0] = !gameOptions->link->isLocal();
        },
        [&] {
            // The screen's opening, its pump and its closing.
            for (int k = 0; k < 3; ++k) fake.pump(true);
            linked[1] = !gameOptions->link->isLocal();
        });
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(pair.machine(1).error, "");
    EXPECT_EQ(refused, SendRefusedHere);
    EXPECT_TRUE(nothingQueued);
    EXPECT_GE(sent, 0);
    // The peer got the one order that was given; both are still linked and nobody was told
    // anything.
    EXPECT_EQ(std::count(fake.types.begin(), fake.types.end(), uint8_t(UnitOrder)), 1);
    EXPECT_TRUE(linked[0]);
    EXPECT_TRUE(linked[1]);
    EXPECT_EQ(log.find("link: refused"), std::string::npos) << log;
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_TRUE(pair.machine(1).asked.empty());
    EXPECT_TRUE(own->destinationOrder.point == onTheMap.point);
}

// Each machine's night ends at 07:00 on its own clock, so a request of the other's may find this
// screen closing. The other's request is answered at once, without asking this player: yes when
// it asks for the night's end, no for leaving. This machine's own request sent as its night ends
// is still awaited, and the other player's yes decides how the screen closes. Nobody is left
// waiting for an answer, and both go on alike, linked.
TEST_F(OrdersPair, ARequestThatFindsTheNightOverIsAnsweredAndBothCloseAlike) {
    // The other machine's orders screen: it awaits its own request and asks its player the peer's.
    class AnsweringOrders : public LinkReceiver {
    public:
        AnsweringOrders() : LinkReceiver("CampaignOrder") {}
        void onMessage(LinkMessage* m) override {
            if (m->type != ScreenResult) return;
            answers.push_back(m->fromPeer ? answerPeerRequest("Agree?", "Yes|No") : awaitPeerAnswer());
        }
        std::vector<bool> answers;
    };
    struct Case {
        const char* what;
        int asker;
        int32_t request;
        int32_t result;
        std::vector<std::string> asked[2];
    } cases[] = {{"the other asks for the night's end", 1, OrdersNightOver, OrdersNightOver, {{}, {}}},
                 {"the other asks to leave", 1, OrdersLeave, OrdersNightOver, {{}, {}}},
                 {"this one asks to leave", 0, OrdersLeave, OrdersLeave, {{}, {"Agree?"}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->flags |= CampaignNight;
        game->clock.setTimeOfDay(MorningTime - 1);
        int32_t result = 0;
        AnsweringOrders other;
        Pair storage(options_->gameSprites);
        LinkPair& pair = *storage.link;
        pair.machine(1).answers = {0};
        pair.run(
            [&] {
                OrdersScreen screen;
                if (c.asker == 0)
                    gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(c.request), ScreenResultSize);
                else
                    while (gameOptions->link->received.count() == 0) gameOptions->link->poll();
                game->firstAdvance = 0;
                game->lastTick = uint32_t(tickTimer->tick) - TicksPerSecond;
                screen.poll();  // 07:00 passes here
                result = screen.result;
            },
            [&] {
                other.pump(true);
                if (c.asker == 1) gameOptions->link->sendMessage(ScreenResult, encodeScreenResult(c.request), ScreenResultSize);
                while (other.answers.empty()) {
                    other.pump(false);
                    platform::yield();
                }
                other.pump(true);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(other.answers, std::vector<bool>{c.result == c.request});
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(pair.machine(m).asked, c.asked[m]);
            EXPECT_EQ(pair.machine(m).error, "");
            EXPECT_FALSE(pair.machine(m).options.link->isLocal());
        }
    }
}

} // namespace
