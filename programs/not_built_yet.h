// Stand-ins for the parts of the game that are not written yet: each tells the player so in a
// message box and returns, so the screens that lead there can already be used.
#pragma once

void runBattleScenarioPlaceholder();
void encyclopediaPlaceholder();

// The tactical battle as the campaign sees it until it is written: the first time the players
// choose to fight, they are told that it is not available yet; every battle is then resolved
// by the campaign itself.
bool tacticalBattleNotReady();
