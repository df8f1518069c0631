#include "battle/combat/regiment_combat.h"

#include "battle/combat/contact.h"
#include "battle/combat/fire.h"
#include "battle/combat/morale.h"
#include "campaign/army/orders.h"

namespace {

class RegimentCombat final : public CombatCalls {
public:
    void changeOrderType(RegimentUnit& r, OrderType type) const override { ::changeOrderType(r, type); }
    void testWithdrawal(RegimentUnit& r, OrderType type) const override {
        switch (type) {
        case OrderWithdrawShort: moraleTestType6(r); break;
        case OrderWithdrawMedium: moraleTestType7(r); break;
        case OrderWithdrawLong: moraleTestType8(r); break;
        default: break;
        }
    }
    void scanEnemy(RegimentUnit& r) const override { ::scanEnemy(r); }
    void checkTargetAlive(RegimentUnit& r) const override { ::checkTargetAlive(r); }
    void dropTarget(RegimentUnit& r) const override { ::dropTarget(r); }
    void endMeleeIfDue(RegimentUnit& r) const override { ::endMeleeIfDue(r); }
    void fireVolley(RegimentUnit& r) const override { ::fireVolley(r); }
};

} // namespace

const CombatCalls& regimentCombat() {
    static const RegimentCombat rules;
    return rules;
}
