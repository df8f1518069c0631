#include "platform/devices/host_display.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MRK_VECTOR_LOOKUP 1
#endif

namespace platform {
namespace {

void convertRow(const uint8_t* src, int width, const uint32_t* argb256, uint32_t* dst) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        dst[x] = argb256[src[x]];
        dst[x + 1] = argb256[src[x + 1]];
        dst[x + 2] = argb256[src[x + 2]];
        dst[x + 3] = argb256[src[x + 3]];
    }
    for (; x < width; ++x) dst[x] = argb256[src[x]];
}

// Four pairs' indices out of eight pixels, in the table's order (ColourPairs::build): each
// second index becomes second ^ first.
inline uint64_t pairIndices(uint64_t eight) { return eight ^ ((eight << 8) & 0xFF00FF00FF00FF00u); }

#ifdef MRK_VECTOR_LOOKUP

// 64 pixels at a time with byte permutes: the table is held as four planes (blue, green, red,
// alpha) of 256 bytes, each in four registers; a two-register permute looks up 128 entries and
// the index's top bit picks the half. The bytes are then interleaved into pixels. The indices
// are put in an order first that makes the in-lane interleave come out in sequence.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void convertFrameVbmi(
    const uint8_t* pixels, int width, int height, uint32_t srcPitch, const uint32_t* argb256, uint32_t* out,
    uint32_t outPitchPixels) {
    alignas(64) uint8_t planes[4][256];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) planes[c][i] = uint8_t(argb256[i] >> (8 * c));
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) table[c][k] = _mm512_load_si512(planes[c] + 64 * k);
    alignas(64) uint8_t order[64];
    for (int lane = 0; lane < 4; ++lane)
        for (int group = 0; group < 4; ++group)
            for (int m = 0; m < 4; ++m) order[16 * lane + 4 * group + m] = uint8_t(16 * group + 4 * lane + m);
    const __m512i reorder = _mm512_load_si512(order);
    // The card's tables are opaque throughout: one alpha for all saves a look-up.
    bool oneAlpha = true;
    for (int i = 1; i < 256; ++i) oneAlpha = oneAlpha && planes[3][i] == planes[3][0];
    const int planesToLook = oneAlpha ? 3 : 4;
    const __m512i alpha = _mm512_set1_epi8(char(planes[3][0]));

    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + std::size_t(y) * srcPitch;
        uint32_t* dst = out + std::size_t(y) * outPitchPixels;
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            const __m512i index = _mm512_maskz_permutexvar_epi8(~__mmask64(0), reorder, _mm512_loadu_si512(src + x));
            const __mmask64 upper = _mm512_movepi8_mask(index);
            __m512i plane[4];
            plane[3] = alpha;
            for (int c = 0; c < planesToLook; ++c) {
                const __m512i low = _mm512_permutex2var_epi8(table[c][0], index, table[c][1]);
                const __m512i high = _mm512_permutex2var_epi8(table[c][2], index, table[c][3]);
                plane[c] = _mm512_mask_blend_epi8(upper, low, high);
            }
            const __m512i blueGreenLow = _mm512_unpacklo_epi8(plane[0], plane[1]);
            const __m512i blueGreenHigh = _mm512_unpackhi_epi8(plane[0], plane[1]);
            const __m512i redAlphaLow = _mm512_unpacklo_epi8(plane[2], plane[3]);
            const __m512i redAlphaHigh = _mm512_unpackhi_epi8(plane[2], plane[3]);
            _mm512_storeu_si512(dst + x, _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow));
            _mm512_storeu_si512(dst + x + 16, _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow));
            _mm512_storeu_si512(dst + x + 32, _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
            _mm512_storeu_si512(dst + x + 48, _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
        }
        convertRow(src + x, width - x, argb256, dst + x);
    }
}

// The shift counts of the AVX2 loop, held in registers so that the compiler uses BMI2's shrx,
// which keeps its source: five operations give four indices.
struct PairShifts {
    uint32_t half = 16;
    uint64_t word = 32;
};

__attribute__((target("avx2,bmi2"))) inline __m256i fourPairsAvx2(const uint64_t* pairs, uint64_t four,
                                                                  const PairShifts& s) {
    const auto two = [pairs](uint32_t first, uint32_t second) {
        const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + first));
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(pairs + second)));
    };
    const uint32_t low = uint32_t(four), high = uint32_t(four >> s.word);
    return _mm256_set_m128i(two(uint16_t(high), high >> s.half), two(uint16_t(low), low >> s.half));
}

