#include "programs/mrk/game_entries.h"

#include "battle/entries/install_battle.h"
#include "campaign/army/army_services.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/install_campaign.h"
#include "campaign/rules/combat_strength.h"
#include "encyclopedia/install_encyclopedia.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"

void installGame(GameScreens& screens) {
    installEncyclopedia();
    installBattle(screens);
    installCampaign(screens);
}

const char* emptyGameEntry(const GameScreens& screens) {
    // The battle's fightCampaignBattle and loadSavedBattle may stay empty: the campaign then
    // resolves its battles itself and says a saved battle cannot be played yet.
    const struct {
        const char* name;
        bool filled;
    } entries[] = {
        {"GameScreens.mainMenu", screens.mainMenu != nullptr},
        {"GameScreens.campaignRealism", screens.campaignRealism != nullptr},
        {"GameScreens.battleRealism", screens.battleRealism != nullptr},
        {"GameScreens.campaign", screens.campaign != nullptr},
        {"GameScreens.battleScenario", screens.battleScenario != nullptr},
        {"GameScreens.loadGame", screens.loadGame != nullptr},
        {"encyclopediaEntry", encyclopediaEntry != nullptr},
        {"battleServices.tacticalBattleReady", battleServices.tacticalBattleReady != nullptr},
        {"orderOfBattleServices.makeBattleUnit", orderOfBattleServices.makeBattleUnit != nullptr},
        {"orderOfBattleServices.activeSideList", orderOfBattleServices.activeSideList != nullptr},
        {"battleGroundServices.groundModifier", battleGroundServices.groundModifier != nullptr},
    };
    for (const auto& entry : entries)
        if (!entry.filled) return entry.name;
    return nullptr;
}
