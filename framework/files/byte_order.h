// Byte-packed fields of files and messages, read and written one field at a time in a fixed
// byte order: little-endian for the game's own formats, big-endian for IFF. Never a struct
// cast over bytes, so a record means the same on every host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bytes {

// --- At a pointer the caller has checked ----------------------------------------------------

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, uint16_t(v));
    putLe16(p + 2, uint16_t(v >> 16));
}
inline void putBe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void putBe32(uint8_t* p, uint32_t v) {
    putBe16(p, uint16_t(v >> 16));
    putBe16(p + 2, uint16_t(v));
}

// --- Appended to a growing record -----------------------------------------------------------

inline void appendLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
    appendLe16(out, v & 0xFFFF);
    appendLe16(out, v >> 16);
}
inline void appendBe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void appendBe32(std::vector<uint8_t>& out, uint32_t v) {
    appendBe16(out, v >> 16);
    appendBe16(out, v & 0xFFFF);
}

// --- Read from a buffer of outside data -----------------------------------------------------

// Reads fields in order from a buffer it never reads past: a read beyond the end gives 0 and
// leaves the reader failed, so a parser can read a whole record and check once.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    explicit ByteReader(const std::vector<uint8_t>& data) : ByteReader(data.data(), data.size()) {}

    uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
    uint16_t le16() { return take(2) ? bytes::le16(data_ + pos_ - 2) : 0; }
    uint32_t le32() { return take(4) ? bytes::le32(data_ + pos_ - 4) : 0; }
    uint16_t be16() { return take(2) ? bytes::be16(data_ + pos_ - 2) : 0; }
    uint32_t be32() { return take(4) ? bytes::be32(data_ + pos_ - 4) : 0; }
    // Copies n bytes out (zeros when they are not all there).
    void read(void* out, size_t n) {
        if (n == 0) return;
        if (take(n)) std::memcpy(out, data_ + pos_ - n, n);
        else std::memset(out, 0, n);
    }
    // The next n bytes in place, or null when they are not all there.
    const uint8_t* view(size_t n) { return take(n) ? data_ + pos_ - n : nullptr; }
    void skip(size_t n) { take(n); }
    // A position past the end fails the reader; a failed reader stays failed.
    void seek(size_t pos) {
        if (pos > size_) {
            failed_ = true;
            pos_ = size_;
        } else if (!failed_) {
            pos_ = pos;
        }
    }

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool ok() const { return !failed_; }

private:
    bool take(size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            pos_ = size_;
            return false;
        }
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace bytes
