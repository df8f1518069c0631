// Chunk files: scenarios, saved games and the campaign's work file. A 44-byte header (magic
// PXKT, version, file type, flags, directory size, description), a directory of
// {id, offset, length} entries, then the chunks. All numbers little-endian; a four-character
// id has its first letter in the most significant byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/files/byte_order.h"

namespace platform {
class FileRewrite;
}

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

constexpr uint32_t ChunkFileMagic = fourCC('P', 'X', 'K', 'T');
constexpr int ChunkHeaderSize = 44;
constexpr int OldChunkHeaderSize = 24;
constexpr int ChunkDirectoryEntrySize = 12;

enum ChunkFileType : uint8_t {
    AnyChunkFile = 0,
    CampaignScenarioFile = 1,
    SavedCampaignFile = 2,
    BattleScenarioFile = 3,
    SavedBattleFile = 4,
    CampaignBattleFile = 5,
    TemporaryCampaignFile = 6,
};

// The busy notice shown while a chunk file is open. The information popup of the user
// interface fills these in; until then (and in tools) nothing is shown.
struct ChunkFileNotice {
    void* (*show)(const char* text);
    void (*hide)(void* popup);
};
void setChunkFileNotice(const ChunkFileNotice* notice);

class ChunkFile {
public:
    ChunkFile() = default;
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;
    virtual ~ChunkFile();

    bool isGood() const { return error_ == 0; }
    // Absolute position; nothing happens once an error was raised.
    void seek(uint32_t position);
    uint32_t tell();

protected:
    // Sets the error flag, closes the file and throws "Chunk File Error", followed by the
    // system's reason in brackets when a system call failed (its error number).
    [[noreturn]] void fail(int systemError = 0);
    void showNotice(int16_t text);
    virtual void closeFile();

    FILE* file_ = nullptr;
    uint8_t error_ = 0;
    void* notice_ = nullptr;
};

struct ChunkDirectoryEntry {
    uint32_t id;
    uint32_t offset;
    uint32_t length;
};

class ChunkReader : public ChunkFile {
public:
    // Type 0 accepts any file type; another type must match the file's.
    ChunkReader(const char* name, uint8_t type);
    ~ChunkReader() override;

    // Positions the file at the chunk's first byte; returns the error flag.
    uint8_t findChunk(uint32_t id);
    // Exactly n bytes from the current position (nothing for n = 0).
    void read(void* buffer, uint32_t n);
    // A length byte and that many characters: a new[] copy, null for length 0.
    char* readString();

    uint8_t fileType() const { return type_; }
    uint16_t flags() const { return flags_; }
    const char* description() const { return description_; }
    int32_t directoryCount() const { return int32_t(directory_.size()); }
    const ChunkDirectoryEntry& directoryEntry(int index) const { return directory_[size_t(index)]; }

private:
    std::vector<ChunkDirectoryEntry> directory_;
    char* description_ = nullptr;
    uint8_t type_ = 0;
    uint16_t flags_ = 0;
};

// Writes through the platform's safe rewrite (a temporary file of the writer's own beside the
// name, flushed to the disk and renamed over it only when close() succeeds), so a failed or
// killed save leaves the previous file as it was.
class ChunkWriter : public ChunkFile {
public:
    ChunkWriter(const char* name, uint8_t type, const char* description, uint16_t flags, int32_t capacity);
    // Never throws: without a successful close() the new file is dropped.
    ~ChunkWriter() override;

    void beginChunk(uint32_t id);
    void endChunk();
    void write(const void* buffer, uint32_t n);
    // Length byte and characters; null is written as length 0. At most 255 characters.
    void writeString(const char* text);
    // Rewrites the directory and puts the file in place; throws "Chunk File Error".
    void close();

private:
    void closeFile() override;
    void discard();

    std::unique_ptr<platform::FileRewrite> rewrite_;
    int32_t capacity_ = 0;
    int32_t next_ = 0;
    uint8_t* directory_ = nullptr;  // capacity x 12 bytes, as in the file
    int uncaughtAtStart_ = 0;
};

// Record packers. They take the records by their fields so that the campaign and battle
// types they serve stay in their own layers: a map point {x, y}, a battlefield point {x, z}
// (or {x, y}), a game time {day, timeOfDay}.
constexpr int MapPointBytes = 8;
constexpr int BattlePointBytes = 8;
constexpr int GameTimeBytes = 6;

template <class Point>
void writeMapPoint(uint8_t* b, const Point& p) {
    bytes::putLe32(b, uint32_t(int32_t(p.x)));
    bytes::putLe32(b + 4, uint32_t(int32_t(p.y)));
}
template <class Point>
void readMapPoint(const uint8_t* b, Point& p) {
    p.x = int32_t(bytes::le32(b));
    p.y = int32_t(bytes::le32(b + 4));
}

template <class Point>
void writeBattlePoint(uint8_t* b, const Point& p) {
    bytes::putLe32(b, uint32_t(int32_t(p.x)));
    if constexpr (requires { p.z; })
        bytes::putLe32(b + 4, uint32_t(int32_t(p.z)));
    else
        bytes::putLe32(b + 4, uint32_t(int32_t(p.y)));
}
template <class Point>
void readBattlePoint(const uint8_t* b, Point& p) {
    p.x = int32_t(bytes::le32(b));
    if constexpr (requires { p.z; })
        p.z = int32_t(bytes::le32(b + 4));
    else
        p.y = int32_t(bytes::le32(b + 4));
}

template <class Time>
void writeGameTime(uint8_t* b, const Time& t) {
    bytes::putLe16(b, uint16_t(t.day));
    bytes::putLe32(b + 2, uint32_t(t.timeOfDay));
}
template <class Time>
void readGameTime(const uint8_t* b, Time& t) {
    t.day = bytes::le16(b);
    t.timeOfDay = bytes::le32(b + 2);
}
