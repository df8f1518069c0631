#include "encyclopedia/install_encyclopedia.h"

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "shell/program/shared_buttons.h"

void installEncyclopedia() { encyclopediaEntry = runEncyclopedia; }
