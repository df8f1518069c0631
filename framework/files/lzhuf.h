// LZHUF: LZSS over a 4096-byte ring with literals and match lengths in an adaptive Huffman
// code. Sprite pixels and packed animation frames are stored this way.
#pragma once
#include <cstdint>

namespace lzhuf {

constexpr int RingSize = 4096;
constexpr int Lookahead = 60;            // longest match
constexpr int Threshold = 2;             // matches are at least Threshold + 1 bytes
constexpr int SymbolCount = 256 - Threshold + Lookahead;   // 314
constexpr int TreeSize = SymbolCount * 2 - 1;              // 627
constexpr int Root = TreeSize - 1;                         // 626
constexpr unsigned RebuildLimit = 0x8000;
constexpr int FirstWritePosition = RingSize - Lookahead;   // 4036: the ring below is blanks

// The adaptive Huffman tree shared by the decoder and the data kit's encoder, so both sides
// always rebuild and reorder identically. Left children are always even nodes; the right
// child of a node is its left child + 1.
struct HuffmanTree {
    uint16_t freq[TreeSize + 1];            // freq[TreeSize] is a sentinel
    int16_t parent[TreeSize + SymbolCount]; // parent[TreeSize + s] is the leaf of symbol s
    int16_t child[TreeSize];                // >= TreeSize: leaf of symbol value - TreeSize

    void start();
    // Counts one more use of the symbol and restores the frequency order.
    void update(int symbol);

private:
    void rebuild();
};

// The fixed code of the upper 6 bits of a match position. upper/upperBits are indexed by the
// next 8 bits of the stream and give the value and the length of its code (3 to 8 bits);
// code/codeBits give each value's code, left-aligned in 8 bits, and its length.
struct PositionTables {
    uint8_t upper[256];
    uint8_t upperBits[256];
    uint8_t code[64];
    uint8_t codeBits[64];
};

// Upper value 0 has a 3-bit code, 1-3 4 bits, 4-11 5 bits, 12-23 6 bits, 24-47 7 bits,
// 48-63 8 bits, handed out in increasing order.
constexpr PositionTables makePositionTables() {
    PositionTables t{};
    int value = 0;
    int code = 0;
    const int counts[6] = {1, 3, 8, 12, 24, 16};
    for (int bits = 3; bits <= 8; ++bits) {
        for (int k = 0; k < counts[bits - 3]; ++k, ++value) {
            t.code[value] = uint8_t(code);
            t.codeBits[value] = uint8_t(bits);
            int span = 1 << (8 - bits);
            for (int b = 0; b < span; ++b) {
                t.upper[code + b] = uint8_t(value);
                t.upperBits[code + b] = uint8_t(bits);
            }
            code += span;
        }
    }
    return t;
}

inline constexpr PositionTables Position = makePositionTables();

} // namespace lzhuf

// Unpacks one stream into exactly unpackedSize bytes. Never reads past packedSize bytes of
// input: when the stream runs out early the rest of the output is zeroed and false is
// returned.
bool lzhufDecode(const uint8_t* input, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize);
