#include "battle/entries/battle_entries.h"

#include "battle/entries/campaign_battle.h"
#include "battle/screens/end_battle_screen.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_screen.h"
#include "framework/core/error.h"
#include "shell/program/game_main.h"

void openViewInWorkArena(BattleGame& battle) {
    if (!workArena) throw Error::format("No work arena for the battle's view");
    battle.openView(*workArena);
}

int32_t runOnBattleScreen(BattleGame& battle, uint8_t aiFlag) { return runBattleLoop(&battle, aiFlag); }

int32_t fightBattle(Encounter* encounter, uint8_t aiFlag, const BattleTotals* before) {
    if (!currentBattle) throw Error::format("No battle to fight");
    BattleOutcome outcome;
    const int32_t result = fightBattle(*currentBattle, encounter, aiFlag, runOnBattleScreen, before, &outcome);
    if (result >= 1 && result <= 3) showEndBattleScreen(outcome);
    return result;
}
