#include "battle/combat/morale.h"

#include <algorithm>

#include "battle/combat/combat_tables.h"
#include "battle/combat/contact.h"
#include "battle/state/battle_state.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/regiment_unit.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

int32_t moraleValue(RegimentUnit& u) {
    const Regiment& r = u.regiment();
    int32_t v = r.morale;
    v += combat::moraleQuality[combat::qualityBand(r.quality)];
    if (realismLevel(RealismFatigue) >= 4) v += combat::moraleFatigue[combat::fatigueBand(r.fatigue)];
    v += combat::moraleSupply[combat::supplyBand(r.supply)];
    const Formation* brigade = u.formation.parent;
    const General* brigadier = brigade ? brigade->commander.get() : nullptr;
    v += combat::byBand(combat::moraleBrigadeCommander, brigadier ? combat::rating2Band(brigadier->ratings[1]) : 0);
    const General* leader = u.formation.independentAncestor()->commander.get();
    v += combat::byBand(combat::moraleGroupCommander, leader ? combat::rating2Band(leader->ratings[1]) : 0);
    const int32_t up = int32_t(battleRoll(20));
    const int32_t down = int32_t(battleRoll(20));
    return std::clamp(v + up - down, 0, 255);
}

bool moraleTestOrder(RegimentUnit& u) {
    const int32_t v = moraleValue(u);
    const OrderType before = u.order.type;
    if (v < 10) changeOrderType(u, OrderHold);
    else if (v < 20) changeOrderType(u, OrderDefend);
    else if (v < 30) changeOrderType(u, OrderWithdrawShort);
    else if (v < 40) changeOrderType(u, OrderWithdrawMedium);
    else if (v < 50) changeOrderType(u, OrderWithdrawLong);
    else if (v < 60) markRouted(u);
    return u.order.type != before;
}

void moraleTestType6(RegimentUnit& u) {
    const int32_t v = moraleValue(u);
    if (v <= 50) rout(u);
    else if (v < 100) changeOrderType(u, OrderWithdrawLong);
    else if (v < 150) changeOrderType(u, OrderWithdrawMedium);
}

void moraleTestType7(RegimentUnit& u) {
    const int32_t v = moraleValue(u);
    if (v <= 80) rout(u);
    else if (v < 150) changeOrderType(u, OrderWithdrawLong);
}

void moraleTestType8(RegimentUnit& u) {
    if (moraleValue(u) <= 100) rout(u);
}

void markRouted(RegimentUnit& u) {
    // The retreat is measured from the rout: counted from the start of the battle, a regiment
    // that had marched the retreat's length before would rally in the pass it routed.
    if (!u.isRouted()) u.distanceWalked = 0;
    u.flags |= UnitRouted;
}

void rout(RegimentUnit& u) {
    markRouted(u);
    u.regiment().morale = 0;
    const FormationUnit* t = unitOf(u.target());
    const uint16_t from = t ? bearing(u.position, t->position) : u.heading;
    u.facing = u.heading = uint16_t(from + 0x8000);
}
