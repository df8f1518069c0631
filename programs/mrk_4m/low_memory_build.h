// The game built for machines with about 4 MB: no encyclopedia (its button leaves the
// program), half the work arena, and one byte a pixel for the battle's depth buffer.
#pragma once

#include "programs/game/game_program.h"

// Thrown by the Encyclopedia button; only `main` of the low-memory build catches it.
class LeaveForEncyclopedia {};

extern const GameBuild lowMemoryBuild;

// What the Encyclopedia button runs here: throws LeaveForEncyclopedia.
void leaveForEncyclopedia();
// Whether the exception in flight is LeaveForEncyclopedia; only inside a handler.
bool leavingForEncyclopedia();
