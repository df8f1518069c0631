#include "campaign/entries/install_campaign.h"

#include "campaign/entries/day_loop.h"
#include "campaign/entries/saved_games.h"
#include "shell/program/game_main.h"

namespace {

void playCampaign() { runCampaign(); }
void loadSavedGame() { loadGame(); }

} // namespace

void installCampaign(GameScreens& screens) {
    screens.campaign = playCampaign;
    screens.loadGame = loadSavedGame;
}
