// A saved war's points as the main menu's Load reads them: a retreat carries a formation beyond
// the map's edge, and a war saved so, with the opponent remembering where it sent it, loads and
// plays on; a point beyond the map's reach is a damaged file, refused before the opponent's turn
// measures from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "campaign/files/campaign_files.h"
#include "campaign/rules/campaign_rules.h"
#include "tests/campaign/theatre/computer_war.h"
#include "tests/campaign/theatre/war_watch.h"
#include "tests/framework/error_of.h"

namespace {

class SavedPoints : public theatre_data::ComputerWar {};

TEST_F(SavedPoints, ARetreatBeyondTheEdgeLoadsAndPlaysOnAndAPointBeyondTheReachIsRefused) {
    CampaignGame& game = start(2, 1861);
    playDay(game);
    // The computer's first army, beyond the western edge as a retreat leaves it, sent there and
    // before that beyond the southern edge.
    Formation* army = game.world->sides.find(1)->firstChild;
    ASSERT_NE(army, nullptr);
    ASSERT_NE(army->aiState, nullptr);
    const MapPoint west{-MapWidth / 2, MapHeight / 2}, south{MapWidth / 3, MapHeight + MapHeight / 2};
    army->setPositionDown(west);
    AiUnitState& memory = *army->aiState;
    memory.sent = 2;
    memory.sentTo = west;
    memory.sentToDay = game.clock.day;
    memory.sentBefore = south;
    memory.sentBeforeDay = uint16_t(game.clock.day - 1);
    saveCampaign("edge.sav", game);
    memory.sentBefore = {south.x, 3 * MapHeight};
    saveCampaign("beyond.sav", game);
    makeCurrentCampaign(nullptr);

    CampaignGame& loaded = theatre_data::loadSavedWar("edge.sav", &reports_);
    const Formation* back = loaded.world->sides.find(1)->firstChild;
    EXPECT_EQ(back->position, west);
    EXPECT_EQ(back->aiState->sentBefore, south);
    for (int night = 0; night < 3; ++night) playDay(loaded);
    makeCurrentCampaign(nullptr);

    EXPECT_EQ(errorOf([&] { theatre_data::loadSavedWar("beyond.sav", &reports_); }),
              "The DWLD chunk is damaged (state of play)");
    makeCurrentCampaign(nullptr);
    std::remove("edge.sav");
    std::remove("beyond.sav");
}

} // namespace
