// The stand-alone battle's choice of a battle file.
#pragma once
#include <cstddef>

#include "shell/link/file_select.h"

// The battle files of the game and the player's own, "gamedata\*.btl", here and in the install
// directory.
constexpr const char* BattleScenarioPattern = "gamedata\\*.btl";

// The player (the master of a linked game) chooses a battle file; name then holds its path.
// False when the choice was cancelled, the peer lacks the file, or its path would not fit.
bool chooseBattleScenario(char (&name)[SelectFileNameSize]);
