#include "battle/game/battle_loop.h"

#include <algorithm>

#include "battle/game/battle_game.h"
#include "battle/units/battle_geometry.h"
#include "battle/units/command_unit.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/order_messages.h"
#include "campaign/army/side_list.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"

namespace {

bool linkIsLocal() { return !gameOptions || !gameOptions->link || gameOptions->link->isLocal(); }

// What an order that no honest peer sends has wrong; null for the verdicts that the state of the
// battle gives alike to an honest order (its unit gone, its queue full).
const char* peerFaultIn(OrderVerdict verdict) {
    switch (verdict) {
    case OrderVerdict::BadLength: return "an order of the wrong length";
    case OrderVerdict::OtherSide: return "an order for the other side's unit";
    case OrderVerdict::BadType: return "an order of no known type";
    case OrderVerdict::OffField: return "an order to a point off the field";
    case OrderVerdict::BadTime: return "an order dated at no time of day";
    case OrderVerdict::BadDate: return "an order dated another day";
    default: return nullptr;
    }
}

// Armies, corps and divisions with a unit or an independent descendant, and brigades with a
// unit: the independent ones among them that stand off the field head for its centre.
void sendInFrom(Formation* f) {
    for (; f; f = f->nextSibling) {
        if (f->level > LevelBrigade) continue;
        FormationUnit* u = unitOf(f);
        const bool entered = f->level == LevelBrigade ? u != nullptr : u || f->hasIndependentDescendant();
        if (!entered) continue;
        if (u && f->isIndependent() && !battlegeo::within(u->position, BattlefieldHalf)) u->order.set(OrderMarch, {0, 0});
        if (f->level < LevelBrigade) sendInFrom(f->firstChild);
    }
}

} // namespace

BattleLoopHooks battleLoopHooks;

BattleLoop::BattleLoop(BattleGame& battle, LinkReceiver& receiver) : battle_(battle), receiver_(receiver) {}

void BattleLoop::marchIndependentsIn() {
    if (!battle_.sides) return;
    for (Formation* root = battle_.sides->first; root; root = root->nextSibling) sendInFrom(root->firstChild);
}

void BattleLoop::start() { battle_.lastClockTick = gameTickNow(); }

void BattleLoop::pausedPass() {
    receiver_.pump(false);
    // The clock counts from now again, so a pause never becomes one long step.
    battle_.lastClockTick = gameTickNow();
}

int32_t BattleLoop::pass() {
    const uint32_t now = gameTickNow();
    const uint32_t elapsed = now - battle_.lastClockTick;
    battle_.lastClockTick = now;
    const uint32_t deadline = now + TicksPerSecond / 10;
    receiver_.pump(true);
    applyPending();
    const GameTime before = battle_.clock;
    stepClock(elapsed);
    battle_.clock.toDate(battle_.date);
    updateUnits(!linkIsLocal(), deadline);
    if (battle_.clock.timeOfDay >= Nightfall) result_ = BattleNightfall;
    if (battleLoopHooks.clockStepped && !(battle_.clock == before)) battleLoopHooks.clockStepped(battle_);
    return result_;
}

void BattleLoop::stepClock(uint32_t elapsedTicks) {
    if (linkIsLocal()) {
        battle_.clock.advanceByTicks(elapsedTicks);
        return;
    }
    const uint32_t own = battle_.clock.ticksToCentiseconds(elapsedTicks) + unspentStep;
    gameOptions->link->sendMessage(BattleClockStep, encodeClockStep(own), BattleClockStepSize);
    // A peer that leaves ends the wait; its last proposal (0 when none came) still counts. The
    // step never goes ahead on our own proposal while the peer is there to answer.
    const bool answered = waitForPeer(&receiver_, [this] { return peerStepReceived != 0; });
    // The time spent waiting for a peer that went is not made up by the clock alone after it.
    if (!answered) battle_.lastClockTick = gameTickNow();
    const uint32_t step = std::min(own, peerStep);
    unspentStep = answered ? std::min(own - step, battle_.clock.ticksToCentiseconds(TicksPerSecond)) : 0;
    peerStepReceived = 0;
    battle_.clock.advance(step);
}

namespace {

// The brigades' boxes and the grid they lie in are kept for the length of one unit update,
// made at its first contact scan (most passes scan nothing).
class ScanAidGuard {
public:
    explicit ScanAidGuard(BattleGame& battle) : battle_(battle) {
        BattleState::ScanAid& aid = battle.scanAid;
        ++aid.cycle;
        aid.active = true;
        aid.ready = false;
        aid.sight.newUpdate();
    }
    ~ScanAidGuard() { battle_.scanAid.active = false; }

private:
    BattleGame& battle_;
};

} // namespace

void BattleLoop::updateUnits(bool realLink, uint32_t deadline) {
    behind_ = false;
    SideList* sides = battle_.sides;
    if (!sides) return;
    ScanAidGuard aid(battle_);
    bool done = false;
    int count = 0;
    while (!done) {
        Formation* f = nextFormationInTree(*sides, battle_.updateCursor, LevelRegiment, LevelSide);
        if (!f) {
            if (battle_.side2Absent || battle_.side1Absent) {
                result_ = BattleSideGone;
                return;
            }
            battle_.side1Absent = battle_.side2Absent = 1;
            f = sides->first;
            if (!f) return;
        }
        battle_.updateCursor = f;
        if (FormationUnit* u = unitOf(f)) {
            if (u->isDestroyed()) {
                f->battleUnit.reset();
            } else {
                done = u->advanceTo(battle_.clock);
                updateCommandFlags(*u);
                ++count;
                if (battlegeo::within(u->position, OnFieldHalf) && !(u->flags & (UnitRouted | UnitDestroyed)))
                    (u->side() == 2 ? battle_.side2Absent : battle_.side1Absent) = 0;
            }
        }
        if (count >= UnitsPerPass && !done) {
            if (realLink || int32_t(gameTickNow() - deadline) >= 0) done = behind_ = true;
        }
    }
}

bool BattleLoop::onMessage(const LinkMessage& message) {
    switch (message.type) {
    case BattleClockStep: {
        // Our own proposal comes back as the echo; only the peer's counts.
        uint32_t step = 0;
        if (message.fromPeer && decodeClockStep(message, step)) {
            peerStepReceived = 1;
            peerStep = step;
        }
        return true;
    }
    case BattleUnitOrder:
    case Rejoin:
    case RecallSubordinates:
    case RecallAll: pending_.push_back(message); return true;
    default: return false;
    }
}

void BattleLoop::applyPending() {
    std::vector<LinkMessage> due;
    due.swap(pending_);
    for (const LinkMessage& m : due) {
        if (m.type == BattleUnitOrder) {
            const OrderVerdict verdict = applyBattleOrder(battle_, m);
            if (const char* why = peerFaultIn(verdict)) refuseSharedMessage(m, why);
            if (onOrderVerdict) onOrderVerdict(verdict);
        } else if (!applyReorganisationMessage(m, true)) {
            refuseSharedMessage(m, "a change of the order of battle that this game refuses");
        }
    }
}

HeadlessBattle::HeadlessBattle(BattleGame& battle) : loop_(battle, receiver_) {
    receiver_.loop = &loop_;
    loop_.marchIndependentsIn();
    receiver_.pump(true);
    loop_.start();
}

HeadlessBattle::~HeadlessBattle() {
    try {
        receiver_.pump(true);
    } catch (...) {
    }
}

void HeadlessBattle::Receiver::onMessage(LinkMessage* message) {
    if (loop && message) loop->onMessage(*message);
}
