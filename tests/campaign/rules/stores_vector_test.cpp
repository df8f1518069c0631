#include "campaign/rules/stores_vector.h"

#include <gtest/gtest.h>

#include "tests/campaign/rules/stores_fixture.h"

namespace {

constexpr auto stores = storesOf;

using Stores = SupplyTest;

struct SettingCase {
    uint8_t level;
    StoresVector small;     // (1, 2, 4, 8) added to an empty pool
    StoresVector full;      // 20000 of each kind added to an empty pool: the caps
    uint16_t kind3;         // what the small pool holds that counts for kind 3
    int bars;               // kinds with a cap of their own
};

TEST_F(Stores, EachSettingPoolsAndCapsTheKinds) {
    const SettingCase cases[] = {
        {0, stores(15, 0, 0, 0), stores(16384, 0, 0, 0), 15, 1},
        {1, stores(3, 0, 12, 0), stores(8192, 0, 8192, 0), 12, 2},
        {2, stores(3, 0, 4, 8), stores(8192, 0, 4096, 4096), 8, 3},
        {3, stores(1, 2, 4, 8), stores(4096, 4096, 4096, 4096), 8, 4},
        {4, stores(1, 2, 4, 8), stores(4096, 4096, 4096, 4096), 8, 4},
    };
    for (const SettingCase& c : cases) {
        supply(c.level);
        StoresVector pool;
        pool.addCapped(stores(1, 2, 4, 8));
        EXPECT_EQ(pool, c.small) << "level " << int(c.level);
        EXPECT_EQ(pool.component(3), c.kind3) << "level " << int(c.level);
        // A pool read from a file folds the same way.
        StoresVector read = stores(1, 2, 4, 8);
        read.mergeKinds();
        EXPECT_EQ(read, c.small) << "level " << int(c.level);

        StoresVector capped;
        capped.addCapped(stores(20000, 20000, 20000, 20000));
        EXPECT_EQ(capped, c.full) << "level " << int(c.level);
        int bars = 0;
        for (int k = 0; k < StoreKindCount; ++k) {
            EXPECT_EQ(StoresVector::capOf(k), c.full.amount[k]) << "level " << int(c.level) << " kind " << k;
            bars += StoresVector::capOf(k) != 0;
        }
        EXPECT_EQ(bars, c.bars);
    }
}

TEST_F(Stores, OnePoolPaysEveryKind) {
    supply(0);
    const StoresVector cost = stores(200, 0, 0, 400);
    StoresVector pool = stores(1800, 0, 0, 0);
    EXPECT_EQ(StoresVector::affordableCount(cost, &pool, nullptr), 3u);
    StoresVector::consume(cost, &pool, nullptr, 2);
    EXPECT_EQ(pool, stores(600, 0, 0, 0));
}

TEST_F(Stores, AddingStopsAtTheCap) {
    supply(3);
    StoresVector pool = stores(0, 4050, 0, 0);
    pool.addCapped(stores(0, 100, 0, 0));
    EXPECT_EQ(pool, stores(0, 4096, 0, 0));
    // A pool above its cap (from a file) comes down to it even when nothing is added.
    pool = stores(5000, 0, 0, 0);
    pool.addCapped(StoresVector{});
    EXPECT_EQ(pool, stores(4096, 0, 0, 0));
}

TEST_F(Stores, AffordableCount) {
    supply(3);
    const StoresVector pool = stores(1000, 0, 0, 1000);
    EXPECT_EQ(StoresVector::affordableCount(StoresVector{}, &pool, nullptr), 0u);
    EXPECT_EQ(StoresVector::affordableCount(stores(200, 0, 0, 400), &pool, nullptr), 2u);
    EXPECT_EQ(StoresVector::affordableCount(stores(200, 0, 0, 400), nullptr, nullptr), 0u);
    // The second pool counts only up to the cap: 4000 + 4000 is 4096, four times 1000.
    const StoresVector big = stores(4000, 0, 0, 0);
    EXPECT_EQ(StoresVector::affordableCount(stores(1000, 0, 0, 0), &big, &big), 4u);
    EXPECT_EQ(StoresVector::affordableCount(stores(1000, 0, 0, 0), nullptr, &big), 4u);
    // Merged kinds add up their need: under setting 1 kinds 2 and 3 are one pool.
    supply(1);
    const StoresVector merged = stores(500, 0, 900, 0);
    EXPECT_EQ(StoresVector::affordableCount(stores(100, 0, 200, 100), &merged, nullptr), 3u);
}

TEST_F(Stores, ConsumeTakesFromTheFirstPoolThenTheSecond) {
    supply(3);
    StoresVector first = stores(100, 0, 0, 0), second = stores(150, 0, 0, 0);
    StoresVector::consume(stores(300, 0, 0, 0), &first, &second, 1);
    EXPECT_EQ(first, StoresVector{});
    EXPECT_EQ(second, StoresVector{});   // the last 50 are not paid

    second = stores(500, 70, 0, 0);
    StoresVector::consume(stores(100, 10, 0, 0), nullptr, &second, 3);
    EXPECT_EQ(second, stores(200, 40, 0, 0));

    // Under setting 1 kinds 0 and 1 draw on pool 0, kinds 2 and 3 on pool 2, kind after kind.
    supply(1);
    first = stores(100, 0, 100, 0);
    second = stores(100, 0, 100, 0);
    StoresVector::consume(stores(10, 20, 30, 40), &first, &second, 2);
    EXPECT_EQ(first, stores(40, 0, 0, 0));
    EXPECT_EQ(second, stores(100, 0, 60, 0));
}

TEST_F(Stores, DivideAndScaleRound) {
    StoresVector v = stores(5, 0, 7, 65535);
    v.divideRounded(2);
    EXPECT_EQ(v, stores(3, 0, 4, 32768));
    v = stores(1000, 0, 0, 1001);
    v.divideRounded(4);
    EXPECT_EQ(v, stores(250, 0, 0, 250));
    v.divideRounded(0);
    EXPECT_EQ(v, stores(250, 0, 0, 250));
    v = stores(5, 255, 64, 0);
    v.scale(3, 4);
    EXPECT_EQ(v, stores(4, 191, 48, 0));
    v = stores(255, 100, 150, 128);
    v.scale(63, 64);
    EXPECT_EQ(v, stores(251, 98, 148, 126));
}

struct ShareCase {
    uint16_t source;
    uint16_t pool;
    uint16_t poolAfter;
    uint16_t sourceAfter;
};

TEST_F(Stores, TransferShareStopsAtTheCap) {
    supply(4);
    const ShareCase cases[] = {
        {100, 0, 10, 90},
        {100, 4090, 4096, 94},
        {100, 5000, 4096, 1004},   // a pool above its cap hands the excess to the source
        {9, 0, 0, 9},
    };
    for (const ShareCase& c : cases) {
        StoresVector src = stores(0, 0, c.source, 0);
        StoresVector pool = stores(0, 0, c.pool, 0);
        pool.transferShare(src, 10);
        EXPECT_EQ(pool, stores(0, 0, c.poolAfter, 0)) << c.source << " into " << c.pool;
        EXPECT_EQ(src, stores(0, 0, c.sourceAfter, 0)) << c.source << " into " << c.pool;
    }
    // Under setting 0 every kind goes into pool 0, kind after kind, until it is full.
    supply(0);
    StoresVector src = stores(1000, 1000, 1000, 10000);
    StoresVector pool = stores(16000, 0, 0, 0);
    pool.transferShare(src, 10);
    EXPECT_EQ(pool, stores(16384, 0, 0, 0));
    EXPECT_EQ(src, stores(900, 900, 900, 9916));
}

} // namespace
