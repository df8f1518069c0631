// The main menu's Load, which reads a saved game of any type (its file's form and the saving of
// a campaign are the files', campaign/files/campaign_files.h). A campaign is played on; battles
// saved alone (type 4) or inside a campaign (type 5) are played on by the battle.
#pragma once
#include <cstdint>

// Reads a saved game of the file, makes it current and plays it on; the result of the game
// resumed. A file that is no saved game of ours shows a message and gives 0.
int32_t loadGameFile(const char* fileName);
// The box for a file the player chose that could not be read: its name, then what was wrong.
void tellCannotLoad(const char* fileName, const char* why);
// The main menu's Load: the player chooses a file ("*.sav", "*.sv2" with two players); 0 when
// nothing was loaded.
int32_t loadGame();
