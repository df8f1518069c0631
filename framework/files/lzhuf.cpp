/*
 * Decodes LZHUF streams with an adaptive Huffman tree whose node counts never decrease with the
 * node index. Each decoded symbol adds to its leaf's count and swaps nodes to keep that order. The
 * tree is rebuilt with halved counts when the root reaches RebuildLimit. Symbols below 256 are
 * literal bytes. The rest are match lengths, each followed by a back distance into a 4096-byte
 * ring that mirrors the output: its upper six bits in a fixed code, then six plain lower bits.
 */
#include "framework/files/lzhuf.h"

#include <cstring>
#include <memory>

namespace lzhuf {

// Pins the generated code. Value 0 takes the 3-bit code 0, which covers 32 of the 256 entries, so
// value 1 starts at 0x20.
static_assert(Position.code[0] == 0x00 && Position.code[1] == 0x20 && Position.code[4] == 0x50 &&
              Position.code[12] == 0x90 && Position.code[24] == 0xC0 && Position.code[48] == 0xF0 &&
              Position.code[63] == 0xFF);

// Leaves sit at nodes 0 to 313 with count 1, marked by child values at or above TreeSize. Internal
// nodes 314 to 626 join neighbouring pairs in order, so counts rise with the index.
void HuffmanTree::start() {
    for (int i = 0; i < SymbolCount; ++i) {
        freq[i] = 1;
        child[i] = int16_t(i + TreeSize);
        parent[i + TreeSize] = int16_t(i);
    }
    for (int i = 0, j = SymbolCount; j <= Root; i += 2, ++j) {
        freq[j] = uint16_t(freq[i] + freq[i + 1]);
        child[j] = int16_t(i);
        parent[i] = parent[i + 1] = int16_t(j);
    }
    // The sentinel stops update's forward scan, and parent 0 at the root ends its climb.
    freq[TreeSize] = 0xFFFF;
    parent[Root] = 0;
}

void HuffmanTree::rebuild() {
    // Gather the leaves at the front, halving their counts (rounding up so none becomes 0).
    int j = 0;
    for (int i = 0; i < TreeSize; ++i) {
        if (child[i] >= TreeSize) {
            // Rounding up keeps every count at least 1: 5 becomes 3, and 1 stays 1.
            freq[j] = uint16_t((freq[i] + 1) / 2);
            child[j] = child[i];
            ++j;
        }
    }
    // Join pairs again, inserting each sum where it keeps the counts in order.
    for (int i = 0, n = SymbolCount; n < TreeSize; i += 2, ++n) {
        uint16_t f = uint16_t(freq[i] + freq[i + 1]);
        // Walks down from the highest filled node to the last count not above f, and the sum goes
        // just after it.
        int k = n - 1;
        while (f < freq[k]) --k;
        ++k;
        memmove(&freq[k + 1], &freq[k], sizeof freq[0] * size_t(n - k));
        freq[k] = f;
        memmove(&child[k + 1], &child[k], sizeof child[0] * size_t(n - k));
        child[k] = int16_t(i);
    }
    for (int i = 0; i < TreeSize; ++i) {
        int k = child[i];
        if (k >= TreeSize)
            parent[k] = int16_t(i);
        else
            parent[k] = parent[k + 1] = int16_t(i);
    }
}

void HuffmanTree::update(int symbol) {
    // Checked before counting, so the root count never passes 0x8000.
    if (freq[Root] == RebuildLimit) rebuild();
    int c = parent[symbol + TreeSize];
    do {
        unsigned k = ++freq[c];
        // The node now outranks its successor: swap it with the last node of lower count.
        int l = c + 1;
        if (k > freq[l]) {
            // Stops at the first node whose count is not below k, with the 0xFFFF sentinel
            // bounding the scan. The node before it is the last of lower count.
            while (k > freq[++l]) {
            }
            --l;
            freq[c] = freq[l];
            freq[l] = uint16_t(k);

            // To exchange the subtrees of c and l, each child's parent is pointed at its new node.
            // An internal child also has its right sibling at +1.
            int i = child[c];
            parent[i] = int16_t(l);
            if (i < TreeSize) parent[i + 1] = int16_t(l);

            int j = child[l];
            child[l] = int16_t(i);
            parent[j] = int16_t(c);
            if (j < TreeSize) parent[j + 1] = int16_t(c);
            child[c] = int16_t(j);
            c = l;
        }
        c = parent[c];
    } while (c != 0);
}

} // namespace lzhuf

