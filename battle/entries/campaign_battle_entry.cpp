#include "battle/entries/campaign_battle_entry.h"

#include "battle/entries/battle_entries.h"
#include "battle/entries/campaign_battle.h"
#include "battle/game/battle_game.h"
#include "framework/core/error.h"

int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter) {
    if (!world || !encounter) throw Error::format("No campaign battle to fight");
    CampaignBattleSteps steps;
    steps.openView = openViewInWorkArena;
    steps.fight = [](BattleGame&, Encounter* e) { return fightBattle(e, 0); };
    return fightCampaignBattle(world, encounter, steps);
}

bool tacticalBattleReady() { return true; }
