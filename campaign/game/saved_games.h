// Saved games: a campaign saved from the orders screen (type 2) and the main menu's Load, which
// reads a saved game of any type. Every saved game starts with the GAME chunk: the realism
// settings, the mode, the side and the players of the machine that saved it. Battles saved
// alone (type 4) or inside a campaign (type 5) are played on by the battle.
#pragma once
#include <cstdint>
#include <vector>

class CampaignGame;

constexpr int32_t SavedCampaignType = 2;
constexpr int32_t SavedBattleType = 4;
constexpr int32_t CampaignBattleType = 5;
constexpr const char* SavedCampaignDescription = "Saved Campaign";
constexpr int32_t SavedCampaignCapacity = 8;
constexpr uint16_t GameChunkSize = 14;

// The GAME chunk of the current options: version 0, the nine settings, mode, side, players.
std::vector<uint8_t> encodeGameChunk();
// Sets the options from a GAME chunk; false (nothing set) for one of another size or with
// values no game writes (a setting over 4, a mode over 1, a side or a player count not 1 or 2).
// The players are those of the live link (two only over a link), whatever the file says.
bool applyGameChunk(const std::vector<uint8_t>& chunk);

// A type-2 file: GAME, then the campaign's world chunks.
void saveCampaign(const char* fileName, const CampaignGame& game);
// Reads a saved game of the file, makes it current and plays it on; the result of the game
// resumed. A file that is no saved game of ours shows a message and gives 0.
int32_t loadGameFile(const char* fileName);
// The box for a file the player chose that could not be read: its name, then what was wrong.
void tellCannotLoad(const char* fileName, const char* why);
// The main menu's Load: the player chooses a file ("*.sav", "*.sv2" with two players); 0 when
// nothing was loaded.
int32_t loadGame();
