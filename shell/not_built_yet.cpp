/*
 * Three entry points share one placeholder: each runs a message box with the NotBuiltYetText
 * string.
 */
#include "shell/not_built_yet.h"

#include "framework/language.h"
#include "framework/message_box.h"

namespace {

void tellNotBuiltYet() { runMessageBox(nullptr, getString(NotBuiltYetText), getString(20)); }

} // namespace

void runCampaignPlaceholder() { tellNotBuiltYet(); }
void runBattleScenarioPlaceholder() { tellNotBuiltYet(); }
void loadGamePlaceholder() { tellNotBuiltYet(); }
