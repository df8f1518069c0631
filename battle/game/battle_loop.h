// The heart of the battle screen's poll, without the view: the clock step (on two machines the
// smaller of their proposals), the unit update in tree order with its budget, and the end of
// the battle at nightfall or when a side has left the field. Orders and reorganisations that
// arrive are applied right after the clock step's sync point, so that both machines apply each
// at the same place among the units' advances whichever pump brought it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/game/battle_messages.h"
#include "shell/link/link.h"
#include "shell/link/link_receiver.h"

class BattleGame;

// Battle results of the loop.
constexpr int32_t BattleGoesOn = 0;
constexpr int32_t BattleNightfall = 1;
constexpr int32_t BattleSideGone = 3;

// What a program may record of a battle as it is played (a headless run's battle hash, to
// compare two runs or two builds).
struct BattleLoopHooks {
    // After every pass whose clock step moved the battle clock, the units advanced.
    void (*clockStepped)(const BattleGame& battle) = nullptr;
};
extern BattleLoopHooks battleLoopHooks;

// A battle unit on the field lies within this distance of the centre on both axes.
constexpr int32_t OnFieldHalf = 491520 - 30720;

class BattleLoop {
public:
    // On a real link at most this many units advance in a pass.
    static constexpr int UnitsPerPass = 100;

    BattleLoop(BattleGame& battle, LinkReceiver& receiver);

    // Independent commands that start off the field march for its centre. Once, before the
    // first pass.
    void marchIndependentsIn();
    // The clock's last tick is now: the first step does not count the set-up.
    void start();
    // A pass while the battle stands (the organisation screen of a one-player game): the link
    // is pumped and the clock's last tick follows the game tick.
    void pausedPass();
    // One pass: sync point, clock step, unit update, end tests. The result once the battle has
    // ended (1 at nightfall, 3 when a side has left the field; 1 wins when both come), else 0.
    int32_t pass();

    // The clock step on this machine: the one-player clock, or the smaller of both proposals.
    void stepClock(uint32_t elapsedTicks);
    // Advances units in tree order from the cursor: until one was already up to date, or, on a
    // real link, after UnitsPerPass units; on a local link also once count has passed the
    // budget and the game tick has reached the deadline. Sets the result when a full cycle
    // found a side without units on the field.
    void updateUnits(bool realLink, uint32_t deadline);

    // Messages 20, 21 and 25-27 from the screen's receiver; false for other types.
    bool onMessage(const LinkMessage& message);

    bool closing() const { return result_ != BattleGoesOn; }
    int32_t result() const { return result_; }
    // The last unit update stopped on its budget with units still short of the clock: the next
    // pass should come at once.
    bool behind() const { return behind_; }

    uint8_t peerStepReceived = 0;
    uint32_t peerStep = 0;
    // What this machine proposed and the smaller step did not use, proposed again next pass (at
    // most a real second of its clock): passes far shorter than a tick see their ticks in
    // different passes on the two machines, and without it the smaller of the two would
    // nearly always be 0. Local, so neither hashed nor saved.
    uint32_t unspentStep = 0;
    // When set, told every order's verdict as it is applied.
    std::function<void(OrderVerdict)> onOrderVerdict;

private:
    void applyPending();

    BattleGame& battle_;
    LinkReceiver& receiver_;
    std::vector<LinkMessage> pending_;
    int32_t result_ = BattleGoesOn;
    bool behind_ = false;
};

// A battle played without its screen: a receiver named "Battle" whose sync points open and
// close it as the screen's would, and the loop under it.
class HeadlessBattle {
public:
    // Sends the independents off the field in, passes the opening sync point, starts the clock.
    explicit HeadlessBattle(BattleGame& battle);
    // The closing sync point.
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    int32_t pass(bool paused = false) { return paused ? (loop_.pausedPass(), loop_.result()) : loop_.pass(); }
    BattleLoop& loop() { return loop_; }
    LinkReceiver& receiver() { return receiver_; }

private:
    class Receiver : public LinkReceiver {
    public:
        Receiver() : LinkReceiver("Battle") {}
        void onMessage(LinkMessage* message) override;
        BattleLoop* loop = nullptr;
    };

    Receiver receiver_;
    BattleLoop loop_;
};
