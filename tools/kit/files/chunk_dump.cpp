#include "tools/kit/files/chunk_dump.h"

#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "framework/files/chunk_file.h"

namespace {

std::string fourCCText(uint32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(id >> shift);
        s += (c >= 0x20 && c < 0x7F) ? c : '.';
    }
    return s;
}

std::string printable(const uint8_t* p, size_t limit) {
    std::string s;
    for (size_t i = 0; i < limit && p[i]; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? char(p[i]) : '.';
    return s;
}

void line(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    out += buffer;
    out += '\n';
}

} // namespace

std::string describeChunkFile(const std::vector<uint8_t>& bytes, bool* ok) {
    std::string out;
    bool good = false;
    if (ok) *ok = false;
    const uint8_t* b = bytes.data();
    size_t size = bytes.size();
    if (size < 4 || bytes::le32(b) != ChunkFileMagic) {
        line(out, "not a chunk file (no PXKT magic)");
        return out;
    }
    size_t directoryAt;
    int count;
    if (size >= 6 && bytes::le16(b + 4) <= 0x2000) {
        if (size < size_t(ChunkHeaderSize)) {
            line(out, "truncated header (%zu bytes)", size);
            return out;
        }
        line(out, "form: current (44-byte header)");
        line(out, "version: %u", bytes::le16(b + 4));
        line(out, "type: %u", bytes::le16(b + 6));
        line(out, "flags: 0x%04X", bytes::le16(b + 8));
        count = bytes::le16(b + 10);
        line(out, "description: \"%s\"", printable(b + 12, 32).c_str());
        directoryAt = ChunkHeaderSize;
    } else {
        if (size < size_t(OldChunkHeaderSize)) {
            line(out, "truncated header (%zu bytes)", size);
            return out;
        }
        line(out, "form: old (24-byte header, no type)");
        line(out, "flags: 0x%04X", bytes::le16(b + 20));
        count = bytes::le16(b + 22);
        line(out, "description: \"%s\"", printable(b + 4, 16).c_str());
        directoryAt = OldChunkHeaderSize;
    }
    line(out, "directory: %d entries", count);
    good = count > 0;
    if (!good) line(out, "error: no chunks");
    for (int i = 0; i < count; ++i) {
        size_t at = directoryAt + size_t(i) * ChunkDirectoryEntrySize;
        if (at + ChunkDirectoryEntrySize > size) {
            line(out, "error: directory truncated at entry %d", i);
            good = false;
            break;
        }
        uint32_t id = bytes::le32(b + at);
        uint32_t offset = bytes::le32(b + at + 4);
        uint32_t length = bytes::le32(b + at + 8);
        if (id == 0 && offset == 0 && length == 0) {
            line(out, "%3d  (unused)", i);
            continue;
        }
        bool inside = uint64_t(offset) + length <= size;
        line(out, "%3d  %s  offset %u  length %u%s", i, fourCCText(id).c_str(), offset, length,
             inside ? "" : "  (beyond the end of the file)");
        if (!inside) good = false;
    }
    line(out, "file size: %zu", size);
    if (ok) *ok = good;
    return out;
}
