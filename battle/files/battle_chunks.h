// The battle's chunks of the game files: BATL (the battle clock), BMAP (the finest level of the
// battlefield), OBAT (both sides' formations with their battle units) and SOBS (the objects on
// the field). Battle scenarios (type 3) are read only; saved battles (type 4) and battles saved
// inside a campaign (type 5) are written and read with them.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/files/chunk_file.h"

class BattleGame;

constexpr uint32_t ChunkBATL = fourCC('B', 'A', 'T', 'L');
constexpr uint32_t ChunkBMAP = fourCC('B', 'M', 'A', 'P');
constexpr uint32_t ChunkSOBS = fourCC('S', 'O', 'B', 'S');

constexpr uint16_t BattleClockVersion = 0;
constexpr uint16_t BattleMapVersion = 1;
constexpr uint16_t FieldObjectsVersion = 0;
constexpr uint32_t BattleClockBytes = 9;
constexpr uint32_t FieldObjectsHeaderBytes = 4;

// What the formations' place links become in OBAT. A battle file has no world, so its
// formations come back without places; a battle of a campaign keeps the ids its formations
// carry while the world is in the work file, and gets them back as ids.
enum class BattleLinks : uint8_t { Dropped, KeptAsIds };

// The chunks' bytes, each checked whole before anything of the battle changes.
std::vector<uint8_t> encodeBattleClock(const BattleGame& battle);
std::vector<uint8_t> encodeBattleMap(const BattleGame& battle);
// More than 65535 objects cannot be counted by the chunk: an Error, so the save fails.
std::vector<uint8_t> encodeFieldObjects(const BattleGame& battle);
// The clock and its date; a time of day past the day's length is an Error.
void decodeBattleClock(const std::vector<uint8_t>& chunk, BattleGame& battle);
// Level 0 and the coarse levels; another size is "Grid size is wrong in battle file".
void decodeBattleMap(const std::vector<uint8_t>& chunk, BattleGame& battle);
// The field objects, the grid emptied first. Objects outside the grid's area are dropped.
void decodeFieldObjects(const std::vector<uint8_t>& chunk, BattleGame& battle);

// BATL, BMAP, OBAT, SOBS in this order into an open writer.
void writeBattleChunks(ChunkWriter& writer, const BattleGame& battle, BattleLinks links = BattleLinks::Dropped);
// BATL, BMAP, OBAT and, when the file's flags are at least 1, SOBS into a battle without
// formations; the field objects are emptied in any case.
void readBattleChunks(ChunkReader& reader, BattleGame& battle, BattleLinks links = BattleLinks::Dropped);
// A battle scenario file (type 3) into a new battle. Every error names the file.
void readBattleScenario(const char* path, BattleGame& battle);
