#include "programs/not_built_yet.h"

#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"
#include "data/texts/names.h"

namespace {

void tellNotBuiltYet() { runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok)); }

} // namespace

void runBattleScenarioPlaceholder() { tellNotBuiltYet(); }
void encyclopediaPlaceholder() { tellNotBuiltYet(); }

bool tacticalBattleNotReady() {
    static bool told = false;
    if (!told) {
        told = true;
        tellNotBuiltYet();
    }
    return false;
}
