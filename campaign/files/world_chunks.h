// The campaign world's chunks. Four hold the fixed map, which only the scenario carries: the
// states (SSTA), the places (SFAC), the rail links (RAIL) and the water network (SWAT); the data
// kit writes them. Six hold what changes during a campaign: the game-wide values (DWLD), the
// places' changing fields (DFAC), the states' regiment numbers (DSTA), ships, fleets and water
// transports (DWAT), trains and rail requests (DRAL) and the build queue (MOBL). Every reader
// checks what it takes from the file against the world's tables before it uses it.
#pragma once
#include <cstdint>
#include <vector>

class CampaignWar;
class CampaignWorld;
class ChunkReader;
class ChunkWriter;

constexpr uint16_t WorldValuesVersion = 2;
// From this version on DWLD ends with the campaign's state of play (saved campaigns only),
// itself a record of this version.
constexpr uint16_t WorldValuesPlayVersion = 3;
// From 2 on the state of play also holds where each of the opponent's groups was last beaten,
// from 3 on since when each formation has stood still.
constexpr uint8_t CampaignPlayVersion = 3;
// Formation references are 32 bits from these versions on (16 bits before).
constexpr uint16_t WaterChunkVersion = 2;
constexpr uint16_t RailChunkVersion = 1;
// DFAC's second header word: from 1 on, each place's garrison and besieger follow the records.
constexpr uint16_t FacilitiesSlotsVersion = 1;

// --- whole groups ---------------------------------------------------------------------------
// DWLD, DFAC, DSTA, DWAT, DRAL and MOBL; "Error in output file" when a write failed. The
// places' slots and the state of play go with them only where the order of battle is read
// first (a saved campaign): the work file's formations stay in memory and a battle may move
// them in the tree, and the battle draws from the generator meanwhile.
void writeChangingChunks(ChunkWriter& writer, const CampaignWar& game, bool withSlots = false);
// The changing chunks, then OBAT: what a saved campaign holds.
void writeCampaignWorldChunks(ChunkWriter& writer, const CampaignWar& game);
// What a scenario carries besides the fixed chunks: OBAT, DFAC, DSTA, DWAT and MOBL (a
// scenario whose header flags are 0 has no DWLD or DRAL).
void writeScenarioWorldChunks(ChunkWriter& writer, const CampaignWorld& world);
// The changing chunks into the game and its world, whose order of battle is read already;
// DWLD and DRAL only when the file's header flags are 1 or more.
void readCampaignWorldChunks(ChunkReader& reader, CampaignWar& game);
// SSTA, SFAC, RAIL and SWAT, each replacing what the world held, then the links between them
// checked: every state, place, rail link and water node index names one that exists; then the
// states' label points (SLBL) when the file has them.
void readScenarioFixedChunks(ChunkReader& reader, CampaignWorld& world);

// --- single chunks as bytes -----------------------------------------------------------------
// With the state of play: the game's generator and the water nodes' marks, so that a loaded
// war plays on as the unbroken one (version 3).
std::vector<uint8_t> encodeWorldValues(const CampaignWar& game, bool withPlay = false);
void decodeWorldValues(const std::vector<uint8_t>& chunk, CampaignWar& game);
std::vector<uint8_t> encodeFacilities(const CampaignWorld& world, bool withSlots = false);
void decodeFacilities(const std::vector<uint8_t>& chunk, CampaignWorld& world);
std::vector<uint8_t> encodeStateNumbers(const CampaignWorld& world);
void decodeStateNumbers(const std::vector<uint8_t>& chunk, CampaignWorld& world);
std::vector<uint8_t> encodeWater(const CampaignWorld& world);
void decodeWater(const std::vector<uint8_t>& chunk, CampaignWorld& world);
std::vector<uint8_t> encodeRail(const CampaignWorld& world);
void decodeRail(const std::vector<uint8_t>& chunk, CampaignWorld& world);
std::vector<uint8_t> encodeBuildQueue(const CampaignWorld& world);
void decodeBuildQueue(const std::vector<uint8_t>& chunk, CampaignWorld& world);

void decodeStates(const std::vector<uint8_t>& chunk, CampaignWorld& world);
void decodePlaces(const std::vector<uint8_t>& chunk, CampaignWorld& world);
void decodeRailLinks(const std::vector<uint8_t>& chunk, CampaignWorld& world);
void decodeWaterStatics(const std::vector<uint8_t>& chunk, CampaignWorld& world);
void checkFixedLinks(const CampaignWorld& world);
// Version 0, a count, then per record a state's index and the points its name is lettered at,
// at full size and on the whole map.
void decodeStateLabels(const std::vector<uint8_t>& chunk, CampaignWorld& world);
