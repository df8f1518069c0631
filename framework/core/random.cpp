#include "framework/core/random.h"

#include <cstring>

#include "framework/files/byte_order.h"

namespace {

uint32_t libraryRandomState = 1;

// The bits mirrored, by swapping ever larger groups (the battle view seeds a generator for
// every cell it decorates, so this is kept short).
uint32_t reverseBits(uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

const char InitialState[6] = {'V', 'O', 'R', 'L', 'E', 'N'};

} // namespace

void seedLibraryRandom(uint32_t seed) { libraryRandomState = seed; }

int libraryRandom() {
    libraryRandomState = libraryRandomState * 1103515245u + 12345u;
    return static_cast<int>((libraryRandomState >> 16) & 0x7FFF);
}

Random::Random() {
    uint32_t a = static_cast<uint32_t>(libraryRandom());
    uint32_t b = static_cast<uint32_t>(libraryRandom());
    uint32_t c = static_cast<uint32_t>(libraryRandom());
    uint32_t d = static_cast<uint32_t>(libraryRandom());
    seed(a * 256u + b + c * 65536u + d * 16777216u);
}

// A = s0..s3 and B = s2..s5 overlap in s2 and s3: the order of the reads and writes matters.
uint32_t Random::wordA() const {
    return bytes::le32(s_);
}

uint32_t Random::wordB() const {
    return bytes::le32(s_ + 2);
}

void Random::setWordA(uint32_t value) {
    bytes::putLe32(s_, value);
}

void Random::setWordB(uint32_t value) {
    bytes::putLe32(s_ + 2, value);
}

void Random::step() {
    setWordA(wordB() - wordA());
    bytes::putLe16(s_ + 4, bytes::le16(s_ + 4) ^ 0xE713);
}

void Random::restore(const uint8_t* state) { std::memcpy(s_, state, sizeof s_); }

void Random::seed(uint32_t value) {
    std::memcpy(s_, InitialState, sizeof s_);
    uint32_t mix = value ^ reverseBits(value);
    setWordA(wordA() ^ mix);
    setWordB(wordB() ^ mix);
    step();
    step();
}

uint32_t Random::next() {
    step();
    return wordA();
}

uint8_t Random::nextByte() {
    step();
    return s_[0];
}
