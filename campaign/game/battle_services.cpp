#include "campaign/game/battle_services.h"

BattleServices battleServices;

bool canFightTacticalBattle() {
    // Asked first: a battle that is not ready tells the players why.
    return battleServices.tacticalBattleReady && battleServices.tacticalBattleReady() &&
           battleServices.fightCampaignBattle;
}
