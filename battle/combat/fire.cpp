#include "battle/combat/fire.h"

#include <algorithm>

#include "battle/combat/combat_tables.h"
#include "battle/combat/contact.h"
#include "battle/combat/morale.h"
#include "battle/state/battle_state.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/casualty_markers.h"
#include "battle/units/command_unit.h"
#include "battle/units/regiment_unit.h"
#include "framework/core/tick_timer.h"
#include "shell/options/game_options.h"

using namespace battlegeo;

namespace {

uint16_t addHeld(uint16_t a, uint32_t b) { return uint16_t(std::min<uint32_t>(uint32_t(a) + b, 0xFFFF)); }

bool hasLiveChild(const Formation* f) {
    for (const Formation* c = f->firstChild; c; c = c->nextSibling)
        if (liveUnitOf(c)) return true;
    return false;
}

} // namespace

void fireVolley(RegimentUnit& u) {
    RegimentUnit* target = regimentUnitOf(u.target());
    if (!target) return;
    u.reload &= 0xFF;
    u.fired |= 1;
    // The advance clears the fired bit; the view keeps the volley until it has drawn its smoke.
    u.smokeDue = 1;
    const uint32_t tick = gameTickNow();
    if (int32_t(tick - u.nextFiringSound) >= 0) {
        u.battle().playEffect(u.arm() == ArmArtillery ? BattleEffect::Cannon : BattleEffect::Shotgun, u.position);
        u.nextFiringSound = tick + 5 * TicksPerSecond;
    }
    const int64_t scaled = int64_t(distance(u.position, target->position)) * 11 / 768;
    const uint8_t band = combat::distanceBand(u.arm(), scaled);
    const Regiment& r = u.regiment();
    int32_t rate = combat::volleyRate[u.arm()][u.kind()][band];
    rate += combat::byBand(combat::volleyQuality, combat::qualityBand(r.quality));
    rate += combat::volleySupply[combat::supplyBand(r.supply)];
    if (realismLevel(RealismFatigue) >= 3) rate += combat::volleyFatigue[combat::fatigueBand(r.fatigue)];
    rate += combat::volleyMorale[combat::moraleBand(r.morale)];
    const int32_t up = int32_t(battleRoll(5));
    const int32_t down = int32_t(battleRoll(5));
    rate += up - down;
    if (rate <= 0) return;
    const uint32_t per = u.arm() == ArmArtillery ? 50 : 100;
    const uint32_t casualties = (uint32_t(r.menPresent) * uint32_t(rate) - 1) / per + 1;
    applyLosses(*target, casualties);
}

uint32_t meleeLosses(const RegimentUnit& u) {
    const Regiment& r = u.regiment();
    int32_t v = combat::closeStrength[u.arm()][u.kind()];
    v += combat::byBand(combat::closeQuality, combat::qualityBand(r.quality));
    if (realismLevel(RealismFatigue) >= 3) v += combat::closeFatigue[combat::fatigueBand(r.fatigue)];
    v += combat::closeMorale[combat::moraleBand(r.morale)];
    const int32_t up = int32_t(battleRoll(5));
    const int32_t down = int32_t(battleRoll(5));
    v += up - down;
    if (v < 0) return 0;
    return (uint32_t(r.menPresent) * uint32_t(v) + 99) / 100;
}

void endMeleeIfDue(RegimentUnit& u) {
    if (uint32_t(u.meleeUntil) * CentisecondsPerMinute <= u.battle().clock.timeOfDay && u.target()) dropTarget(u);
}

void applyLosses(RegimentUnit& u, uint32_t casualties) {
    Regiment& r = u.regiment();
    const uint32_t c = std::min<uint32_t>(casualties, r.menPresent);
    r.menPresent = uint16_t(r.menPresent - c);
    const uint32_t killed = (battleRoll(10) + 15) * c / 100;
    r.menKilled = addHeld(r.menKilled, killed);
    r.menAbsent = addHeld(r.menAbsent, c - killed);
    if (r.menPresent < 50) rout(u);
    if (r.menPresent == 0) {
        if (u.engagement != EngagementNone) clearDisengaged(u);
        u.flags |= UnitDestroyed;
        for (Formation* a = u.formation.parent; a && a->battleUnit && !hasLiveChild(a); a = a->parent)
            unitOf(a)->flags |= UnitDestroyed;
        if (BrigadeUnit* brigade = brigadeUnitOf(u.formation); brigade && !brigade->isDestroyed()) brigade->arrange(false);
    }
    const uint32_t per = uint32_t(u.menPerFigure());
    uint32_t figures = u.figureRemainder + c;
    if (figures / per >= 1) {
        spawnCasualtyMarkers(u);
        figures %= per;
    }
    u.figureRemainder = uint8_t(figures);
}
