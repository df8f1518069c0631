#include "battle/entries/install_battle.h"

#include "battle/entries/battle_scenario.h"
#include "battle/entries/campaign_battle_entry.h"
#include "battle/entries/saved_battle_entry.h"
#include "battle/game/battle_game.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/army_services.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/rules/combat_strength.h"
#include "shell/program/game_main.h"

namespace {

SideList* battleOrCampaignSides() { return currentBattle ? currentBattle->sides : campaignSideList(); }

} // namespace

void installBattleServices() {
    orderOfBattleServices.makeBattleUnit = makeBattleUnit;
    orderOfBattleServices.activeSideList = battleOrCampaignSides;
    battleGroundServices.groundModifier = battleGroundModifier;
}

void installBattle(GameScreens& screens, uint8_t depthBytes) {
    installBattleServices();
    battleDepthBytes = depthBytes == 1 ? 1 : 2;
    screens.battleScenario = runBattleScenario;
    battleServices.tacticalBattleReady = tacticalBattleReady;
    battleServices.fightCampaignBattle = fightCampaignBattle;
    battleServices.loadSavedBattle = loadSavedBattle;
}
