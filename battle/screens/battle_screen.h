// The screen a battle is played on, "Battle" on both machines, and the loop that runs a battle
// on it from the first frame to the close. Its poll is the loop core's pass; its message handler
// asks the players about leaving or resolving the rest, and hands everything else to the core.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/game/battle_loop.h"
#include "battle/screens/screen_part_link.h"
#include "shell/program/status_holder.h"

class BattleGame;
class TextPanel;

// The battle's end by agreement: leave it, or resolve the rest automatically.
constexpr int32_t BattleLeft = -2;
constexpr int32_t BattleResolveRest = 2;

// Children of the screen, in the order events reach them.
enum BattleScreenChild : int {
    BattleExitChild = 0,
    BattleClockChild,
    BattleOptionsChild,
    BattleSaveChild,
    BattleEscapeChild,
    BattleCameraChild,
    BattleViewChild,
    BattleChildRoom = 10,
};

class BattleScreen : public GameScreen {
public:
    // Over the battle's open view: the children (each sets the battle's pointer to it), the
    // status line, then the sync point "Battle".
    explicit BattleScreen(BattleGame& battle);
    // The sync point "Battle" again; the battle's pointers to the screen's parts go with them.
    ~BattleScreen() override;

    void draw() override;
    // Paused (the organisation screen of a one-player game): the link only. Otherwise one pass
    // of the loop core, and the close when the battle has ended.
    void poll() override;
    void onMessage(LinkMessage* message) override;
    void show(const char* text) override { drawStatusLine(text); }
    void saveGameAs(const char* name) override;
    bool savesGames() const override { return true; }

    void drawStatusLine(const char* text);

    BattleLoop& loop() { return loop_; }
    BattleGame& battle() { return battle_; }

private:
    BattleGame& battle_;
    BattleLoop loop_;
    ScreenPartLink<BattleScreen> screenLink_;
    std::unique_ptr<TextPanel> statusPanel_;
    std::optional<ScreenPartLink<TextPanel>> statusLink_;
};

// Plays the battle on its screen until the screen closes: -2 left, 1 nightfall, 2 resolve the
// rest, 3 a side gone from the field. aiFlag goes to the computer opponent's set-up.
int32_t runBattleLoop(BattleGame* battle, uint8_t aiFlag);
