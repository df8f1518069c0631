// The battle's one installation: it fills every service table through which the campaign and
// the shell reach the battle.
#pragma once

struct GameScreens;

void installBattle(GameScreens& screens);