__attribute__((target("avx2,bmi2"))) inline void fourPairsScalar(const uint64_t* pairs, uint64_t four,
                                                                 const PairShifts& s, uint32_t* dst) {
    const uint32_t low = uint32_t(four), high = uint32_t(four >> s.word);
    uint64_t p0 = pairs[uint16_t(low)], p1 = pairs[low >> s.half];
    uint64_t p2 = pairs[uint16_t(high)], p3 = pairs[high >> s.half];
    asm("" : "+r"(p0), "+r"(p1), "+r"(p2), "+r"(p3));   // kept from the vectoriser: these go by the other side
    memcpy(dst, &p0, 8);
    memcpy(dst + 2, &p1, 8);
    memcpy(dst + 4, &p2, 8);
    memcpy(dst + 6, &p3, 8);
}

// The pairs a row at a time, sixteen pixels a step: half of them through vector registers and
// one 32-byte store, half through general registers and 8-byte stores, which shares the
// look-ups between the loads of both (vector look-ups alone were no quicker with fewer
// instructions). Gathers are slower than this on the processors measured, so none here.
__attribute__((target("avx2,bmi2"))) void convertPairsAvx2(const uint64_t* pairs, const uint32_t* argb256,
                                                           const uint8_t* pixels, int width, int height,
                                                           uint32_t srcPitch, uint32_t* out, uint32_t outPitchPixels) {
    PairShifts s;
    asm("" : "+r"(s.half), "+r"(s.word));   // not constants to the compiler
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + std::size_t(y) * srcPitch;
        uint32_t* dst = out + std::size_t(y) * outPitchPixels;
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            uint64_t left, right;
            memcpy(&left, src + x, 8);
            memcpy(&right, src + x + 8, 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), fourPairsAvx2(pairs, pairIndices(left), s));
            fourPairsScalar(pairs, pairIndices(right), s, dst + x + 8);
        }
        convertRow(src + x, width - x, argb256, dst + x);
    }
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    return have;
}

bool haveVbmi() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
}

#endif

} // namespace

void dacToArgb(const uint8_t* dac, uint8_t pixelMask, uint32_t* argb256) {
    uint32_t expanded[256];
    for (int i = 0; i < 256; ++i) {
        // 6-bit to 8-bit with the low bits filled from the top, so 63 gives 255.
        uint32_t r = dac[i * 3] & 0x3F, g = dac[i * 3 + 1] & 0x3F, b = dac[i * 3 + 2] & 0x3F;
        r = (r << 2) | (r >> 4);
        g = (g << 2) | (g >> 4);
        b = (b << 2) | (b >> 4);
        expanded[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (int i = 0; i < 256; ++i) argb256[i] = expanded[i & pixelMask];
}

void convertFrame(const uint8_t* pixels, int width, int height, uint32_t srcPitch, const uint32_t* argb256,
                  uint32_t* out, uint32_t outPitchPixels) {
#ifdef MRK_VECTOR_LOOKUP
    if (width >= 64 && haveVbmi()) {
        convertFrameVbmi(pixels, width, height, srcPitch, argb256, out, outPitchPixels);
        return;
    }
#endif
    convertFramePortable(pixels, width, height, srcPitch, argb256, out, outPitchPixels);
}

void convertFramePortable(const uint8_t* pixels, int width, int height, uint32_t srcPitch,
                          const uint32_t* argb256, uint32_t* out, uint32_t outPitchPixels) {
    for (int y = 0; y < height; ++y)
        convertRow(pixels + std::size_t(y) * srcPitch, width, argb256, out + std::size_t(y) * outPitchPixels);
}

void ColourPairs::build(const uint32_t* argb256) {
    pairs_.resize(65536);
    memcpy(table_, argb256, sizeof table_);
    // Row r holds the pairs whose second colour is the first's index ^ r: a picture's pairs are
    // mostly of like colours (runs, a ramp's neighbours, dithering), and so fall in a few rows,
    // which keeps a frame's look-ups within fewer cache lines and pages than first | second << 8.
    // The rows are filled sixteen entries at a time from the second colours already in the order
    // that r's low four bits make of each sixteen, so that the filling loop is a plain one.
    std::vector<uint64_t> seconds(16 * 256);
    for (int low = 0; low < 16; ++low)
        for (int i = 0; i < 256; ++i) seconds[std::size_t(low * 256 + i)] = uint64_t(argb256[i ^ low]) << 32;
    for (int r = 0; r < 256; ++r) {
        uint64_t* row = pairs_.data() + (r << 8);
        for (int block = 0; block < 16; ++block) {
            const uint64_t* second = seconds.data() + (r & 15) * 256 + ((block ^ (r >> 4)) << 4);
            const uint32_t* first = argb256 + (block << 4);
            uint64_t* to = row + (block << 4);
            for (int i = 0; i < 16; ++i) to[i] = first[i] | second[i];
        }
    }
}

bool ColourPairs::runs(Loop loop) {
#ifdef MRK_VECTOR_LOOKUP
    if (loop == Loop::Avx2) return std::endian::native == std::endian::little && haveAvx2();
#endif
    return loop == Loop::Portable;
}

void ColourPairs::convert(const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                          uint32_t outPitchPixels) const {
    convert(runs(Loop::Avx2) ? Loop::Avx2 : Loop::Portable, pixels, width, height, srcPitch, out, outPitchPixels);
}

void ColourPairs::convert(Loop loop, const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                          uint32_t outPitchPixels) const {
    if constexpr (std::endian::native != std::endian::little) {
        convertFramePortable(pixels, width, height, srcPitch, table_, out, outPitchPixels);
        return;
    }
    const uint64_t* pairs = pairs_.data();
#ifdef MRK_VECTOR_LOOKUP
    if (loop == Loop::Avx2 && runs(Loop::Avx2)) {
        convertPairsAvx2(pairs, table_, pixels, width, height, srcPitch, out, outPitchPixels);
        return;
    }
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + std::size_t(y) * srcPitch;
        uint32_t* dst = out + std::size_t(y) * outPitchPixels;
        int x = 0;
        // Eight indices in one load, four pairs out of them.
        for (; x + 8 <= width; x += 8) {
            uint64_t eight;
            memcpy(&eight, src + x, 8);
            eight = pairIndices(eight);
            const uint64_t four[4] = {pairs[eight & 0xFFFF], pairs[(eight >> 16) & 0xFFFF],
                                      pairs[(eight >> 32) & 0xFFFF], pairs[eight >> 48]};
            memcpy(dst + x, four, sizeof four);
        }
        convertRow(src + x, width - x, table_, dst + x);
    }
}

} // namespace platform

