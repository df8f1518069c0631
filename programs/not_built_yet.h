// Stand-ins for the parts of the game that are not written yet: each tells the player so in a
// message box and returns, so the screens that lead there can already be used.
#pragma once

void runCampaignPlaceholder();
void runBattleScenarioPlaceholder();
void loadGamePlaceholder();
void encyclopediaPlaceholder();
