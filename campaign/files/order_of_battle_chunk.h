// The order-of-battle chunk OBAT: both sides' trees of formations with their commanders, each
// side's unassigned generals and regiments, and each formation's computer-opponent state and
// battle unit when it has them. A node index at the head (next sibling, first child, file
// position and length of each formation's record, in pre-order) lets the reader rebuild the
// trees node by node. Campaign files give the world, whose place table turns places into ids;
// battle files have none.
#pragma once
#include <cstdint>
#include <vector>

class CampaignWorld;
class ChunkReader;
class ChunkWriter;
class SideList;

constexpr uint16_t OrderOfBattleVersion = 2;

// Without a world the formations' places are dropped (0xFFFF), unless the ids they carry while
// their world is in the work file are kept: a battle saved inside a campaign brings them back
// as ids, to be relinked once the world is read back.
enum class WorldlessPlaces : uint8_t { Dropped, KeptAsIds };

// The chunk between beginChunk and endChunk. More than 255 unassigned generals or regiments of
// a side, or more than 65535 formations, is an Error: the chunk's counts cannot hold them.
void writeOrderOfBattle(ChunkWriter& writer, const SideList& sides, const CampaignWorld* world,
                        WorldlessPlaces places = WorldlessPlaces::Dropped);
// The rebuilt side roots are appended to the side list, then empty formations are pruned.
// Versions 0 and 1 are read too. Indices, levels, arms, classes, attachments, place ids and
// battle order types are checked: a damaged chunk is an Error, and what was appended before it
// stays. Ids kept without a world are checked when they are relinked.
void readOrderOfBattle(ChunkReader& reader, SideList& sides, CampaignWorld* world,
                       WorldlessPlaces places = WorldlessPlaces::Dropped);

// The same on bytes: base is the chunk's position in its file (the index holds file positions).
std::vector<uint8_t> encodeOrderOfBattle(const SideList& sides, const CampaignWorld* world, uint32_t base,
                                         WorldlessPlaces places = WorldlessPlaces::Dropped);
void decodeOrderOfBattle(const std::vector<uint8_t>& chunk, uint32_t base, SideList& sides, CampaignWorld* world,
                         WorldlessPlaces places = WorldlessPlaces::Dropped);
