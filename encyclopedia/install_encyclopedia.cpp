#include "encyclopedia/install_encyclopedia.h"

#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/files/language.h"
#include "shell/program/shared_buttons.h"

namespace {

// Stand-in until the encyclopedia's browser is written: it says so.
void encyclopediaStandIn() { runMessageBox(nullptr, getString(texts::NotBuiltYet), getString(texts::Ok)); }

} // namespace

void installEncyclopedia() { encyclopediaEntry = encyclopediaStandIn; }
