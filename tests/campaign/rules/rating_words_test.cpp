/*
 * Checks that ratingWord and ratingIndex pick the same band of each rating table for values at
 * band edges. It also checks that orderWord, orderTypeWordOf and orderTypeWord name an order by
 * its type and transport, with values outside the set falling to the last word.
 */
#include "campaign/rules/rating_words.h"

#include <gtest/gtest.h>

#include "campaign/army/orders.h"
#include "tests/campaign/army/army_test_base.h"

using army_test::ArmyTest;

namespace {

// One row: a table, a value, and the word and band index that both lookups must agree on.
struct BandCase {
    const RatingBand* table;
    uint8_t value;
    const char* word;
    uint8_t index;
};

class RatingWords : public ArmyTest {};

TEST_F(RatingWords, EachValueTakesTheFirstBandThatReachesIt) {
    // Rows such as 1 and 2 in moraleWords, 75 and 76 in supplyWords, or 200 and 201 in
    // fatigueWords straddle a band edge.
    const BandCase cases[] = {
        {moraleWords, 0, "T237", 0},   {moraleWords, 1, "T237", 0},   {moraleWords, 2, "T238", 1},
        {moraleWords, 201, "T242", 5}, {supplyWords, 75, "T259", 1},  {supplyWords, 76, "T260", 2},
        {fatigueWords, 0, "T228", 0},  {fatigueWords, 200, "T230", 2}, {fatigueWords, 201, "T231", 3},
        {qualityWords, 50, "T232", 0}, {qualityWords, 255, "T236", 4}, {rating1Words, 140, "T245", 2},
        {rating2Words, 141, "T251", 3}, {rating3Words, 255, "T257", 4},
    };
    for (const BandCase& k : cases) {
        EXPECT_STREQ(ratingWord(k.table, k.value), k.word) << k.word << " " << int(k.value);
        EXPECT_EQ(ratingIndex(k.table, k.value), k.index) << k.word << " " << int(k.value);
    }
}

TEST_F(RatingWords, OrdersInWords) {
    OrderRecord order;
    order.set(OrderDefend, TransportRoad, {});
    EXPECT_STREQ(orderWord(order), "T266");
    order.transport = TransportWater;
    EXPECT_STREQ(orderWord(order), "T274");
    order.transport = TransportRail;
    order.type = OrderMarch;
    EXPECT_STREQ(orderWord(order), "T273");
    // Transport 3 still has a word of its own, while transport 9 below falls to the last word.
    order.transport = 3;
    EXPECT_STREQ(orderWord(order), "T275");
    BattleOrder battle(OrderDefend, {});
    EXPECT_STREQ(orderTypeWordOf(battle), "T266");
    battle.type = OrderType(12);
    EXPECT_STREQ(orderTypeWordOf(battle), "T271");
    EXPECT_STREQ(orderTypeWord(8), "T270");
    // Whatever a file or the peer put there reads as the last word.
    EXPECT_STREQ(orderTypeWord(-3), "T271");
    order.transport = 9;
    EXPECT_STREQ(orderWord(order), "T271");
}

} // namespace
