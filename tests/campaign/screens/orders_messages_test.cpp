// The peer's night clock (CampaignClock) as the orders screen applies it: followed forward to
// the end of the night being played and never beyond, so no peer can move the war on.
#include <gtest/gtest.h>

#include <algorithm>

#include "campaign/game/campaign_game.h"
#include "campaign/screens/orders_screen.h"
#include "shell/link/link_payloads.h"
#include "tests/campaign/world/world_fixture.h"
#include "tests/framework/data_dir_fixture.h"

namespace {

constexpr uint32_t Hours = CentisecondsPerHour;

LinkMessage peerClock(uint16_t day, uint32_t timeOfDay) {
    LinkMessage m;
    m.type = CampaignClock;
    m.fromPeer = 1;
    m.length = CampaignClockSize;
    uint8_t* payload = encodeCampaignClock(day, timeOfDay);
    std::copy(payload, payload + CampaignClockSize, m.payload);
    delete[] payload;
    return m;
}

class PeerNightClock : public DataDirTest {};

TEST_F(PeerNightClock, IsFollowedOnlyWithinTheNightBeingPlayed) {
    world_test::WorldOptions options;
    constexpr uint16_t D = 500;
    const struct {
        const char* what;
        GameTime now;   // this machine's clock
        GameTime peer;  // the peer's
        bool followed;
    } cases[] = {
        {"later the same evening", {D, 20 * Hours}, {D, 22 * Hours}, true},
        {"after midnight", {D, 23 * Hours}, {D + 1, 3 * Hours}, true},
        {"the night's end", {D + 1, 2 * Hours}, {D + 1, 7 * Hours}, true},
        {"past the night's end", {D, 21 * Hours}, {D + 1, 7 * Hours + 1}, false},
        {"the next day's noon", {D + 1, 1 * Hours}, {D + 1, 12 * Hours}, false},
        {"the next night", {D, 20 * Hours}, {D + 1, 21 * Hours}, false},
        {"the war's last day", {D, 20 * Hours}, {1300, 22 * Hours}, false},
        {"behind this clock", {D, 23 * Hours}, {D, 21 * Hours}, false},
        {"a time of day past its end", {D, 20 * Hours}, {D, 24 * Hours}, false},
        {"at 07:00 the night is over", {D + 1, 7 * Hours}, {D + 1, 7 * Hours + 6000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CampaignGame game;
        game.clock.day = c.now.day;
        game.clock.timeOfDay = c.now.timeOfDay;
        EXPECT_EQ(followPeerClock(game, peerClock(c.peer.day, c.peer.timeOfDay)), c.followed);
        const GameTime expected = c.followed ? c.peer : c.now;
        EXPECT_EQ(game.clock.day, expected.day);
        EXPECT_EQ(game.clock.timeOfDay, expected.timeOfDay);
    }
}

} // namespace
