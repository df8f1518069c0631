// The battle's entries as the game plays them: the battle on its screen, then, when it ended with
// a result, the end screen over its outcome.
#pragma once
#include <cstdint>

class BattleGame;
class Encounter;
struct BattleTotals;

// The battle's view in the program's work arena (an Error without one).
void openViewInWorkArena(BattleGame& battle);

// The battle screen's loop as the fought battle's runner.
int32_t runOnBattleScreen(BattleGame& battle, uint8_t aiFlag);

// The current battle fought on its screen (before: each side's men when it began, else taken
// now); for the results 1 to 3 the outcome is decided and shown. Neither the battle nor the
// encounter goes. Returns the loop's result.
int32_t fightBattle(Encounter* encounter, uint8_t aiFlag, const BattleTotals* before = nullptr);
