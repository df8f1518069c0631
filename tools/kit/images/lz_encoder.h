// The packing side of LZHUF, for sprite libraries and animations made by the data kit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Packs the bytes into a bare LZHUF bit stream (no size header) that lzhufDecode unpacks
// back to exactly these bytes. Empty input gives an empty stream.
std::vector<uint8_t> lzhufEncode(const uint8_t* data, size_t size);

namespace lzkit {

// MSB-first bit sink; also used by tests to write hand-made streams.
class BitSink {
public:
    void put(uint32_t value, int bits);  // the low `bits` bits of value, highest first
    // Pads the last byte with zero bits and returns the stream.
    std::vector<uint8_t> finish();

private:
    std::vector<uint8_t> bytes_;
    uint32_t pending_ = 0;
    int count_ = 0;
};

// Symbol-level writer over the shared adaptive tree: literals (0-255) and matches.
class SymbolWriter {
public:
    SymbolWriter();
    ~SymbolWriter();
    void literal(uint8_t byte);
    // A match of `length` (3 to 60) starting `position` + 1 bytes behind the write position.
    void match(int length, int position);
    std::vector<uint8_t> finish() { return bits_.finish(); }

private:
    void symbol(int s);
    struct Tree;
    Tree* tree_;
    BitSink bits_;
};

} // namespace lzkit
