// Stand-ins for the battle's entries until the battle can be played: each tells the player so
// in a message box, so the screens that lead there can already be used.
#pragma once

void runBattleScenarioStandIn();

// The tactical battle as the campaign sees it until it can be played: the first time the
// players choose to fight, they are told that it is not available yet; every battle is then
// resolved by the campaign itself.
bool tacticalBattleNotReadyStandIn();
