// The battle's one installation: it fills every service table through which the campaign and
// the shell reach the battle.
#pragma once
#include <cstdint>

struct GameScreens;

// depthBytes: the view's depth buffer, 2 bytes a pixel or 1 (the low-memory build's).
void installBattle(GameScreens& screens, uint8_t depthBytes = 2);
// The part of it the order of battle and the combat rules use: battle units for formations,
// the battle term of combat strength, and the battle's side list for the reorganisation
// messages while a battle runs (the campaign's otherwise).
void installBattleServices();
