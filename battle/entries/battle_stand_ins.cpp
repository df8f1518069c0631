#include "battle/entries/battle_stand_ins.h"

#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"

namespace {

void tellNotBuiltYet() { runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok)); }

} // namespace

void runBattleScenarioStandIn() { tellNotBuiltYet(); }

bool tacticalBattleNotReadyStandIn() {
    static bool told = false;
    if (!told) {
        told = true;
        tellNotBuiltYet();
    }
    return false;
}
