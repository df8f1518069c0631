// Stores in tests: made from four amounts, printed as "(a0, a1, a2, a3)", and a fixture whose
// game options set the supply setting.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

#include "campaign/rules/stores_vector.h"
#include "shell/options/game_options.h"

inline void PrintTo(const StoresVector& v, std::ostream* os) {
    *os << "(" << v.amount[0] << ", " << v.amount[1] << ", " << v.amount[2] << ", " << v.amount[3] << ")";
}

inline StoresVector storesOf(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3) {
    StoresVector v;
    v.set(a0, a1, a2, a3);
    return v;
}

class SupplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        options = std::make_unique<GameOptions>();
        gameOptions = options.get();
    }
    void TearDown() override { gameOptions = nullptr; }
    void supply(uint8_t level) { ASSERT_TRUE(options->realism[RealismSupplies].set(level)); }

    std::unique_ptr<GameOptions> options;
};
