// The end of the war: its texts by kind and winner, and the screen that waits for a key.
#include <gtest/gtest.h>

#include "campaign/screens/end_game_screen.h"
#include "framework/core/tick_timer.h"
#include "tests/campaign/screens/screens_fixture.h"

namespace {

using namespace screens_test;

TEST(EndOfWarTexts, EachKindAndWinnerHasItsHeadlineAndBody) {
    struct Case {
        uint8_t kind, winner;
        int16_t headline;
    };
    const Case cases[] = {{0, 1, 314}, {0, 2, 316}, {1, 1, 310}, {1, 2, 312}, {2, 1, 306}, {2, 2, 308}};
    for (const Case& c : cases) {
        EXPECT_EQ(endOfWarHeadline(c.kind, c.winner), c.headline);
        EXPECT_EQ(endOfWarBody(c.kind, c.winner), c.headline + 1);
    }
}

class EndGameTest : public CampaignScreensTest {};

TEST_F(EndGameTest, TheWarsEndShowsItsPictureUntilAKeyIsPressed) {
    CampaignGame& game = newCampaign();
    const uint32_t before = uint32_t(tickTimer->tick);
    script("wait 2000\nkey Space\nwait 500\n");
    showEndGame(game, 2, 2);
    EXPECT_GT(uint32_t(tickTimer->tick) - before, uint32_t(TicksPerSecond));
    int picture = 0;
    for (int y = 200; y < 480; y += 7)
        for (int x = 0; x < 640; x += 7) picture += pixel(x, y) == EndInk;
    EXPECT_GT(picture, 1000);
}

} // namespace
