#include "programs/not_built_yet.h"

#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"

namespace {

void tellNotBuiltYet() { runMessageBox(nullptr, getString(NotBuiltYetText), getString(20)); }

} // namespace

void runCampaignPlaceholder() { tellNotBuiltYet(); }
void runBattleScenarioPlaceholder() { tellNotBuiltYet(); }
void loadGamePlaceholder() { tellNotBuiltYet(); }
void encyclopediaPlaceholder() { tellNotBuiltYet(); }
