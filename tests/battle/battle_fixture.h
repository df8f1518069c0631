// The battle's test fixture: game options with the battle's services installed and a battle of
// its own order of battle on level open ground at 07:00, current.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "battle/entries/install_battle.h"
#include "battle/game/battle_game.h"
#include "campaign/rules/combat_strength.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"

namespace battle_test {

// A battle of its own order of battle on level open ground at 07:00, current; the options of
// a two-player game (no computer records on the formations) unless one player is asked for.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.players = 2;
        options.seedGenerators(1861);
        gameOptions = &options;
        installBattleServices();
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        battle->clock.day = 900;
        battle->clock.timeOfDay = Morning;
        levelGround(*battle->terrain);
    }
    void TearDown() override {
        currentBattle = nullptr;
        battle.reset();
        orderOfBattleServices = {};
        battleGroundServices = {};
        gameOptions = nullptr;
    }

    SideList& sides() { return *battle->sides; }
    // The battle clock moved on by that many hundredths.
    void later(uint32_t centiseconds) { battle->clock.advance(centiseconds); }

    GameOptions options;
    std::unique_ptr<BattleGame> battle;
};

} // namespace battle_test
