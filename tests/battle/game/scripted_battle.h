// Small battles played headless by a scripted commander: two orders of battle (a brigade a
// side; two divisions a side), the orders each side gives at fixed clock times, and a play
// loop that sends them as battle orders and runs the battle's passes to the end.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/game/battle_loop.h"
#include "battle/game/battle_messages.h"
#include "framework/core/tick_timer.h"
#include "shell/link/link_payloads.h"
#include "tests/battle/battle_fixture.h"

namespace battle_test {

struct ScriptedOrder {
    uint32_t at;  // time of day
    uint8_t side;
    std::vector<int> path;
    int8_t type;
    MapPoint target;
};

// Side 1 advances and attacks, side 2 holds, then counter-attacks with its horse. A command
// ordered away from its parent's only other subordinates rejoins at once, so whole sides are
// ordered through their armies.
inline std::vector<ScriptedOrder> duelScript() {
    return {
        {Morning + 3000, 1, {1}, 1, {10000, 0}},
        {Morning + 6000, 2, {1}, 4, {0, 0}},
        {Morning + 90000, 1, {1}, 2, {40000, 5000}},
        {Morning + 150000, 2, {1, 1, 1, 1, 2}, 2, {-40000, 0}},
        {Morning + 600000, 1, {1}, 0, {60000, 0}},
    };
}

inline std::vector<ScriptedOrder> divisionsScript() {
    return {
        {Morning + 1000, 1, {1, 1, 1}, 1, {0, 0}},
        {Morning + 1000, 1, {1, 1, 2}, 2, {30000, 100000}},
        {Morning + 2000, 2, {1, 1, 1}, 5, {0, 0}},
        {Morning + 2000, 2, {1, 1, 2, 3}, 6, {-10000, 0}},
        {Morning + 120000, 2, {1, 1}, 2, {-60000, 0}},
        {Morning + 200000, 1, {1, 1, 1, 2, 1}, 7, {0, 0}},
        {Morning + 300000, 1, {1}, 1, {50000, 0}},
    };
}

// Sends the scripted orders that have fallen due by the battle clock: this machine's own
// side's through the link, the other side's (when asked) as if the peer had sent them.
class ScriptedCommander {
public:
    ScriptedCommander(std::vector<ScriptedOrder> script, bool bothSides) : script_(std::move(script)), both_(bothSides) {}

    void sendDue(BattleGame& battle, BattleLoop& loop) {
        for (size_t i = next_; i < script_.size() && script_[i].at <= battle.clock.timeOfDay; ++i, ++next_) {
            const ScriptedOrder& o = script_[i];
            Formation* f = pathOf(*battle.sides, o.side, o.path);
            if (!f) continue;
            if (o.side == gameOptions->ownSide) {
                sendBattleOrder(battle, *f, OrderType(o.type), o.target);
            } else if (both_) {
                LinkMessage m;
                m.type = BattleUnitOrder;
                m.fromPeer = 1;
                m.length = BattleUnitOrderSize;
                BattleOrderPayload p{encodeUnitRef(*battle.sides, f), o.type, o.target, battle.clock};
                uint8_t* bytes = encodeBattleOrder(p);
                std::copy(bytes, bytes + BattleUnitOrderSize, m.payload);
                delete[] bytes;
                loop.onMessage(m);
            }
        }
    }

private:
    std::vector<ScriptedOrder> script_;
    bool both_;
    size_t next_ = 0;
};

// What a played battle left: its result, the hash after every pass, the passes it took.
struct PlayedBattle {
    int32_t result = 0;
    std::vector<uint64_t> hashes;
    int passes = 0;
    uint32_t killed = 0;
    int markers = 0;
};

inline uint32_t killedOn(const SideList& sides) {
    uint32_t killed = 0;
    for (Formation* f : army_test::everyFormation(sides))
        if (const Regiment* r = asRegiment(f)) killed += r->menKilled;
    return killed;
}

inline int markersOn(const BattleGame& battle) {
    int n = 0;
    SceneryIterator it(*battle.effectObjects);
    while (it.next()) ++n;
    return n;
}

// Runs passes until the battle ends, ticks passing between them; between is called before
// each pass.
inline PlayedBattle playToTheEnd(BattleGame& battle, const std::function<void(BattleLoop&)>& between,
                                 int32_t ticksAPass = 8, int maxPasses = 100000) {
    PlayedBattle played;
    {
        HeadlessBattle headless(battle);
        while (!headless.loop().closing() && played.passes < maxPasses) {
            if (between) between(headless.loop());
            tickTimer->waitTicks(ticksAPass);
            played.result = headless.pass();
            played.hashes.push_back(battleHash(battle));
            ++played.passes;
        }
    }
    played.killed = killedOn(*battle.sides);
    played.markers = markersOn(battle);
    return played;
}

} // namespace battle_test
