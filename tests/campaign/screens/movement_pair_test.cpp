// The movement screen's question in a linked game: both players answer a battle question, one
// a few seconds after the other, and both go on with the same answer at once, without either
// asking whether to stop waiting for the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "campaign/screens/movement_screen.h"
#include "framework/core/idle_task.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/shell/link/link_pair.h"

namespace {

using namespace screens_test;

// Each machine's player presses a button of its open question once its delay has passed.
struct Players : IdleTask {
    bool run() override {
        const int m = LinkPair::current();
        if (stop || m < 0 || !screen[m] || pressed[m] || !tickTimer) return stop;
        if (int32_t(uint32_t(tickTimer->tick) - askedAt[m]) >= delay[m]) {
            pressed[m] = true;
            screen[m]->close(answer[m]);
        }
        return false;
    }
    MovementScreen* screen[2] = {};
    int32_t askedAt[2] = {};
    int32_t delay[2] = {};
    int32_t answer[2] = {};
    bool pressed[2] = {};
    bool stop = false;
};

class MovementPair : public CampaignScreensTest {};

TEST_F(MovementPair, AnswersGivenSecondsApartAreExchangedAndBothGoOn) {
    // Both fight, both resolve; the first answer comes before and after the other's.
    const struct {
        int32_t answer;
        int32_t delay[2];
    } cases[] = {{0, {80, 320}}, {1, {80, 320}}, {1, {400, 40}}, {0, {160, 160}}};
    const std::filesystem::path screens = std::filesystem::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " after " << c.delay[0] << " and " << c.delay[1]);
        // The pair brings its own tick timer; the graphics keep theirs for the shut-down.
        TickTimer* graphicsTimer = tickTimer;
        auto pairStorage = std::make_unique<LinkPair>(3);
        LinkPair& pair = *pairStorage;
        auto* players = new Players;
        idleTaskList.add(players);
        int32_t results[2] = {-9, -9};
        bool stillLinked[2] = {};
        for (int m = 0; m < 2; ++m) {
            pair.machine(m).options.gameSprites = options_->gameSprites;
            pair.machine(m).directory = screens.string();
            pair.machine(m).defaultAnswer = 1;  // a question to stop waiting gives the other up
            players->answer[m] = c.answer;
            players->delay[m] = c.delay[m];
        }
        auto script = [&](int m) {
            return [&, m] {
                MovementScreen screen;
                players->screen[m] = &screen;
                players->askedAt[m] = int32_t(tickTimer->tick);
                results[m] = screen.ask("Contact at 12:00\rFight it yourself?", "Fight|Resolve", 1, nullptr, nullptr,
                                        nullptr);
                players->screen[m] = nullptr;
                stillLinked[m] = !gameOptions->link->isLocal();
            };
        };
        pair.run(script(0), script(1));
        players->stop = true;
        idleTaskList.runAll();
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(pair.machine(m).error, "");
            EXPECT_EQ(results[m], c.answer);
            EXPECT_TRUE(stillLinked[m]);
            EXPECT_TRUE(pair.machine(m).asked.empty()) << pair.machine(m).asked.front();
            pair.machine(m).options.gameSprites = nullptr;
        }
        pairStorage.reset();
        tickTimer = graphicsTimer;
    }
}

// A peer that answers with a button the question does not have: no answer here can ever
// equal it, so the question is not asked again; the link is ended with a HangUp (the peer is
// told at once) and its own notice, and this player's answer stands.
TEST_F(MovementPair, AnAnswerOutsideTheButtonsEndsTheLinkWithANotice) {
    const std::filesystem::path screens = std::filesystem::current_path();
    TickTimer* graphicsTimer = tickTimer;
    auto pairStorage = std::make_unique<LinkPair>(3);
    LinkPair& pair = *pairStorage;
    auto* players = new Players;
    idleTaskList.add(players);
    pair.machine(0).options.gameSprites = options_->gameSprites;
    pair.machine(0).directory = screens.string();
    players->answer[0] = 1;
    players->delay[0] = 80;
    int32_t result = -9, sentAt = 0, lostAt = 0;
    std::string log;
    pair.run(
        [&] {
            MovementScreen screen;
            players->screen[0] = &screen;
            players->askedAt[0] = int32_t(tickTimer->tick);
            testing::internal::CaptureStderr();
            result = screen.ask("Contact at 12:00\rFight it yourself?", "Fight|Resolve", 1, nullptr, nullptr, nullptr);
            log = testing::internal::GetCapturedStderr();
            players->screen[0] = nullptr;
        },
        [&] {
            LinkReceiver fake("CampaignMove");
            fake.pump(true);
            sentAt = linkNow();
            gameOptions->link->sendToPeer(AnswerChoice, encodeAnswerChoice(2), AnswerChoiceSize);
            while (!gameOptions->link->isLocal()) {
                fake.pump(false);
                platform::yield();
            }
            lostAt = linkNow();
        });
    players->stop = true;
    idleTaskList.runAll();
    EXPECT_EQ(pair.machine(0).error, "");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(pair.machine(0).options.link->isLocal());
    EXPECT_EQ(pair.machine(0).asked, std::vector<std::string>{LinkTestEnvironment::PeerFaultNotice});
    EXPECT_NE(log.find("an answer outside the question's buttons"), std::string::npos) << log;
    EXPECT_EQ(pair.machine(1).asked, std::vector<std::string>{LinkTestEnvironment::PeerLostNotice});
    EXPECT_LT(lostAt - sentAt, 2 * TicksPerSecond);
    pair.machine(0).options.gameSprites = nullptr;
    pairStorage.reset();
    tickTimer = graphicsTimer;
}

} // namespace
