#include "battle/game/battle_messages.h"

#include "battle/game/battle_game.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/side_list.h"
#include "framework/files/byte_order.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"

uint8_t* encodeBattleOrder(const BattleOrderPayload& o) {
    auto* p = new uint8_t[BattleUnitOrderSize];
    bytes::putLe32(p, o.unit);
    p[4] = uint8_t(o.type);
    bytes::putLe32(p + 5, uint32_t(o.target.x));
    bytes::putLe32(p + 9, uint32_t(o.target.y));
    bytes::putLe16(p + 13, o.sent.day);
    bytes::putLe32(p + 15, o.sent.timeOfDay);
    return p;
}

bool decodeBattleOrder(const LinkMessage& m, BattleOrderPayload& out) {
    if (m.length != BattleUnitOrderSize) return false;
    out.unit = bytes::le32(m.payload);
    out.type = int8_t(m.payload[4]);
    out.target = {int32_t(bytes::le32(m.payload + 5)), int32_t(bytes::le32(m.payload + 9))};
    out.sent = GameTime(bytes::le16(m.payload + 13), bytes::le32(m.payload + 15));
    return true;
}

int sendBattleOrder(BattleGame& battle, const Formation& formation, OrderType type, MapPoint target) {
    if (!gameOptions || !gameOptions->link) return -1;
    BattleOrderPayload o;
    o.unit = encodeUnitRef(*battle.sides, &formation);
    o.type = type;
    o.target = target;
    o.sent = battle.clock;
    return gameOptions->link->sendCheckedMessage(
        BattleUnitOrder, encodeBattleOrder(o), BattleUnitOrderSize,
        [&battle](const LinkMessage& m) { return applyBattleOrder(battle, m, MessageUse::Check) == OrderVerdict::Queued; });
}

OrderVerdict applyBattleOrder(BattleGame& battle, const LinkMessage& message, MessageUse use) {
    BattleOrderPayload o;
    if (!decodeBattleOrder(message, o)) return OrderVerdict::BadLength;
    Formation* f = decodeUnitRef(*battle.sides, o.unit);
    if (!f) return OrderVerdict::UnknownUnit;
    FormationUnit* unit = unitOf(f);
    if (!unit) return OrderVerdict::NoUnit;
    const uint8_t own = gameOptions ? gameOptions->ownSide : 1;
    const uint8_t sender = message.fromPeer ? uint8_t(3 - own) : own;
    if (referenceSide(o.unit) != sender || f->side() != sender) return OrderVerdict::OtherSide;
    if (o.type < 0 || o.type >= OrderTypeCount) return OrderVerdict::BadType;
    const int64_t x = o.target.x, z = o.target.y;
    if (x > BattlefieldHalf || x < -BattlefieldHalf || z > BattlefieldHalf || z < -BattlefieldHalf)
        return OrderVerdict::OffField;
    if (o.sent.timeOfDay >= CentisecondsPerDay) return OrderVerdict::BadTime;
    // A battle ends at nightfall of the day it began: an order of another day would wait for
    // ever at the head of the unit's queue, or be due at once however late.
    if (o.sent.day != battle.clock.day) return OrderVerdict::BadDate;
    if (unit->queue.size() >= MaxQueuedOrders) return OrderVerdict::QueueFull;
    if (use == MessageUse::Check) return OrderVerdict::Queued;
    unit->queueOrder(TimedBattleOrder(OrderType(o.type), o.target, o.sent));
    return OrderVerdict::Queued;
}

uint8_t* encodeClockStep(uint32_t step) {
    auto* p = new uint8_t[BattleClockStepSize];
    bytes::putLe32(p, step);
    return p;
}

bool decodeClockStep(const LinkMessage& m, uint32_t& step) {
    if (m.length != BattleClockStepSize) return false;
    step = bytes::le32(m.payload);
    return true;
}
