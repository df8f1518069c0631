// The stand-alone battle: the choice of a battle file, and the battle it holds fought on the
// battle screen against the computer (or the linked player), ended with the end screen.
#pragma once
#include <cstddef>
#include <string>

#include "framework/core/error.h"
#include "shell/link/file_select.h"

class Arena;

// The battle files of the game and the player's own, "gamedata\*.btl", here and in the install
// directory.
constexpr const char* BattleScenarioPattern = "gamedata\\*.btl";

// Whether a battle file reads whole: "" when it does, else the reader's error (without the
// file's name before it). Read as the battle will be, into a battle current only for the look.
std::string unreadableBattleScenario(const char* path);

// The player (the master of a linked game) chooses a battle file; name then holds its path.
// False when the choice was cancelled, the peer lacks the file, or its path would not fit; in
// a linked game also when either machine's copy does not read (this machine's said in a box
// naming the file, as a damaged file is when played alone).
bool chooseBattleScenario(char (&name)[SelectFileNameSize]);

// The Error of a battle file that could not be read.
class UnreadableScenario : public Error {
public:
    explicit UnreadableScenario(const Error& error) : Error(error) {}
};

// The battle of the file, current while it lives, its view in the arena, fought with the
// computer commanding the other side in a one-player game; the end screen for a result. The
// battle and its encounter go, and no battle is current, on every way out (a damaged file's
// Error, AbandonGame, a lost peer). Returns the loop's result.
int playBattleScenario(const char* path, Arena& arena);

// The main menu's new battle and "-b": a file chosen, then played; nothing for a cancelled choice.
// A file that cannot be read is said in a box naming it, and nothing is played.
void runBattleScenario();
