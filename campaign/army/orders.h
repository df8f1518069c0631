// Orders: the campaign's order record with its timed form, the battle's order with its timed
// form, the three categories of the nine order types and the sprites that show them.
#pragma once
#include <cstdint>

#include "campaign/game_time.h"
#include "campaign/map_point.h"

// The nine order types 0 to 8; a cleared order holds. Records and messages keep the type as a
// signed byte, and a type read from outside may lie beyond 8 until it is checked.
enum OrderType : int8_t {
    OrderMarch = 0,  // in column
    OrderAdvance,    // in line
    OrderAttack,
    OrderHold,
    OrderDefend,
    OrderEntrench,
    // Away from the enemy: in a battle by 3490, 6981 and 13963 units (25, 50 and 100 yards; the
    // menu's "Fall back", "Withdraw" and "Retreat"). The campaign's withdrawals are the first.
    OrderWithdrawShort,
    OrderWithdrawMedium,
    OrderWithdrawLong,
};
constexpr int8_t OrderTypeCount = 9;

// How an order travels: on the road, by rail or by water.
enum OrderTransport : uint8_t { TransportRoad = 0, TransportRail = 1, TransportWater = 2 };

// 0: the order's point is a place to go to; 1: carried out where the unit stands (its own
// position becomes the point); 2: the point stays as given. A type outside 0 to 8 never comes
// from an honest source; it counts as 2, so nothing rewrites its point.
uint8_t orderCategory(int8_t type);

// The sprite of "art\game" that shows an order type (112 + type; hold for a type outside 0-8).
int32_t orderSprite(int8_t type);

struct OrderRecord {
    OrderType type = OrderHold;
    uint8_t transport = TransportRoad;
    MapPoint point;
    int16_t originPlace = -1;       // rail or water place where the journey starts
    int16_t destinationPlace = -1;  // and where it ends

    // Hold on the road at (0, 0), no places.
    void clear() { *this = OrderRecord(); }
    // The three fields; both places become none whatever they held.
    void set(OrderType newType, uint8_t newTransport, MapPoint newPoint) {
        type = newType;
        transport = newTransport;
        point = newPoint;
        originPlace = destinationPlace = -1;
    }
    uint8_t category() const { return orderCategory(type); }

    friend bool operator==(const OrderRecord&, const OrderRecord&) = default;
};

// An order that becomes the formation's current order at its due time.
struct TimedOrder {
    OrderRecord order;
    GameTime due;
};

struct BattleOrder {
    OrderType type = OrderHold;
    MapPoint point;  // battlefield units

    BattleOrder() = default;
    BattleOrder(OrderType newType, MapPoint newPoint) : type(newType), point(newPoint) {}
    void set(OrderType newType, MapPoint newPoint) {
        type = newType;
        point = newPoint;
    }
    uint8_t category() const { return orderCategory(type); }

    friend bool operator==(const BattleOrder&, const BattleOrder&) = default;
};

struct TimedBattleOrder {
    BattleOrder order;
    GameTime due;

    TimedBattleOrder(OrderType type, MapPoint point, GameTime dueTime) : order(type, point), due(dueTime) {}
};
