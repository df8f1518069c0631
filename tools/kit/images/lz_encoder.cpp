#include "tools/kit/images/lz_encoder.h"

#include <cstring>
#include <memory>

#include "framework/files/lzhuf.h"

namespace lzkit {

using namespace lzhuf;

void BitSink::put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        pending_ = (pending_ << 1) | ((value >> i) & 1u);
        if (++count_ == 8) {
            bytes_.push_back(uint8_t(pending_));
            pending_ = 0;
            count_ = 0;
        }
    }
}

std::vector<uint8_t> BitSink::finish() {
    if (count_ > 0) {
        bytes_.push_back(uint8_t(pending_ << (8 - count_)));
        pending_ = 0;
        count_ = 0;
    }
    return std::move(bytes_);
}

struct SymbolWriter::Tree {
    HuffmanTree huffman;
};

SymbolWriter::SymbolWriter() : tree_(new Tree) { tree_->huffman.start(); }
SymbolWriter::~SymbolWriter() { delete tree_; }

void SymbolWriter::symbol(int s) {
    HuffmanTree& t = tree_->huffman;
    // Walk from the leaf up to the root, then send the path root first. The path is kept
    // whole: an adaptive tree can grow deeper than a machine word.
    uint8_t path[TreeSize];
    int depth = 0;
    int node = t.parent[s + TreeSize];
    while (node != Root) {
        int up = t.parent[node];
        path[depth++] = uint8_t(node - t.child[up]);
        node = up;
    }
    for (int i = depth - 1; i >= 0; --i) bits_.put(path[i], 1);
    t.update(s);
}

void SymbolWriter::literal(uint8_t byte) { symbol(byte); }

void SymbolWriter::match(int length, int position) {
    symbol(255 - Threshold + length);
    int upper = position >> 6;
    bits_.put(Position.code[upper] >> (8 - Position.codeBits[upper]), Position.codeBits[upper]);
    bits_.put(uint32_t(position & 0x3F), 6);
}

} // namespace lzkit

namespace {

using namespace lzhuf;

constexpr int Nil = RingSize;

// The published algorithm's match finder: one binary search tree of ring positions per
// first byte, so the encoder picks the same (longest, then nearest) matches.
class MatchFinder {
public:
    MatchFinder() {
        for (int i = RingSize + 1; i <= RingSize + 256; ++i) right[i] = Nil;
        for (int i = 0; i < RingSize; ++i) dad[i] = Nil;
    }

    void insert(int r) {
        int cmp = 1;
        const uint8_t* key = &text[r];
        int p = RingSize + 1 + key[0];
        right[r] = left[r] = Nil;
        matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (right[p] != Nil) {
                    p = right[p];
                } else {
                    right[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (left[p] != Nil) {
                    p = left[p];
                } else {
                    left[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            int i;
            for (i = 1; i < Lookahead; ++i)
                if ((cmp = key[i] - text[p + i]) != 0) break;
            if (i > Threshold) {
                int position = ((r - p) & (RingSize - 1)) - 1;
                if (i > matchLength) {
                    matchPosition = position;
                    if ((matchLength = i) >= Lookahead) break;
                }
                if (i == matchLength && position < matchPosition) matchPosition = position;
            }
        }
        // A full-length match: r takes p's place in the tree.
        dad[r] = dad[p];
        left[r] = left[p];
        right[r] = right[p];
        dad[left[p]] = r;
        dad[right[p]] = r;
        if (right[dad[p]] == p)
            right[dad[p]] = r;
        else
            left[dad[p]] = r;
        dad[p] = Nil;
    }

    void remove(int p) {
        if (dad[p] == Nil) return;
        int q;
        if (right[p] == Nil) {
            q = left[p];
        } else if (left[p] == Nil) {
            q = right[p];
        } else {
            q = left[p];
            if (right[q] != Nil) {
                do {
                    q = right[q];
                } while (right[q] != Nil);
                right[dad[q]] = left[q];
                dad[left[q]] = dad[q];
                left[q] = left[p];
                dad[left[p]] = q;
            }
            right[q] = right[p];
            dad[right[p]] = q;
        }
        dad[q] = dad[p];
        if (right[dad[p]] == p)
            right[dad[p]] = q;
        else
            left[dad[p]] = q;
        dad[p] = Nil;
    }

    // The ring, with its first Lookahead - 1 bytes mirrored past the end for comparisons.
    uint8_t text[RingSize + Lookahead - 1];
    int matchPosition = 0;
    int matchLength = 0;

private:
    int left[RingSize + 1];
    int right[RingSize + 257];
    int dad[RingSize + 1];
};

} // namespace

std::vector<uint8_t> lzhufEncode(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    std::unique_ptr<MatchFinder> finder(new MatchFinder);
    MatchFinder& f = *finder;
    uint8_t* text = f.text;
    lzkit::SymbolWriter out;

    int s = 0;
    int r = FirstWritePosition;
    // Blanks everywhere the decoder starts with blanks, the mirror included.
    memset(text, ' ', sizeof f.text);
    size_t next = 0;
    int len = 0;
    while (len < Lookahead && next < size) text[r + len++] = data[next++];
    for (int i = 1; i <= Lookahead; ++i) f.insert(r - i);
    f.insert(r);
    do {
        if (f.matchLength > len) f.matchLength = len;
        if (f.matchLength <= Threshold) {
            f.matchLength = 1;
            out.literal(text[r]);
        } else {
            out.match(f.matchLength, f.matchPosition);
        }
        int last = f.matchLength;
        int i = 0;
        for (; i < last && next < size; ++i) {
            uint8_t c = data[next++];
            f.remove(s);
            text[s] = c;
            if (s < Lookahead - 1) text[s + RingSize] = c;
            s = (s + 1) & (RingSize - 1);
            r = (r + 1) & (RingSize - 1);
            f.insert(r);
        }
        while (i++ < last) {
            f.remove(s);
            s = (s + 1) & (RingSize - 1);
            r = (r + 1) & (RingSize - 1);
            if (--len) f.insert(r);
        }
    } while (len > 0);
    return out.finish();
}
