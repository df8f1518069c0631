// The battle's lockstep messages: a battle order (20), queued on the unit on both machines
// for the game time its sender gave it, and a clock step (21), each machine's proposal of how
// far the clock moves. Everything from the peer is checked; the echo and the peer's copy reach
// the same verdict from the same bytes.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"
#include "campaign/game_time.h"
#include "campaign/map_point.h"
#include "shell/link/link.h"

class BattleGame;
class Formation;

struct BattleOrderPayload {
    uint32_t unit = 0;  // the formation's unit reference
    int8_t type = 0;
    MapPoint target;    // x and z in battle units
    GameTime sent;      // the sender's battle clock: the order falls due then
};

// 19 bytes, for Link::sendMessage.
uint8_t* encodeBattleOrder(const BattleOrderPayload& order);
// False for any length but 19.
bool decodeBattleOrder(const LinkMessage& message, BattleOrderPayload& out);
// The order for the formation at the battle clock's time, sent on the current link when this
// machine would queue it (SendRefusedHere, nothing sent, when it would not).
int sendBattleOrder(BattleGame& battle, const Formation& formation, OrderType type, MapPoint target);

enum class OrderVerdict : uint8_t {
    Queued,
    BadLength,
    UnknownUnit,   // the reference names no formation
    NoUnit,        // the formation has no battle unit
    OtherSide,     // not of the sender's side
    BadType,       // outside 0 to 8
    OffField,      // |x| or |z| beyond the field's edge
    BadTime,       // a time of day of a day or more
    BadDate,       // dated another day than the battle's
    QueueFull,     // the unit already waits on 64 orders
};

// Queues the order on the formation's unit when every check passes (with MessageUse::Check
// only says Queued). The sender is this machine's own side for the echo, the other side for
// the peer's message.
OrderVerdict applyBattleOrder(BattleGame& battle, const LinkMessage& message, MessageUse use = MessageUse::Apply);

uint8_t* encodeClockStep(uint32_t step);
bool decodeClockStep(const LinkMessage& message, uint32_t& step);
