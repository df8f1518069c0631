// Stores in test messages: "(a0, a1, a2, a3)".
#pragma once
#include <cstdint>
#include <ostream>

#include "campaign/rules/stores_vector.h"

// Lets googletest print a StoresVector in a failed expectation as its four amounts.
inline void PrintTo(const StoresVector& v, std::ostream* os) {
    *os << "(" << v.amount[0] << ", " << v.amount[1] << ", " << v.amount[2] << ", " << v.amount[3] << ")";
}

// Builds a vector from four amounts through set, for one-line expected values.
inline StoresVector storesOf(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3) {
    StoresVector v;
    v.set(a0, a1, a2, a3);
    return v;
}
