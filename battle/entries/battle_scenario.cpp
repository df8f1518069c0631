#include "battle/entries/battle_scenario.h"

#include "data/texts/names.h"
#include "framework/files/language.h"

bool chooseBattleScenario(char (&name)[SelectFileNameSize]) {
    name[0] = 0;
    return selectFile(name, getString(texts::ChooseBattle), BattleScenarioPattern, true, sizeof name);
}
