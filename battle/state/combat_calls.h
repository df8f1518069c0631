// What a regiment's motion asks of the combat rules: they sit above the units, so the units
// reach them through the battle, which the battle game fills in.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"

class RegimentUnit;

class CombatCalls {
public:
    virtual ~CombatCalls() = default;

    // A new order type starts the approach afresh; a withdrawal turns away from the target.
    virtual void changeOrderType(RegimentUnit& regiment, OrderType type) const = 0;
    // The morale test a withdrawal of that type takes when it is ordered; none for the others.
    virtual void testWithdrawal(RegimentUnit& regiment, OrderType type) const = 0;
    // After a move, or once more at the halt: contact with the enemy.
    virtual void scanEnemy(RegimentUnit& regiment) const = 0;
    virtual void checkTargetAlive(RegimentUnit& regiment) const = 0;
    virtual void dropTarget(RegimentUnit& regiment) const = 0;
    virtual void endMeleeIfDue(RegimentUnit& regiment) const = 0;
    virtual void fireVolley(RegimentUnit& regiment) const = 0;
};