namespace platform {

bool ShownFrame::take(const DisplayState& d, const DisplayWrites& writes) {
    uint32_t table[256];
    dacToArgb(d.dac, d.pixelMask, table);
    const bool sameTable = known_ && memcmp(table, table_, sizeof table) == 0;
    memcpy(table_, table, sizeof table);
    pairsStale_ = pairsStale_ || !sameTable;
    const std::size_t bytes = std::size_t(d.bytesPerLine) * std::size_t(d.height);
    if (!known_ || writes.whole || !sameTable || d.width != width_ || d.height != height_ ||
        memory_.size() != bytes) {
        known_ = true;
        width_ = d.width;
        height_ = d.height;
        memory_.assign(d.memory, d.memory + bytes);
        rowWaiting_.assign(std::size_t(std::max(d.height, 0)), 1);
        waiting_ = true;
        return true;
    }
    if (writes.from >= writes.to || d.bytesPerLine == 0) return waiting_;
    const int firstRow = int(writes.from / d.bytesPerLine);
    const int endRow = std::min<int>(d.height, int((writes.to - 1) / d.bytesPerLine) + 1);
    for (int row = firstRow; row < endRow; ++row) {
        const std::size_t at = std::size_t(row) * d.bytesPerLine;
        if (memcmp(memory_.data() + at, d.memory + at, d.bytesPerLine) == 0) continue;
        memcpy(memory_.data() + at, d.memory + at, d.bytesPerLine);
        rowWaiting_[std::size_t(row)] = 1;
        waiting_ = true;
    }
    return waiting_;
}

void ShownFrame::convert(const uint8_t* pixels, int width, int height, uint32_t srcPitch, uint32_t* out,
                         uint32_t outPitchPixels) {
#ifdef MRK_VECTOR_LOOKUP
    if (width >= 64 && haveVbmi()) {
        convertFrameVbmi(pixels, width, height, srcPitch, table_, out, outPitchPixels);
        return;
    }
#endif
    if (pairsStale_) {
        pairs_.build(table_);
        pairsStale_ = false;
    }
    pairs_.convert(pixels, width, height, srcPitch, out, outPitchPixels);
}

const std::vector<RowBand>& ShownFrame::bands() {
    // Rows that differ by no more than this many unchanged ones are sent as one band.
    constexpr int JoinGap = 8;
    bands_.clear();
    for (int row = 0; row < int(rowWaiting_.size()); ++row) {
        if (!rowWaiting_[std::size_t(row)]) continue;
        if (!bands_.empty() && row - (bands_.back().first + bands_.back().count) <= JoinGap)
            bands_.back().count = row + 1 - bands_.back().first;
        else
            bands_.push_back(RowBand{row, 1});
    }
    return bands_;
}

void ShownFrame::shown() {
    std::fill(rowWaiting_.begin(), rowWaiting_.end(), 0);
    waiting_ = false;
}

} // namespace platform
