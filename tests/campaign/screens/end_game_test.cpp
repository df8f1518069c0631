// The end of the war: its texts by kind and winner, and the screen that waits for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "campaign/screens/end_game_screen.h"
#include "framework/core/tick_timer.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "tests/campaign/screens/screens_fixture.h"
#include "tests/framework/text_setting.h"
#include "tests/tools/data_tree_fixture.h"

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

// Every ending's headline and text in the game's own words and fonts, set in the screen's box:
// each headline on one line, each text wrapped with no word left alone on a line but the last
// (a break in the text met the wrap: "The North sues / for / peace and ...").
class EndOfWarLettering : public DataTreeTest {
protected:
    EndOfWarLettering() : DataTreeTest({"dbdata/language.ENG", "art/f_tosk15.FNT", "art/f_tosk32.FNT"}) {}
};

TEST_F(EndOfWarLettering, EveryEndingIsSetInItsBox) {
    FontSet fonts;
    fontSet = &fonts;
    OwnedViewport box(Point(EndOfWarTextBox.w, EndOfWarTextBox.h));
    TextStyle head(&box, EndOfWarHeadlineFont);
    TextStyle body(&box, EndOfWarBodyFont);
    body.flags = TextTransparent | TextWordWrap;
    body.setPen(Point(0, int16_t(2 * head.font->height)));
    for (uint8_t kind : {0, 1, 2}) {
        for (uint8_t winner : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", winner " << int(winner));
            const std::string headline = getString(endOfWarHeadline(kind, winner));
            EXPECT_LE(text_setting::widthOf(*head.font, headline), box.w) << headline;
            EXPECT_EQ(headline.find('\r'), std::string::npos) << headline;
            EXPECT_EQ(text_setting::faults(body, getString(endOfWarBody(kind, winner))), "");
        }
    }
    fontSet = nullptr;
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

// The test at the end of every day shows the war's end with its winner and kind: the picture
// of the Union's early victory. (The small fixture's texts are empty, so the picture alone
// does not tell the winners apart.)
TEST_F(EndGameTest, TheEndOfTheWarIsShownWithItsWinnerAndKind) {
    CampaignGame& game = newCampaign();
    auto picture = [&] {
        std::vector<uint8_t> p;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) p.push_back(pixel(x, y));
        return p;
    };
    game.usaLowerBound = 30;
    game.usaUpperBound = 80;
    game.points = {500, 500};
    EXPECT_FALSE(game.checkEndOfWar());
    game.points = {100, 900};
    script("wait 1000\nkey Space\nwait 500\n");
    EXPECT_TRUE(game.checkEndOfWar());
    const std::vector<uint8_t> shown = picture();
    script("wait 1000\nkey Space\nwait 500\n");
    showEndGame(game, 1, WarEndEarly);
    EXPECT_TRUE(picture() == shown);
    EXPECT_GT(std::count(shown.begin(), shown.end(), EndInk), 10000);
}

} // namespace
