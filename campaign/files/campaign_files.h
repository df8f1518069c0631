// The campaign's game files: the scenario "gamedata\start.cam" (type 1: all of it for a new
// campaign, its fixed chunks when a campaign is restored), the work file that carries the
// changing parts of a campaign across a tactical battle (type 6), a saved campaign (type 2)
// with the GAME chunk every saved game starts with, and what a battle saved inside a campaign
// adds (type 5): the pending battles (CBAT) and the work file embedded whole (CTMP).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/rules/battle_outcome.h"
#include "framework/files/chunk_file.h"

class CampaignWar;
class CampaignWorld;
class Encounter;
class SideList;

// CBAT: the pending encounters; formation references are 32 bits from version 2 on, from
// version 3 on the encounter that a battle saved inside a campaign is fighting may follow, and
// from version 4 on that encounter carries the battle's state of play.
constexpr uint8_t PendingBattlesVersion = 4;

// The encounter a saved battle of the campaign fights and each side's men when it began: what
// the battle's outcome is computed from once it has been played on; and the battle's state of
// play, a record the battle makes and reads (the campaign only carries it).
struct FoughtEncounter {
    const Encounter* encounter = nullptr;
    BattleTotals before;
    std::vector<uint8_t> play;
};

// The whole scenario into the campaign's world (its fixed chunks, the order of battle, the
// changing chunks), then the ports and landings linked.
void readNewCampaign(const char* fileName, CampaignWar& game);
// Only the scenario's fixed chunks into the world.
void readCampaignScenarioStatics(const char* fileName, CampaignWorld& world);

// The changing parts of the campaign as a "Temporary Campaign" file at the path; written
// beside it and renamed, so a failure leaves no half-written work file.
void writeTemporaryCampaign(const char* path, const CampaignWar& game);
// Reads them back into the campaign whose world holds the scenario's fixed parts again. A
// file that does not fit the world is an Error.
void readTemporaryCampaign(const char* path, CampaignWar& game);
// --- saved games -------------------------------------------------------------------------------
// Every saved game starts with the GAME chunk: the realism settings, the mode, the side and the
// players of the machine that saved it.
constexpr uint32_t GameChunkId = fourCC('G', 'A', 'M', 'E');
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
// The GAME chunk of the current options into the file.
void writeGameChunk(ChunkWriter& writer);

// A type-2 file: GAME, then the campaign's world chunks.
void saveCampaign(const char* fileName, const CampaignWar& game);
// A saved campaign's order of battle and changing chunks, into a world whose fixed part was
// read from the scenario.
void readSavedCampaign(ChunkReader& reader, CampaignWar& game);

// CBAT from the world's encounters, then the fought one when there is one. More than 255
// encounters, or participants of one, is an Error: the counts are a byte each.
void writePendingBattles(ChunkWriter& writer, const CampaignWar& game, const FoughtEncounter* fought = nullptr);
// CBAT appended to the world's encounters, the references decoded against the side list;
// versions 1 (16-bit references) to 4 are read. A participant that names no formation is
// dropped. The fought encounter comes back (with its totals and state of play into fought when
// given; no state of play before version 4), else null.
std::unique_ptr<Encounter> readPendingBattles(ChunkReader& reader, CampaignWar& game, const SideList& sides,
                                              FoughtEncounter* fought = nullptr);
std::vector<uint8_t> encodePendingBattles(const CampaignWorld& world, const FoughtEncounter* fought = nullptr);
std::unique_ptr<Encounter> decodePendingBattles(const std::vector<uint8_t>& chunk, CampaignWorld& world,
                                                const SideList& sides, FoughtEncounter* fought = nullptr);

// CTMP: the game's work file byte for byte. Without a work file there is nothing that could
// bring the campaign back after the battle, so the save fails with an Error.
void embedTemporaryCampaign(ChunkWriter& writer, const CampaignWar& game);
// Writes the bytes of CTMP out as the game's work file (its path made, with the directory); a
// work file that cannot be written is an Error.
void extractTemporaryCampaign(ChunkReader& reader, CampaignWar& game);
