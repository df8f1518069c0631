#include "framework/files/chunk_file.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "platform/file_rewrite.h"
#include "platform/host_paths.h"
#include "data/texts/names.h"

namespace {

constexpr uint16_t OldHeaderMark = 0x2000;
constexpr int32_t MaximumCapacity = 0xFFFF;

const ChunkFileNotice* notice = nullptr;

} // namespace

void setChunkFileNotice(const ChunkFileNotice* hooks) { notice = hooks; }

// --- ChunkFile ------------------------------------------------------------------------------

ChunkFile::~ChunkFile() {
    closeFile();
    if (notice_ && notice && notice->hide) notice->hide(notice_);
    notice_ = nullptr;
}

void ChunkFile::closeFile() {
    if (file_) fclose(file_);
    file_ = nullptr;
}

void ChunkFile::fail(int systemError) {
    error_ = 1;
    closeFile();
    if (systemError) throw Error::format("Chunk File Error (%s)", std::strerror(systemError));
    throw Error::format("Chunk File Error");
}

void ChunkFile::showNotice(int16_t text) {
    // Only with a popup to show it in: a tool has no language file to ask.
    if (notice && notice->show) notice_ = notice->show(getString(text));
}

void ChunkFile::seek(uint32_t position) {
    if (error_) return;
    if (!file_) fail();
    if (fseek(file_, long(position), SEEK_SET) != 0) fail(errno);
}

uint32_t ChunkFile::tell() {
    if (error_ || !file_) return 0;
    long position = ftell(file_);
    if (position < 0 || position > long(UINT32_MAX)) fail();
    return uint32_t(position);
}

// --- ChunkReader ----------------------------------------------------------------------------

ChunkReader::ChunkReader(const char* name, uint8_t type) {
    file_ = platform::openFile(resolveDataFile(name), "rb");
    if (!file_) fail();

    uint8_t header[ChunkHeaderSize];
    size_t got = fread(header, 1, sizeof header, file_);
    if (got < 4) fail();
    if (bytes::le32(header) != ChunkFileMagic) throw Error::format("%s is not an PXKT file", name);

    int count;
    size_t descriptionLimit;
    const uint8_t* description;
    if (got >= 6 && bytes::le16(header + 4) <= OldHeaderMark) {
        if (got < sizeof header) fail();
        count = bytes::le16(header + 10);
        flags_ = bytes::le16(header + 8);
        description = header + 12;
        descriptionLimit = 32;
        type_ = uint8_t(bytes::le16(header + 6));
        if (type != AnyChunkFile && type_ != type)
            throw Error::format("%s is wrong type (%d instead of %d)", name, type_, type);
    } else {
        // The older header of 24 bytes: text where the version is now, and no file type.
        // Such a file may be shorter than the current header, so take what arrived.
        if (got < size_t(OldChunkHeaderSize)) fail();
        count = bytes::le16(header + 22);
        flags_ = bytes::le16(header + 20);
        description = header + 4;
        descriptionLimit = 16;
        type_ = type;
        seek(OldChunkHeaderSize);
    }
    if (count == 0) throw Error::format("%s has no chunks", name);

    std::string text(reinterpret_cast<const char*>(description),
                     strnlen(reinterpret_cast<const char*>(description), descriptionLimit));

    directory_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        uint8_t entry[ChunkDirectoryEntrySize];
        if (fread(entry, 1, sizeof entry, file_) != sizeof entry) fail();
        directory_.push_back({bytes::le32(entry), bytes::le32(entry + 4), bytes::le32(entry + 8)});
    }
    description_ = new char[text.size() + 1];
    memcpy(description_, text.c_str(), text.size() + 1);
    showNotice(texts::ReadingNotice);
}

ChunkReader::~ChunkReader() { delete[] description_; }

uint8_t ChunkReader::findChunk(uint32_t id) {
    for (const ChunkDirectoryEntry& entry : directory_) {
        if (entry.id != id) continue;
        seek(entry.offset);
        return error_;
    }
    throw Error::format("There is no chunk of type '%c%c%c%c'", char(id >> 24), char(id >> 16), char(id >> 8),
                        char(id));
}

