// Stand-ins for the battle's entries until the battle can be played: each tells the player so
// in a message box, so the screens that lead there can already be used.
#pragma once

void runBattleScenarioStandIn();
