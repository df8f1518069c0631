#include "battle/files/battle_chunks.h"

#include <cstring>
#include <memory>

#include "battle/game/battle_game.h"
#include "battle/ground/scenery_grid.h"
#include "battle/ground/terrain.h"
#include "campaign/army/side_list.h"
#include "campaign/files/chunk_records.h"
#include "campaign/files/order_of_battle_chunk.h"
#include "framework/core/error.h"

namespace {

constexpr uint32_t MaxFieldObjects = 0xFFFF;

WorldlessPlaces placesOf(BattleLinks links) {
    return links == BattleLinks::KeptAsIds ? WorldlessPlaces::KeptAsIds : WorldlessPlaces::Dropped;
}

} // namespace

std::vector<uint8_t> encodeBattleClock(const BattleGame& battle) {
    std::vector<uint8_t> out;
    bytes::appendLe16(out, BattleClockVersion);
    out.push_back(0);
    appendTime(out, battle.clock);
    return out;
}

std::vector<uint8_t> encodeBattleMap(const BattleGame& battle) {
    const TerrainLevel& level = battle.terrain->finest();
    std::vector<uint8_t> out;
    out.reserve(4 + level.heights().size() + level.tiles().size());
    bytes::appendLe16(out, BattleMapVersion);
    bytes::appendLe16(out, uint16_t(level.cells()));
    out.insert(out.end(), level.heights().begin(), level.heights().end());
    out.insert(out.end(), level.tiles().begin(), level.tiles().end());
    return out;
}

std::vector<uint8_t> encodeFieldObjects(const BattleGame& battle) {
    SceneryIterator objects(*battle.fieldObjects);
    uint32_t count = 0;
    while (objects.next()) ++count;
    if (count > MaxFieldObjects) throw Error::format("Too many field objects to save (%u)", unsigned(count));
    std::vector<uint8_t> out;
    out.reserve(FieldObjectsHeaderBytes + size_t(count) * GridObject::RecordBytes);
    bytes::appendLe16(out, FieldObjectsVersion);
    bytes::appendLe16(out, uint16_t(count));
    objects.restart();
    while (const GridObject* o = objects.next()) {
        GridObject::Record record{};
        o->save(record);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

void decodeBattleClock(const std::vector<uint8_t>& chunk, BattleGame& battle) {
    bytes::ByteReader in(chunk);
    in.le16();
    in.u8();
    const GameTime time = takeTime(in);
    checkComplete(in, ChunkBATL);
    // The time of day indexes the clock's tables and the date: no day is longer.
    if (time.timeOfDay >= CentisecondsPerDay) damagedChunk(ChunkBATL, "time of day");
    battle.clock.day = time.day;
    battle.clock.timeOfDay = time.timeOfDay;
    battle.clock.toDate(battle.date);
}

void decodeBattleMap(const std::vector<uint8_t>& chunk, BattleGame& battle) {
    bytes::ByteReader in(chunk);
    const uint16_t version = in.le16();
    const uint16_t n = in.le16();
    checkComplete(in, ChunkBMAP);
    if (n != battle.terrain->finest().cells()) throw Error::format("Grid size is wrong in battle file");
    const size_t vertices = size_t(n + 1) * (n + 1), cells = size_t(n) * n;
    const uint8_t* heights = in.view(vertices);
    const uint8_t* tiles = in.view(cells);
    checkComplete(in, ChunkBMAP);
    battle.terrain->loadFinest(version, n, {heights, vertices}, {tiles, cells});
}

void decodeFieldObjects(const std::vector<uint8_t>& chunk, BattleGame& battle) {
    bytes::ByteReader in(chunk);
    in.le16();
    const uint16_t count = in.le16();
    checkComplete(in, ChunkSOBS);
    if (in.remaining() / GridObject::RecordBytes < count) damagedChunk(ChunkSOBS, "too short");
    // Every record is checked before the grid changes: a refused chunk leaves no half field.
    std::vector<std::unique_ptr<SceneryObject>> made;
    made.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* r = in.view(GridObject::RecordBytes);
        GroundPoint at;
        readBattlePoint(r + 1, at);
        made.push_back(std::make_unique<SceneryObject>(r[9], at, r[10]));
    }
    battle.fieldObjects->clear();
    // A bucket takes each new object at its head: inserted last to first, every bucket holds
    // its objects in the order they were written, so a battle read and written again is the
    // same file. An object outside the grid's area comes back and is deleted here.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (void)battle.fieldObjects->insert(std::move(*it));
}

void writeBattleChunks(ChunkWriter& writer, const BattleGame& battle, BattleLinks links) {
    writeWholeChunk(writer, ChunkBATL, encodeBattleClock(battle));
    writeWholeChunk(writer, ChunkBMAP, encodeBattleMap(battle));
    writeOrderOfBattle(writer, *battle.sides, nullptr, placesOf(links));
    writeWholeChunk(writer, ChunkSOBS, encodeFieldObjects(battle));
}

void readBattleChunks(ChunkReader& reader, BattleGame& battle, BattleLinks links) {
    decodeBattleClock(readWholeChunk(reader, ChunkBATL), battle);
    decodeBattleMap(readWholeChunk(reader, ChunkBMAP), battle);
    readOrderOfBattle(reader, *battle.sides, nullptr, placesOf(links));
    battle.fieldObjects->clear();
    if (reader.flags() >= 1) decodeFieldObjects(readWholeChunk(reader, ChunkSOBS), battle);
}

void readBattleScenario(const char* path, BattleGame& battle) {
    try {
        ChunkReader reader(path, BattleScenarioFile);
        readBattleChunks(reader, battle);
        if (!reader.isGood()) throw Error::format("Error Reading %s", path);
    } catch (const Error& e) {
        const char* message = e.message() ? e.message() : "";
        if (std::strstr(message, path)) throw;
        throw Error::format("%.200s: %.280s", path, message);
    }
}
