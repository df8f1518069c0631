// Stores: four amounts, one per store kind. The supply setting (realism setting 0) decides how
// many of the four kinds a city keeps apart: at level 0 all four are one pool, at level 3 and
// above each is a pool of its own. Costs and productions always speak of four kinds (a full
// vector); a city's stores are a pool, in which only the kinds the setting keeps apart hold
// amounts. Every operation reads the setting when it runs.
#pragma once
#include <cstdint>

constexpr int StoreKindCount = 4;

struct StoresVector {
    uint16_t amount[StoreKindCount] = {};

    void set(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3);
    void clear();

    // This pool takes a full vector, each kind into the pool kind it counts for, never above
    // that kind's cap (a pool already above it is brought down to it).
    void addCapped(const StoresVector& full);
    // Every amount becomes (amount + n / 2) / n; n = 0 changes nothing.
    void divideRounded(uint32_t n);
    // Every amount becomes (amount x num + den / 2) / den, signed, truncating; den = 0 changes
    // nothing.
    void scale(int32_t num, int32_t den);
    // Each kind moved into the pool kind it counts for, so a pool read from a file fits the
    // current setting.
    void mergeKinds();
    // Moves src[k] / divisor of each kind into this pool, capped; src keeps the rest, and gains
    // the excess of a pool that was already above its cap (which is brought down to it).
    // divisor = 0 changes nothing.
    void transferShare(StoresVector& src, int32_t divisor);
    // What this pool holds that counts for kind k.
    uint16_t component(int k) const;

    // How many times a full vector need can be paid from the pool base plus the pool extra
    // (either may be null; extra counts only up to the caps). 0 when the merged need is zero.
    static uint32_t affordableCount(const StoresVector& need, const StoresVector* base,
                                    const StoresVector* extra);
    // Takes count x need from the pool first and what it lacks from the pool second (either
    // may be null); what neither holds is not paid.
    static void consume(const StoresVector& need, StoresVector* first, StoresVector* second,
                        uint16_t count);
    // The cap of pool kind k under the current setting; 0 for a kind merged into another.
    static uint16_t capOf(int k);
    // The pool kind that kind k counts for under the current setting.
    static int poolKindOf(int k);

    friend bool operator==(const StoresVector& a, const StoresVector& b) = default;
};
