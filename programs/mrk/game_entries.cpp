#include "programs/mrk/game_entries.h"

#include "encyclopedia/install_encyclopedia.h"
#include "shell/program/game_main.h"

const GameBuild fullGameBuild = {"mrk", WorkArenaSize, 2, installEncyclopedia, nullptr};

void installGame(GameScreens& screens) { installGame(screens, fullGameBuild); }