void ChunkReader::read(void* buffer, uint32_t n) {
    if (error_ || n == 0) return;
    if (!file_ || fread(buffer, 1, n, file_) != n) fail();
}

char* ChunkReader::readString() {
    uint8_t length = 0;
    read(&length, 1);
    if (error_ || length == 0) return nullptr;
    std::unique_ptr<char[]> text(new char[size_t(length) + 1]);
    read(text.get(), length);
    text[length] = 0;
    return text.release();
}

// --- ChunkWriter ----------------------------------------------------------------------------

ChunkWriter::ChunkWriter(const char* name, uint8_t type, const char* description, uint16_t flags,
                         int32_t capacity)
    : uncaughtAtStart_(std::uncaught_exceptions()) {
    try {
        if (!name || !*name || capacity < 0 || capacity > MaximumCapacity) fail();
        capacity_ = capacity;
        directory_ = new uint8_t[size_t(capacity) * ChunkDirectoryEntrySize + 1]();
        rewrite_ = std::make_unique<platform::FileRewrite>(name);
        file_ = rewrite_->out();
        if (!file_) fail(rewrite_->error());

        uint8_t header[ChunkHeaderSize] = {};
        bytes::putLe32(header, ChunkFileMagic);
        bytes::putLe16(header + 4, 1);
        bytes::putLe16(header + 6, type);
        bytes::putLe16(header + 8, flags);
        bytes::putLe16(header + 10, uint16_t(capacity));
        if (description) memcpy(header + 12, description, strnlen(description, 32));
        write(header, sizeof header);
        write(directory_, uint32_t(capacity) * ChunkDirectoryEntrySize);
    } catch (...) {
        discard();
        delete[] directory_;
        throw;
    }
    showNotice(texts::WritingNotice);
}

ChunkWriter::~ChunkWriter() {
    if (file_) {
        // Unwinding means the save went wrong somewhere above us: keep the old file.
        if (std::uncaught_exceptions() > uncaughtAtStart_) {
            discard();
        } else {
            try {
                close();
            } catch (...) {
            }
        }
    }
    discard();
    delete[] directory_;
}

// The stream belongs to the rewrite: dropping it removes the temporary file and its lock.
void ChunkWriter::closeFile() { discard(); }

void ChunkWriter::discard() {
    file_ = nullptr;
    rewrite_.reset();
}

void ChunkWriter::beginChunk(uint32_t id) {
    if (error_) return;
    if (next_ >= capacity_) fail();
    uint8_t* entry = directory_ + size_t(next_) * ChunkDirectoryEntrySize;
    bytes::putLe32(entry, id);
    bytes::putLe32(entry + 4, tell());
    bytes::putLe32(entry + 8, 0);
}

void ChunkWriter::endChunk() {
    if (error_) return;
    if (next_ >= capacity_) fail();
    uint8_t* entry = directory_ + size_t(next_) * ChunkDirectoryEntrySize;
    bytes::putLe32(entry + 8, tell() - bytes::le32(entry + 4));
    ++next_;
}

void ChunkWriter::write(const void* buffer, uint32_t n) {
    if (error_ || n == 0) return;
    if (!file_) fail();
    if (fwrite(buffer, 1, n, file_) != n) fail(errno);
}

void ChunkWriter::writeString(const char* text) {
    size_t length = text ? strnlen(text, 255) : 0;
    uint8_t byte = uint8_t(length);
    write(&byte, 1);
    write(text, uint32_t(length));
}

void ChunkWriter::close() {
    if (!error_ && !file_) return;  // already closed
    if (error_) fail();
    seek(ChunkHeaderSize);
    write(directory_, uint32_t(capacity_) * ChunkDirectoryEntrySize);
    // The last buffered bytes reach the disk here: a full disk shows up now at the latest.
    file_ = nullptr;
    if (!rewrite_->commit()) fail(rewrite_->error());
    rewrite_.reset();
}
