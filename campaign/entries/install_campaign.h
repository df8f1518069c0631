// The campaign's one installation: it fills the game's screens through which the shell reaches
// the campaign (a new campaign and the loading of a saved game).
#pragma once

struct GameScreens;

void installCampaign(GameScreens& screens);
