// A 64-bit digest of game state, fed field by field in a fixed byte order, so that two
// machines in step, a save and its load, or two runs of one seed give equal values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class Digest {
public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * Prime;
    }
    // The same as bytes() of its four bytes, low first, without a buffer: whole worlds are
    // hashed a field at a time, and a buffer costs its stack guard on every call under the
    // sanitizers.
    void u32(uint32_t v) {
        value = (value ^ (v & 0xFF)) * Prime;
        value = (value ^ ((v >> 8) & 0xFF)) * Prime;
        value = (value ^ ((v >> 16) & 0xFF)) * Prime;
        value = (value ^ (v >> 24)) * Prime;
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    // Any point with x and y, taken as signed 32-bit.
    template <class Point>
    void point(const Point& p) {
        u32(uint32_t(int32_t(p.x)));
        u32(uint32_t(int32_t(p.y)));
    }

    uint64_t value = 0xCBF29CE484222325ull;

private:
    static constexpr uint64_t Prime = 0x100000001B3ull;
};
