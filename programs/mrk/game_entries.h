// The game's entries: every library fills its own service tables with one installation, and
// the program checks at start-up that none it needs was left empty.
#pragma once

struct GameScreens;

// The encyclopedia, the battle and the campaign install their entries into the screens and
// the service tables.
void installGame(GameScreens& screens);
// The name of the first entry the game needs that is still empty, null when all are filled.
const char* emptyGameEntry(const GameScreens& screens);
