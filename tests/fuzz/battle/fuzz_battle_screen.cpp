// Arbitrary link messages into the battle screen's handler on a linked machine whose peer may
// say anything, with passes of the screen between them. A result message (9) with a value other
// than leaving (-2) or resolving the rest (2) must neither close the screen nor ask this player
// anything; the screen closes only with a battle's results. Each op is a byte:
//   bits 0-1  0: a message from the peer; 1: this machine's own (a save name excepted), sent
//             with its echo and pumped;
//             2: a pass of the screen; 3: a result message from the peer with 4 raw bytes
//   bits 2-7  the message's type (0-63: 9, 20, 21 and 25-28 among them), then a length byte and
//             that many payload bytes (at most the payload's size)
// The player's answers to every question are the bits of the input's first byte in turn, its top bit
// set so that every wait ends.
#include <cstdint>
#include <cstring>
#include <memory>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_screen.h"
#include "battle/screens/battle_view.h"
#include "framework/core/memory.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "framework/media/sprite_library.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"
#include "tests/fuzz/fuzz_input_dir.h"
#include "tests/support/bare_screen_data.h"

using namespace battle_test;

namespace {

uint8_t answerBits = 0;
int asked = 0;

int answer(const char*, const char*) {
    ++asked;
    const int a = answerBits & 1;
    answerBits = uint8_t(answerBits >> 1 | a << 7);
    return a;
}
int noFile(char*, size_t, const char*, int) { return 1; }

// A peer that acknowledges everything at once and sends nothing over the wire: its messages go
// straight to the handler.
class FuzzLink : public Link {
public:
    FuzzLink() { master = 1; }
    bool isLocal() override { return false; }
    int transmit(uint8_t, const uint8_t*, uint16_t, uint8_t ackRequest, uint32_t sequence) override {
        if (ackRequest) removePending(sequence);
        return 0;
    }
    void poll() override {
        // Nothing will come: the waits run into their questions at once.
        tickTimer->tick += 30 * TicksPerSecond;
    }
};

struct World {
    Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};

    World() {
        enterFuzzDirectory();
        platform::resetHeadless();
        writeBareScreenData();
        graphicsSystem.start();
        if (!graphicsSystem.started) abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    size_t i = 0;
    auto byte = [&] { return i < size ? data[i++] : uint8_t(0); };
    asked = 0;
    answerBits = uint8_t(byte() | 0x80);  // some question is answered with its second button
    linkPrompts.ask = answer;
    linkPrompts.chooseFile = noFile;

    GameOptions options;
    options.players = 2;
    options.ownSide = 1;
    options.seedGenerators(1861);
    delete options.link;
    options.link = new FuzzLink;
    options.gameSprites = new SpriteLibrary("art\\game");
    gameOptions = &options;
    installBattleServices();
    {
        BattleGame battle(nullptr);
        currentBattle = &battle;
        battle.clock.day = 900;
        battle.clock.timeOfDay = Morning;
        levelGround(*battle.terrain);
        buildBrigadeDuel(*battle.sides);
        battle.openView(world.arena);
        {
            BattleScreen screen(battle);
            int passes = 0;
            while (i < size && passes < 50 && !screen.closing()) {
                const uint8_t op = byte();
                LinkMessage m;
                m.type = uint8_t(op >> 2);
                if ((op & 3) == 3) {
                    m.type = ScreenResult;
                    m.length = ScreenResultSize;
                    for (int k = 0; k < 4; ++k) m.payload[k] = byte();
                } else if ((op & 3) != 2) {
                    m.length = uint16_t(byte() % (LinkPayloadSize + 1));
                    for (int k = 0; k < m.length; ++k) m.payload[k] = byte();
                }
                switch (op & 3) {
                case 0:
                case 3: {
                    m.fromPeer = 1;
                    ScreenResultPayload r;
                    const bool ends = m.type == ScreenResult && decodeScreenResult(m, r) && !r.hasMode &&
                                      (r.code == BattleLeft || r.code == BattleResolveRest);
                    const int before = asked;
                    screen.onMessage(&m);
                    if (m.type == ScreenResult && !ends && (asked != before || screen.closing())) __builtin_trap();
                    break;
                }
                case 1: {
                    // This player's own save name is trusted as chosen: not the fuzzer's to write.
                    if (m.type == SaveName) break;
                    auto* payload = m.length ? new uint8_t[m.length] : nullptr;
                    if (payload) std::memcpy(payload, m.payload, m.length);
                    gameOptions->link->sendMessage(m.type, payload, m.length);
                    screen.pump(false);
                    break;
                }
                default:
                    // The link's time-outs moved the tick on by minutes: a pass steps by a
                    // tenth of a second at most, so an input cannot ask for hours of fighting.
                    battle.lastClockTick = uint32_t(tickTimer->tick) - TicksPerSecond / 10;
                    screen.poll();
                    ++passes;
                    break;
                }
                if (screen.closing() && screen.result != BattleLeft && screen.result != BattleResolveRest &&
                    screen.result != BattleNightfall && screen.result != BattleSideGone)
                    __builtin_trap();
            }
        }
        if (battle.screen || battle.viewPanel || battle.cameraPanel || battle.clockWidget || battle.statusPanel)
            __builtin_trap();
        currentBattle = nullptr;
    }
    orderOfBattleServices = {};
    battleGroundServices = {};
    gameOptions = nullptr;
    resetLinkPrompts();
    return 0;
}
