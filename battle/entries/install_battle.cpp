#include "battle/entries/install_battle.h"

#include "battle/entries/battle_stand_ins.h"
#include "campaign/game/battle_services.h"
#include "shell/program/game_main.h"

void installBattle(GameScreens& screens) {
    screens.battleScenario = runBattleScenarioStandIn;
    battleServices.tacticalBattleReady = tacticalBattleNotReadyStandIn;
}
