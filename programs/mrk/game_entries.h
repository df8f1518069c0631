// The full game's entries: every library fills its own service tables with one installation,
// the encyclopedia's among them, and the program checks at start-up that none it needs was
// left empty.
#pragma once

#include "programs/game/game_program.h"

struct GameScreens;

// The full game: the work arena of two bytes a pixel of the battle's view, the encyclopedia.
extern const GameBuild fullGameBuild;

// The encyclopedia, the battle and the campaign install their entries into the screens and
// the service tables.
void installGame(GameScreens& screens);
