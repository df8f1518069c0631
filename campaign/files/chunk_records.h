// What every chunk of the campaign's files shares: a chunk is built or taken apart as a whole
// record in memory, so that a reader works on bytes it has checked the length of, and a damaged
// file is an Error, never a read past the data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "framework/files/byte_order.h"
#include "framework/files/chunk_file.h"

class Formation;
class SideList;

constexpr uint32_t ChunkOBAT = fourCC('O', 'B', 'A', 'T');
constexpr uint32_t ChunkSSTA = fourCC('S', 'S', 'T', 'A');
constexpr uint32_t ChunkSFAC = fourCC('S', 'F', 'A', 'C');
constexpr uint32_t ChunkRAIL = fourCC('R', 'A', 'I', 'L');
constexpr uint32_t ChunkSWAT = fourCC('S', 'W', 'A', 'T');
// Ours: the states' label points, in a scenario that gives any.
constexpr uint32_t ChunkSLBL = fourCC('S', 'L', 'B', 'L');
constexpr uint32_t ChunkDWLD = fourCC('D', 'W', 'L', 'D');
constexpr uint32_t ChunkDFAC = fourCC('D', 'F', 'A', 'C');
constexpr uint32_t ChunkDSTA = fourCC('D', 'S', 'T', 'A');
constexpr uint32_t ChunkDWAT = fourCC('D', 'W', 'A', 'T');
constexpr uint32_t ChunkDRAL = fourCC('D', 'R', 'A', 'L');
constexpr uint32_t ChunkMOBL = fourCC('M', 'O', 'B', 'L');
constexpr uint32_t ChunkCBAT = fourCC('C', 'B', 'A', 'T');
constexpr uint32_t ChunkCTMP = fourCC('C', 'T', 'M', 'P');

// The whole chunk, read in steps so that a length the file does not hold fails on the short
// read before much is allocated. A missing chunk is the container's error.
std::vector<uint8_t> readWholeChunk(ChunkReader& reader, uint32_t id);
bool hasChunk(const ChunkReader& reader, uint32_t id);
// The length the directory gives the chunk, 0 for a missing one.
uint32_t chunkLength(const ChunkReader& reader, uint32_t id);
// beginChunk, the bytes, endChunk.
void writeWholeChunk(ChunkWriter& writer, uint32_t id, const std::vector<uint8_t>& bytes);

// "The XXXX chunk is damaged (what)".
[[noreturn]] void damagedChunk(uint32_t id, const char* what);
// "Array out of range (id=%d)" unless index < count.
void checkIndex(uint32_t index, uint32_t count);
// The reader ran short of the chunk's bytes.
void checkComplete(const bytes::ByteReader& in, uint32_t id);

// Map points (8 bytes) and game times (6 bytes) as the files hold them.
void appendPoint(std::vector<uint8_t>& out, const MapPoint& p);
void appendTime(std::vector<uint8_t>& out, const GameTime& t);
MapPoint takePoint(bytes::ByteReader& in);
// A point of the campaign's map read from a file: within the map's reach (withinMapReach: a
// retreat near an edge leaves the map), else the chunk is damaged. Every distance between two
// such points is measured without overflow.
MapPoint takePointInReach(bytes::ByteReader& in, uint32_t id, const char* what);
GameTime takeTime(bytes::ByteReader& in);
// A formation reference of a rail, water or pending-battle record: 32 bits wide, or the low
// 16 bits in the older versions (0xFFFF none). Null for one that names no formation.
Formation* takeUnitRef(bytes::ByteReader& in, const SideList& sides, bool wide);

// A counted string: length byte and up to 255 characters, nothing for none.
void appendString(std::vector<uint8_t>& out, const std::string& text);
std::string takeString(bytes::ByteReader& in);