namespace {

using namespace lzhuf;

// MSB-first bit source that never touches a byte beyond the end of its input.
class BitSource {
public:
    BitSource(const uint8_t* data, uint32_t size) : next_(data), end_(data + size) {}

    // False once the stream has run out.
    bool bit(int& out) {
        if (count_ == 0) {
            refill();
            if (count_ == 0) return false;
        }
        out = int(buffer_ >> 31);
        buffer_ <<= 1;
        --count_;
        return true;
    }

    bool bits(int n, int& out) {
        if (count_ < n) {
            refill();
            if (count_ < n) return false;
        }
        out = int(buffer_ >> (32 - n));
        buffer_ <<= n;
        count_ -= n;
        return true;
    }

private:
    void refill() {
        while (count_ <= 24 && next_ < end_) {
            // Each byte goes just under the bits already held: with 0 held it fills the top byte,
            // with 8 held the next one.
            buffer_ |= uint32_t(*next_++) << (24 - count_);
            count_ += 8;
        }
    }

    const uint8_t* next_;
    const uint8_t* end_;
    uint32_t buffer_ = 0;  // left-aligned
    int count_ = 0;
};

struct DecoderState {
    HuffmanTree tree;
    uint8_t ring[RingSize];
};

} // namespace

bool lzhufDecode(const uint8_t* input, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize) {
    if (unpackedSize == 0) return true;
    std::unique_ptr<DecoderState> state(new DecoderState);
    HuffmanTree& tree = state->tree;
    uint8_t* ring = state->ring;
    tree.start();
    memset(ring, ' ', FirstWritePosition);
    memset(ring + FirstWritePosition, 0, RingSize - FirstWritePosition);

    // A null input reads as an empty stream, so the output is zeroed and false is returned.
    BitSource in(input, input ? packedSize : 0);
    unsigned r = FirstWritePosition;
    uint32_t done = 0;
    bool complete = true;
    while (done < unpackedSize) {
        int node = tree.child[Root];
        while (node < TreeSize) {
            int b;
            if (!in.bit(b)) {
                complete = false;
                break;
            }
            // Bit 0 takes the left child and bit 1 the right one at +1, until a leaf is reached.
            node = tree.child[node + b];
        }
        if (!complete) break;
        int symbol = node - TreeSize;
        tree.update(symbol);

        if (symbol < 256) {
            output[done++] = uint8_t(symbol);
            ring[r] = uint8_t(symbol);
            r = (r + 1) & (RingSize - 1);
            continue;
        }

        int head, tail, low;
        if (!in.bits(8, head)) {
            complete = false;
            break;
        }
        // The 8 bits read hold the whole upper code and the first bits of the lower six.
        int more = Position.upperBits[head] - 2;
        // The bits still needed are the code length plus six lower bits, less the eight already
        // read. A 3-bit code needs 1 more bit, an 8-bit code needs 6.
        if (!in.bits(more, tail)) {
            complete = false;
            break;
        }
        low = ((head << more) | tail) & 0x3F;
        unsigned position = (unsigned(Position.upper[head]) << 6) | unsigned(low);

        // Position 0 copies the byte just behind the write point, and the mask wraps around the
        // ring.
        unsigned from = (r - position - 1) & (RingSize - 1);
        // Symbol 256 is a 3-byte match and symbol 313 a 60-byte one.
        int length = symbol - 255 + Threshold;
        // Copies byte by byte, so a match may repeat bytes it has just written. Stops at
        // unpackedSize, even in the middle of a match.
        for (int k = 0; k < length && done < unpackedSize; ++k) {
            uint8_t c = ring[(from + unsigned(k)) & (RingSize - 1)];
            output[done++] = c;
            ring[r] = c;
            r = (r + 1) & (RingSize - 1);
        }
    }
    if (done < unpackedSize) memset(output + done, 0, unpackedSize - done);
    return complete;
}
