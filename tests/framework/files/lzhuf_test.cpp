/*
 * Checks lzhufEncode and lzhufDecode against each other, and lzhufDecode alone on streams built
 * symbol by symbol with lzkit::SymbolWriter. GuardedBytes places input, or output, right before a
 * PROT_NONE page, so any access past its end crashes the test. The decode helper prefills its
 * output with 0xCC, so bytes the decoder never writes stand out. The cases cover round trips,
 * compression, empty streams, matches reaching into the initial ring, stopping mid-match and
 * truncated input.
 */
#include "framework/files/lzhuf.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/kit/images/lz_encoder.h"

namespace {

// Bytes placed flush against an unreadable page: any read past the end faults.
class GuardedBytes {
public:
    // Maps one page more than the bytes need. For example, with 4096-byte pages and 5000 bytes
    // that is 2 + 1 = 3 pages. With no bytes it is a single page, which is then itself the guard.
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        pages_ = (bytes.size() + page_ - 1) / page_ + 1;
        base_ = static_cast<uint8_t*>(
            mmap(nullptr, pages_ * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // The last page becomes unreadable and unwritable, so it is the guard.
        mprotect(base_ + (pages_ - 1) * page_, page_, PROT_NONE);
        // The data ends exactly where the guard page begins. With empty input, data_ points at the
        // guard page itself.
        data_ = base_ + (pages_ - 1) * page_ - bytes.size();
        if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
    }
    // Unmaps the guard page along with the data pages.
    ~GuardedBytes() { munmap(base_, pages_ * page_); }
    uint8_t* data() { return data_; }

private:
    size_t page_, pages_;
    uint8_t* base_;
    uint8_t* data_;
};

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> decode(const std::vector<uint8_t>& packed, uint32_t size, bool* ok = nullptr) {
    GuardedBytes in(packed);
    // With the 0xCC fill, bytes the decoder leaves alone fail the comparison, and a zero can only
    // have come from the decoder.
    std::vector<uint8_t> out(size, 0xCC);
    // The input length is exactly the packed size, so reading one byte more faults.
    bool result = lzhufDecode(in.data(), out.data(), uint32_t(packed.size()), size);
    if (ok) *ok = result;
    return out;
}

// Deterministic for a given seed, so every run encodes the same data.
std::vector<uint8_t> sampleText(size_t size, unsigned seed) {
    // Words from a small vocabulary with noise: matches of every length and many literals.
    static const char* const Words[] = {"Fort ", "Sumter ", "river ", "brigade ", "the ", "of ",
                                        "Richmond ", "rail ", "\r", "supply "};
    std::mt19937 random(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        // One symbol in four is a random byte; the rest are whole words.
        if (random() % 4 == 0) {
            out.push_back(uint8_t(random()));
        } else {
            const char* w = Words[random() % 10];
            out.insert(out.end(), w, w + strlen(w));
        }
    }
    // Trims the last word's overshoot so the result is exactly size bytes.
    out.resize(size);
    return out;
}

TEST(LzhufTest, RoundTrips) {
    std::mt19937 random(7);
    std::vector<uint8_t> noise(70000);
    for (auto& b : noise) b = uint8_t(random());
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"one byte", {0x41}},
        {"blank", {' '}},
        {"blanks from the initial ring", std::vector<uint8_t>(200, ' ')},
        {"run", std::vector<uint8_t>(1000, 0x07)},
        {"two runs", [] {
             std::vector<uint8_t> v(300, 1);
             v.insert(v.end(), 300, 2);
             return v;
         }()},
        {"text beyond the ring", sampleText(20000, 1)},
        {"every byte value", [] {
             std::vector<uint8_t> v;
             for (int i = 0; i < 256 * 3; ++i) v.push_back(uint8_t(i * 7));
             return v;
         }()},
        // Literals nearly everywhere: more than 0x8000 symbols forces the tree to rebuild.
        {"noise beyond the tree rebuild", noise},
        {"long text with rebuilds", sampleText(300000, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decodes with the original length as the unpacked size.
        std::vector<uint8_t> packed = lzhufEncode(c.data.data(), c.data.size());
        bool ok = false;
        EXPECT_EQ(decode(packed, uint32_t(c.data.size()), &ok), c.data);
        EXPECT_TRUE(ok);
    }
}

TEST(LzhufTest, CompressesRepetition) {
    std::vector<uint8_t> data(10000, 'x');
    // 10000 equal bytes must pack into fewer than 400.
    EXPECT_LT(lzhufEncode(data.data(), data.size()).size(), 400u);
}

TEST(LzhufTest, EmptyStreamWritesAndReadsNothing) {
    EXPECT_TRUE(lzhufEncode(nullptr, 0).empty());
    uint8_t out = 0x5A;
    // Zero input and zero output succeed without touching the null input or the output byte.
    EXPECT_TRUE(lzhufDecode(nullptr, &out, 0, 0));
    EXPECT_EQ(out, 0x5A);
}

TEST(LzhufTest, FirstMatchCopiesTheInitialBlanks) {
    lzkit::SymbolWriter writer;
    // A match at position 0 with nothing written yet can only copy blanks from the initial ring.
    writer.match(3, 0);
    writer.literal('!');
    writer.match(4, 3);  // four bytes back: "  !" and the first byte it writes again
    bool ok = false;
    // Output is three blanks and '!' (four bytes), then four more copied from four back.
    EXPECT_EQ(decode(writer.finish(), 8, &ok), bytesOf("   !   !"));
    EXPECT_TRUE(ok);
}

TEST(LzhufTest, FarthestMatchPositions) {
    // Every upper position code length: a match far back into the initial blanks.
    for (int position : {0, 63, 64, 255, 767, 1535, 3071, 4035}) {
        SCOPED_TRACE(position);
        lzkit::SymbolWriter writer;
        writer.match(60, position);
        EXPECT_EQ(decode(writer.finish(), 60), std::vector<uint8_t>(60, ' '));
    }
}

TEST(LzhufTest, StopsAtTheUnpackedSizeInsideAMatch) {
    std::vector<uint8_t> data = bytesOf("abcabcabcabcabcabcabc");
    std::vector<uint8_t> packed = lzhufEncode(data.data(), data.size());
    // Sizes 4 and 5 end inside a repeat of "abc"; 20 ends one byte short of the data.
    for (uint32_t size : {1u, 4u, 5u, 20u}) {
        // The output sits against the guard page, so writing even one byte past size faults.
        GuardedBytes out(std::vector<uint8_t>(size, 0));
        ASSERT_TRUE(lzhufDecode(packed.data(), out.data(), uint32_t(packed.size()), size));
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + size),
                  std::vector<uint8_t>(data.begin(), data.begin() + size));
    }
}

TEST(LzhufTest, TruncatedInputNeverReadsPastItsEnd) {
    std::vector<uint8_t> data = sampleText(3000, 3);
    std::vector<uint8_t> packed = lzhufEncode(data.data(), data.size());
    // Every proper prefix, including the empty one, must fail.
    for (size_t cut = 0; cut < packed.size(); ++cut) {
        std::vector<uint8_t> prefix(packed.begin(), packed.begin() + long(cut));
        bool ok = true;
        std::vector<uint8_t> out = decode(prefix, uint32_t(data.size()), &ok);
        EXPECT_FALSE(ok) << "cut at " << cut;
        // What was decoded before the input ran out is right; the rest is zeroed.
        size_t good = 0;
        while (good < data.size() && out[good] == data[good]) ++good;
        // Past the first wrong byte, every byte must be 0, which the 0xCC prefill cannot supply.
        for (size_t i = good; i < out.size(); ++i)
            if (out[i] != 0) {
                ADD_FAILURE() << "cut at " << cut << ": byte " << i << " not zeroed";
                break;
            }
    }
}

} // namespace
