// The game's installations fill every entry it needs, and the start-up check names any entry
// left empty.
#include "programs/mrk/game_entries.h"

#include <gtest/gtest.h>

#include <functional>

#include "campaign/army/army_services.h"
#include "campaign/game/battle_services.h"
#include "campaign/rules/combat_strength.h"
#include "shell/program/game_main.h"
#include "shell/program/shared_buttons.h"

namespace {

int shellScreen() { return 0; }

TEST(GameEntries, TheInstallationsFillEveryEntryAndTheCheckNamesEachOneLeftEmpty) {
    // The four globals are saved here and put back at the end. installGame writes them, and the
    // cases below empty them, so other tests would otherwise see the changes.
    const auto savedEncyclopedia = encyclopediaEntry;
    const BattleServices savedBattle = battleServices;
    const OrderOfBattleServices savedOrderOfBattle = orderOfBattleServices;
    const BattleGroundServices savedGround = battleGroundServices;
    GameScreens installed{shellScreen, shellScreen, shellScreen, nullptr, nullptr, nullptr};
    installGame(installed);
    // After installGame, no entry is left empty, including the three screens passed in as null.
    EXPECT_EQ(emptyGameEntry(installed), nullptr);

    // Each case names the entry the check should report and a lambda that empties just that entry.
    // The entry is either a field of the screens passed in or one of the global services.
    struct Case {
        const char* name;
        std::function<void(GameScreens&)> empty;
    };
    const Case cases[] = {
        {"GameScreens.mainMenu", [](GameScreens& s) { s.mainMenu = nullptr; }},
        {"GameScreens.campaignRealism", [](GameScreens& s) { s.campaignRealism = nullptr; }},
        {"GameScreens.battleRealism", [](GameScreens& s) { s.battleRealism = nullptr; }},
        {"GameScreens.campaign", [](GameScreens& s) { s.campaign = nullptr; }},
        {"GameScreens.battleScenario", [](GameScreens& s) { s.battleScenario = nullptr; }},
        {"GameScreens.loadGame", [](GameScreens& s) { s.loadGame = nullptr; }},
        {"encyclopediaEntry", [](GameScreens&) { encyclopediaEntry = nullptr; }},
        {"battleServices.tacticalBattleReady", [](GameScreens&) { battleServices.tacticalBattleReady = nullptr; }},
        {"battleServices.fightCampaignBattle", [](GameScreens&) { battleServices.fightCampaignBattle = nullptr; }},
        {"battleServices.loadSavedBattle", [](GameScreens&) { battleServices.loadSavedBattle = nullptr; }},
        {"orderOfBattleServices.makeBattleUnit", [](GameScreens&) { orderOfBattleServices.makeBattleUnit = nullptr; }},
        {"orderOfBattleServices.activeSideList", [](GameScreens&) { orderOfBattleServices.activeSideList = nullptr; }},
        {"battleGroundServices.groundModifier", [](GameScreens&) { battleGroundServices.groundModifier = nullptr; }},
    };
    // Each pass starts from a fresh copy and installs again, so a global emptied by the previous
    // case is filled once more. Only one entry is then empty, and the check must name exactly that
    // one.
    for (const Case& c : cases) {
        GameScreens screens = installed;
        installGame(screens);
        c.empty(screens);
        const char* named = emptyGameEntry(screens);
        ASSERT_NE(named, nullptr) << c.name;
        EXPECT_STREQ(named, c.name);
    }

    encyclopediaEntry = savedEncyclopedia;
    battleServices = savedBattle;
    orderOfBattleServices = savedOrderOfBattle;
    battleGroundServices = savedGround;
}

} // namespace
