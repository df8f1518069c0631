// A battle's state of play: what its units and the shared generator hold beyond the battle
// chunks (the time each unit has reached, its waiting orders, its place in its brigade's line,
// a regiment's block, fire and engagement; the unit update's cursor). A battle saved inside a
// campaign keeps it, so that the battle played on from the file goes as it would have gone.
#pragma once
#include <cstdint>
#include <vector>

class BattleGame;

constexpr uint8_t BattlePlayVersion = 1;

std::vector<uint8_t> encodeBattlePlay(const BattleGame& battle);
// Onto a battle read from the same file (its units made by OBAT): everything is checked against
// its units first, and a record that does not fit them is an Error that changes nothing.
void decodeBattlePlay(const std::vector<uint8_t>& record, BattleGame& battle);
