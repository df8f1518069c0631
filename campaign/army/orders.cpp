/*
 * Maps each order type to its category and its sprite; a type outside 0 to 8 counts as category 2,
 * and its sprite is hold's.
 */
#include "campaign/army/orders.h"
#include "data/art/game.h"


uint8_t orderCategory(int8_t type) {
    // Types 0-2 go to a point, 3-5 act where the unit stands, and 6-8 keep their point.
    static const uint8_t Categories[OrderTypeCount] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    return type >= 0 && type < OrderTypeCount ? Categories[type] : 2;
}

int32_t orderSprite(int8_t type) {
    return gamesprite::Order + (type >= 0 && type < OrderTypeCount ? type : int8_t(OrderHold));
}
