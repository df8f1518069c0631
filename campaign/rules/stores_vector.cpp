/*
 * Works on four store amounts whose pooling and caps come from the supply realism setting, read
 * through supplyLevel at each call. Full vectors such as costs enter pools through addCapped,
 * transferShare or mergeKinds. affordableCount counts payments from merged copies, and consume
 * then takes them, the first pool before the second.
 */
#include "campaign/rules/stores_vector.h"

#include <algorithm>

#include "campaign/army/army_services.h"
#include "shell/options/game_options.h"

namespace {

constexpr int SupplyLevels = RealismLevelMax + 1;

// The pool kind each kind counts for, by supply setting.
constexpr uint8_t kindMap[SupplyLevels][StoreKindCount] = {
    {0, 0, 0, 0},
    {0, 0, 2, 2},
    {0, 0, 2, 3},
    {0, 1, 2, 3},
    {0, 1, 2, 3},
};

// The most a pool holds of each pool kind, by supply setting.
constexpr uint16_t kindCaps[SupplyLevels][StoreKindCount] = {
    {16384, 0, 0, 0},
    {8192, 0, 8192, 0},
    {8192, 0, 4096, 4096},
    {4096, 4096, 4096, 4096},
    {4096, 4096, 4096, 4096},
};

// Settings above RealismLevelMax read the last row of both tables.
int supplyLevel() { return std::min<int>(realismLevel(RealismSupplies), RealismLevelMax); }

} // namespace

// k & 3 keeps any index among the four kinds. At level 1, kinds 0 and 1 count for pool 0, and
// kinds 2 and 3 count for pool 2.
int StoresVector::poolKindOf(int k) { return kindMap[supplyLevel()][k & 3]; }

uint16_t StoresVector::capOf(int k) { return kindCaps[supplyLevel()][k & 3]; }

void StoresVector::set(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3) {
    amount[0] = a0;
    amount[1] = a1;
    amount[2] = a2;
    amount[3] = a3;
}

void StoresVector::clear() { set(0, 0, 0, 0); }

void StoresVector::addCapped(const StoresVector& full) {
    for (int k = 0; k < StoreKindCount; ++k) {
        const int p = poolKindOf(k);
        const int32_t cap = capOf(p);
        // The test runs in int32 so it cannot wrap. With cap 8192, pool 8000 and 300 added, 7892 <
        // 8000, so the pool is set to the cap.
        if (cap - int32_t(full.amount[k]) < int32_t(amount[p]))
            amount[p] = uint16_t(cap);
        else
            amount[p] = uint16_t(amount[p] + full.amount[k]);
    }
}

void StoresVector::divideRounded(uint32_t n) {
    if (n == 0) return;
    for (uint16_t& a : amount) a = uint16_t((uint64_t(a) + n / 2) / n);
}

void StoresVector::scale(int32_t num, int32_t den) {
    if (den == 0) return;
    for (uint16_t& a : amount) a = uint16_t((int64_t(a) * num + den / 2) / den);
}

// A kind's pool kind is never above the kind itself in the table. Zeroing first lets a kind that
// is its own pool get its amount back.
void StoresVector::mergeKinds() {
    for (int k = 0; k < StoreKindCount; ++k) {
        const uint16_t a = amount[k];
        amount[k] = 0;
        uint16_t& into = amount[poolKindOf(k)];
        into = uint16_t(into + a);
    }
}

void StoresVector::transferShare(StoresVector& src, int32_t divisor) {
    if (divisor == 0) return;
    for (int k = 0; k < StoreKindCount; ++k) {
        const int p = poolKindOf(k);
        const int32_t cap = capOf(p);
        int32_t share = int32_t(src.amount[k]) / divisor;
        // Example: src 900, divisor 3 and pool 4000 under cap 4096 cut share 300 to 96. The pool
        // reaches 4096 and src keeps 804.
        if (int32_t(amount[p]) > cap - share) share = cap - int32_t(amount[p]);
        amount[p] = uint16_t(amount[p] + share);
        src.amount[k] = uint16_t(src.amount[k] - share);
    }
}

uint16_t StoresVector::component(int k) const { return amount[poolKindOf(k)]; }

uint32_t StoresVector::affordableCount(const StoresVector& need, const StoresVector* base,
                                       const StoresVector* extra) {
    StoresVector stock = base ? *base : StoresVector{};
    if (extra) stock.addCapped(*extra);
    stock.mergeKinds();
    StoresVector usage = need;
    usage.mergeKinds();
    bool any = false;
    uint32_t count = 0;
    for (int k = 0; k < StoreKindCount; ++k) {
        if (usage.amount[k] == 0) continue;
        // Example: stock 500 and 120 against usage 100 and 50 in the same kinds gives 5 and 2
        // times, so the count is 2.
        const uint32_t times = stock.amount[k] / usage.amount[k];
        count = any ? std::min(count, times) : times;
        any = true;
    }
    return count;
}

void StoresVector::consume(const StoresVector& need, StoresVector* first, StoresVector* second,
                           uint16_t count) {
    for (int k = 0; k < StoreKindCount; ++k) {
        const int p = poolKindOf(k);
        // need is a full vector indexed by kind, but the payment is taken from the pool slot that
        // kind counts for.
        uint32_t left = uint32_t(need.amount[k]) * count;
        if (left != 0 && first) {
            uint16_t& from = first->amount[p];
            if (left > from) {
                left -= from;
                from = 0;
            } else {
                from = uint16_t(from - left);
                left = 0;
            }
        }
        if (left != 0 && second) {
            uint16_t& from = second->amount[p];
            from = left > from ? 0 : uint16_t(from - left);
        }
    }
}
