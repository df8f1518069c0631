// Helpers of the ground's tests: counting the draws a step took from the shared generator,
// and small levels built by hand.
#pragma once
#include <cstdint>
#include <cstring>

#include "battle/ground/terrain_level.h"
#include "framework/core/random.h"

// How many draws lead from one state of the generator to another (-1 when more than limit):
// the generator is a pure function of its state, so the draws can be counted afterwards.
inline int drawsBetween(Random before, const Random& after, int limit = 1000000) {
    for (int n = 0; n <= limit; ++n) {
        if (std::memcmp(before.state(), after.state(), 6) == 0) return n;
        before.next();
    }
    return -1;
}

inline Random seeded(uint32_t seed) {
    Random r;
    r.seed(seed);
    return r;
}

// A level of n x n cells, every tile the given code.
inline TerrainLevel levelOf(uint16_t n, uint8_t code) {
    TerrainLevel level(n, 120);
    for (uint8_t& t : level.tiles()) t = code;
    return level;
}
