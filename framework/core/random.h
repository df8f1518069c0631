// The game's pseudo-random generator: six state bytes, fully determined by a 32-bit seed and
// the same on every machine, so that two linked machines seeded alike decide alike.
#pragma once
#include <cstddef>
#include <cstdint>

// The C library's generator: the classic linear congruential one, results 0 to 32767, state 1
// until seeded. The game seeds it where it seeds its own generators, so a default-constructed
// Random is the same on two machines seeded alike.
void seedLibraryRandom(uint32_t seed);
int libraryRandom();

class Random {
public:
    // Seeded from four results of the library generator.
    Random();
    // Seeded from the value alone; the library generator is left as it is.
    explicit Random(uint32_t value) { seed(value); }

    void seed(uint32_t value);
    // One step; the 32-bit word s0..s3 after it.
    uint32_t next();
    // One step; s0 after it.
    uint8_t nextByte();

    static constexpr size_t StateBytes = 6;
    const uint8_t* state() const { return s_; }
    // Goes on from a state kept by state(), as from a saved battle.
    void restore(const uint8_t* state);

private:
    void step();
    uint32_t wordA() const;
    uint32_t wordB() const;
    void setWordA(uint32_t value);
    void setWordB(uint32_t value);

    uint8_t s_[6];
};
