#include "battle/entries/battle_stand_ins.h"

#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"

void runBattleScenarioStandIn() { runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok)); }
