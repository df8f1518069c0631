// Arbitrary battle orders (20), clock steps (21) and battle reorganisations (25-27), as either
// player's, handed to the battle loop of a battle of two divisions a side, with passes of the
// unit update between them. After every pass the order of battle must hold together, no queue
// may be longer than it takes, and every order must be one of the nine. Each op is a byte:
//   bits 0-1  0: message 20; 1: message 21; 2: message 25 + (bits 5-6) % 3; 3: a pass
//   bit 2     from the peer
//   bit 3     the reference is formation number (next byte & 0x7F) of the trees, else 4 raw bytes
//   bit 4     message 20's time is the battle clock plus a 16-bit offset, else 6 raw bytes
//   a pass moves the clock by (next byte) x 100 hundredths first.
// Message 20 continues with its type byte and 8 raw bytes of target; the length of any message
// is its own unless the op is 0xFF-like (bits 5-7 all set), when the next byte gives it.
// The first byte is this machine's side (bit 0: side 2) and the realism settings (bits 1-3).
#include <cstdint>
#include <vector>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_loop.h"
#include "battle/game/battle_messages.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"

using namespace battle_test;

namespace {

void check(const BattleGame& battle) {
    if (!army_test::treeFault(*battle.sides).empty()) __builtin_trap();
    for (Formation* f : army_test::everyFormation(*battle.sides)) {
        const FormationUnit* u = unitOf(f);
        if (!u) continue;
        if (u->queue.size() > MaxQueuedOrders) __builtin_trap();
        if (u->order.type < 0 || u->order.type >= OrderTypeCount) __builtin_trap();
        for (const TimedBattleOrder& t : u->queue)
            if (t.order.type < 0 || t.order.type >= OrderTypeCount || t.due.timeOfDay >= CentisecondsPerDay) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t i = 0;
    auto byte = [&] { return i < size ? data[i++] : uint8_t(0); };

    // The clock's date names its month: an empty language table answers without a file.
    languageTable.loaded = true;
    GameOptions options;
    options.players = 2;
    options.seedGenerators(1861);
    gameOptions = &options;
    const uint8_t first = byte();
    options.ownSide = first & 1 ? 2 : 1;
    options.realism[RealismMovement].set((first >> 1) & 3);
    options.realism[RealismFatigue].set((first >> 2) & 3);
    options.realism[RealismCommand].set((first >> 3) & 3);
    installBattleServices();
    {
        BattleGame battle(nullptr);
        currentBattle = &battle;
        battle.clock.day = 900;
        battle.clock.timeOfDay = Morning;
        levelGround(*battle.terrain);
        buildDivisions(*battle.sides);
        {
            HeadlessBattle headless(battle);
            const std::vector<Formation*> all = army_test::everyFormation(*battle.sides);
            auto reference = [&](bool pick) {
                if (pick) return encodeUnitRef(*battle.sides, all[byte() % all.size()]);
                uint32_t v = 0;
                for (int k = 0; k < 4; ++k) v |= uint32_t(byte()) << (8 * k);
                return v;
            };
            int passes = 0;
            while (i < size && passes < 200 && !headless.loop().closing()) {
                const uint8_t op = byte();
                const uint8_t kind = op & 3;
                if (kind == 3) {
                    battle.clock.advance(uint32_t(byte()) * 100);
                    headless.pass();
                    ++passes;
                    check(battle);
                    continue;
                }
                LinkMessage m;
                m.fromPeer = (op & 4) ? 1 : 0;
                if (kind == 0) {
                    m.type = BattleUnitOrder;
                    m.length = BattleUnitOrderSize;
                    bytes::putLe32(m.payload, reference(op & 8));
                    m.payload[4] = byte();
                    for (int k = 5; k < 13; ++k) m.payload[k] = byte();
                    if (op & 0x10) {
                        GameTime due = battle.clock;
                        due.add(uint32_t(byte()) | uint32_t(byte()) << 8);
                        bytes::putLe16(m.payload + 13, due.day);
                        bytes::putLe32(m.payload + 15, due.timeOfDay);
                    } else {
                        for (int k = 13; k < 19; ++k) m.payload[k] = byte();
                    }
                } else if (kind == 1) {
                    m.type = BattleClockStep;
                    m.length = BattleClockStepSize;
                    for (int k = 0; k < 4; ++k) m.payload[k] = byte();
                } else {
                    m.type = uint8_t(Rejoin + ((op >> 5) & 3) % 3);
                    m.length = UnitRefSize;
                    bytes::putLe32(m.payload, reference(op & 8));
                }
                if ((op & 0xE0) == 0xE0) m.length = uint16_t(byte() % (LinkPayloadSize + 1));
                headless.loop().onMessage(m);
            }
        }
        check(battle);
        currentBattle = nullptr;
    }
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
    return 0;
}
