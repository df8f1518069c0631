/*
 * Checks the order helpers on their own and on a formation. It covers the category and sprite each
 * of the nine order types maps to, including types outside that range, and how set and clear reset
 * an OrderRecord. It also checks how giveOrder places an order for a formation: a stationary order
 * lands where the formation stands, while a moving order keeps its given point.
 */
#include "campaign/army/orders.h"

#include <gtest/gtest.h>

#include "tests/campaign/army/army_test_base.h"

using namespace army_test;

namespace {

TEST(Orders, CategoriesAndSpritesOfTheNineTypes) {
    // Types 0–2, 3–5 and 6–8 fall into categories 0, 1 and 2. Sprites run up from 112, so type 8
    // shows sprite 120.
    const uint8_t categories[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int8_t t = 0; t < 9; ++t) {
        EXPECT_EQ(orderCategory(t), categories[t]) << int(t);
        EXPECT_EQ(orderSprite(t), 112 + t) << int(t);
    }
    // A type no honest source sends keeps its point and shows as holding.
    EXPECT_EQ(orderCategory(9), 2);
    EXPECT_EQ(orderCategory(-1), 2);
    // Type 12 gets sprite 115, the same as type 3 (112 + 3).
    EXPECT_EQ(orderSprite(12), 115);
    EXPECT_EQ(OrderRecord().category(), 1);
    EXPECT_EQ(BattleOrder().category(), 1);
}

TEST(Orders, ClearAndSetResetBothPlaces) {
    OrderRecord order;
    order.set(OrderMarch, TransportRail, {5, 6});
    order.originPlace = 7;
    order.destinationPlace = 8;
    // A second set clears the places given after the first back to -1, as well as replacing type,
    // transport and point.
    order.set(OrderWithdrawShort, TransportWater, {1, 2});
    EXPECT_EQ(order.originPlace, -1);
    EXPECT_EQ(order.destinationPlace, -1);
    EXPECT_EQ(order.type, 6);
    EXPECT_EQ(order.transport, TransportWater);
    EXPECT_EQ(order.point, (MapPoint{1, 2}));
    order.originPlace = 3;
    order.clear();
    EXPECT_EQ(order, OrderRecord());
    EXPECT_EQ(order.type, OrderHold);
    EXPECT_EQ(order.point, MapPoint{});
}

class OrderPlacement : public ArmyTest {};

TEST_F(OrderPlacement, AStationaryOrderIsCarriedOutWhereTheFormationStands) {
    SideRoot* root = addSide(sides, 1);
    Formation* army = addChild(root, {10, 20});
    Formation* corps = addChild(army, {10, 20});
    Formation* other = addChild(army, {30, 40});
    other->setOwnOrders(true);
    OrderRecord order;
    order.set(OrderDefend, TransportRoad, {500, 600});
    corps->giveOrder(order);
    // Defend is carried out at the corps' own position (10, 20), not at the ordered (500, 600); a
    // withdrawal keeps the ordered point.
    EXPECT_EQ(corps->destinationOrder.point, (MapPoint{10, 20}));
    order.set(OrderWithdrawMedium, TransportRoad, {500, 600});
    corps->giveOrder(order);
    EXPECT_EQ(corps->destinationOrder.point, (MapPoint{500, 600}));
}

} // namespace
