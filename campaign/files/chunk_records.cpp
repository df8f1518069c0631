#include "campaign/files/chunk_records.h"

#include <algorithm>
#include <string>

#include "campaign/army/side_list.h"
#include "campaign/rules/campaign_rules.h"
#include "framework/core/error.h"

namespace {
constexpr uint32_t ReadStep = 1u << 16;
constexpr uint16_t NoUnit16 = 0xFFFF;
} // namespace

bool hasChunk(const ChunkReader& reader, uint32_t id) {
    for (int i = 0; i < reader.directoryCount(); ++i)
        if (reader.directoryEntry(i).id == id) return true;
    return false;
}

uint32_t chunkLength(const ChunkReader& reader, uint32_t id) {
    for (int i = 0; i < reader.directoryCount(); ++i)
        if (reader.directoryEntry(i).id == id) return reader.directoryEntry(i).length;
    return 0;
}

std::vector<uint8_t> readWholeChunk(ChunkReader& reader, uint32_t id) {
    const uint32_t length = chunkLength(reader, id);
    reader.findChunk(id);
    std::vector<uint8_t> data;
    while (data.size() < length) {
        const size_t at = data.size();
        const uint32_t step = std::min<uint32_t>(ReadStep, length - uint32_t(at));
        data.resize(at + step);
        reader.read(data.data() + at, step);
    }
    return data;
}

void writeWholeChunk(ChunkWriter& writer, uint32_t id, const std::vector<uint8_t>& bytes) {
    writer.beginChunk(id);
    writer.write(bytes.data(), uint32_t(bytes.size()));
    writer.endChunk();
}

void damagedChunk(uint32_t id, const char* what) {
    throw Error::format("The %c%c%c%c chunk is damaged (%s)", char(id >> 24), char(id >> 16), char(id >> 8), char(id),
                        what);
}

void checkIndex(uint32_t index, uint32_t count) {
    if (index >= count) throw Error::format("Array out of range (id=%d)", int(index));
}

void checkComplete(const bytes::ByteReader& in, uint32_t id) {
    if (!in.ok()) damagedChunk(id, "too short");
}

void appendPoint(std::vector<uint8_t>& out, const MapPoint& p) {
    uint8_t b[MapPointBytes];
    writeMapPoint(b, p);
    out.insert(out.end(), b, b + MapPointBytes);
}

void appendTime(std::vector<uint8_t>& out, const GameTime& t) {
    uint8_t b[GameTimeBytes];
    writeGameTime(b, t);
    out.insert(out.end(), b, b + GameTimeBytes);
}

MapPoint takePoint(bytes::ByteReader& in) {
    MapPoint p;
    p.x = int32_t(in.le32());
    p.y = int32_t(in.le32());
    return p;
}

MapPoint takePointInReach(bytes::ByteReader& in, uint32_t id, const char* what) {
    const MapPoint p = takePoint(in);
    if (!withinMapReach(p)) damagedChunk(id, what);
    return p;
}

GameTime takeTime(bytes::ByteReader& in) {
    GameTime t;
    t.day = in.le16();
    t.timeOfDay = in.le32();
    return t;
}

void appendString(std::vector<uint8_t>& out, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(n));
    out.insert(out.end(), text.begin(), text.begin() + long(n));
}

std::string takeString(bytes::ByteReader& in) {
    const uint8_t n = in.u8();
    const uint8_t* text = in.view(n);
    return text ? std::string(reinterpret_cast<const char*>(text), n) : std::string();
}

Formation* takeUnitRef(bytes::ByteReader& in, const SideList& sides, bool wide) {
    uint32_t ref = wide ? in.le32() : in.le16();
    if (!wide && ref == NoUnit16) ref = NoReference;
    return in.ok() ? decodeUnitRef(sides, ref) : nullptr;
}
