// The set-up of the order-of-battle tests: a one-player game's options, the texts of
// armyTexts in a language file, our own battle units, and a side list that the reorganisation
// messages act on.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "shell/options/game_options.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/framework/data_dir_fixture.h"
#include "tools/kit/files/language_writer.h"

namespace army_test {

inline SideList*& messageSides() {
    static SideList* sides = nullptr;
    return sides;
}

class ArmyTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(armyTexts())));
        resetLanguageForTest();
        options = std::make_unique<GameOptions>();
        gameOptions = options.get();
        orderOfBattleServices = {};
        orderOfBattleServices.makeBattleUnit = makeTestUnit;
        messageSides() = &sides;
        orderOfBattleServices.activeSideList = [] { return messageSides(); };
    }
    void TearDown() override {
        orderOfBattleServices = {};
        messageSides() = nullptr;
        gameOptions = nullptr;
        DataDirTest::TearDown();
    }

    std::unique_ptr<GameOptions> options;
    SideList sides;
};

} // namespace army_test
