// The battle screen on the toolkit's small graphics fixture: the shared buttons' "art\game", a
// plain screen picture, the block-coloured "art\battle" of the unit display tests with camera
// buttons of their own colours, and a brigade a side read from a battle scenario file written
// by the battle's own chunk writer. Later panels of the screen need only their sprites and
// texts added to the tables here.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_screen.h"
#include "battle/screens/battle_view.h"
#include "framework/core/memory.h"
#include "framework/files/chunk_file.h"
#include "tests/battle/units/display_fixture.h"
#include "tests/shell/panels_fixture.h"

namespace battle_screen_test {

constexpr uint8_t ScreenPictureInk = 26;
// Camera button n (18-32) is a 14 x 12 block of colour CameraInk + n - 18.
constexpr uint8_t CameraInk = 40;

inline kit::LbmPicture screenPicture() {
    kit::LbmPicture p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(640 * 480, ScreenPictureInk);
    p.palette.resize(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p.palette[size_t(i * 3 + c)] = uint8_t(i);
    return p;
}

inline std::vector<kit::SpriteSource> battleLibrary() {
    std::vector<kit::SpriteSource> s = display_test::unitLibrary();
    for (int n = 18; n <= 32; ++n) s[size_t(n)] = toolkit_test::plainSprite(14, 12, uint8_t(CameraInk + n - 18));
    return s;
}

inline std::map<int, std::string> battleTexts() {
    std::map<int, std::string> t = panels_test::panelTexts();
    t[texts::BattleClockHint] = "Battle clock";
    for (int q = 0; q < 4; ++q) t[texts::Compass + q] = "North";
    t[texts::TurnViewLeftHint] = "Turn left";
    t[texts::TurnViewRightHint] = "Turn right";
    t[texts::CameraZoomInHint] = "Zoom in";
    t[texts::CameraZoomOutHint] = "Zoom out";
    for (int k = 0; k < texts::ZoomLevelHintCount; ++k) t[texts::ZoomLevelHint + k] = "Zoom step";
    for (int m = 0; m < 12; ++m) t[texts::MonthName + m] = "Month";
    t[texts::PeerNotReady] = "The other player is not ready.";
    t[texts::PeerExitQuestion] = "The other player wishes to leave.";
    t[texts::PeerResolveQuestion] = "The other player wishes to resolve the rest.";
    t[texts::PeerResolveButtons] = "Yes|No";
    t[texts::StopWaitingQuestion] = "Stop waiting?";
    t[texts::StopWaitingButtons] = "Wait|Stop";
    t[texts::LinkLost] = "The link is lost.";
    t[texts::SaveFailed] = "The game could not be saved as %s:\r%s";
    // The side panel's.
    for (int k = 0; k < texts::OrderTypeHintCount; ++k) t[texts::OrderTypeHint + k] = "Order";
    t[texts::ChosenMark] = " (chosen)";
    t[texts::OrganisationHint] = "Organisation";
    t[texts::AutoResolveHint] = "Resolve the rest";
    t[texts::AutoResolveQuestion] = "Resolve the rest of the battle?";
    t[texts::AutoResolveButtons] = "Yes|No";
    t[texts::Cancel] = "Cancel";
    return t;
}

// Writes the brigade duel at the given time of day as a battle scenario file.
// A battle scenario file on level ground at the time of day, its armies built by `build` while
// the battle being written is the current one.
template <class Build>
void writeLevelScenario(const char* path, const char* name, uint32_t timeOfDay, Build build) {
    BattleGame made(nullptr);
    BattleGame* was = currentBattle;
    currentBattle = &made;
    made.clock.day = 900;
    made.clock.timeOfDay = timeOfDay;
    made.clock.toDate(made.date);
    battle_test::levelGround(*made.terrain);
    build(*made.sides);
    ChunkWriter writer(path, BattleScenarioFile, name, 1, 4);
    writeBattleChunks(writer, made);
    writer.close();
    currentBattle = was;
}

inline void writeDuelScenario(const char* path, uint32_t timeOfDay) {
    writeLevelScenario(path, "Duel", timeOfDay, [](SideList& sides) { battle_test::buildBrigadeDuel(sides); });
}

// A battle of the scenario file with its view open: what the battle entries leave for the loop.
struct OpenBattle {
    explicit OpenBattle(const char* path) : battle(std::make_unique<BattleGame>(nullptr)) {
        currentBattle = battle.get();
        readBattleScenario(path, *battle);
        battle->openView(arena);
    }
    ~OpenBattle() {
        if (currentBattle == battle.get()) currentBattle = nullptr;
    }
    Arena arena{BattleViewWidth * BattleViewHeight * 2 + 4096};
    std::unique_ptr<BattleGame> battle;
};

class BattleScreenTest : public panels_test::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(battleTexts())));
        resetLanguageForTest();
        namespace fs = std::filesystem;
        fs::create_directories("art/screens");
        fs::create_directories("gamedata");
        ASSERT_TRUE(writeHostFile("art/screens/playscrn.lbm", kit::writeLbm(screenPicture())));
        // The organisation screen's, opened from the battle.
        ASSERT_TRUE(writeHostFile("art/screens/cal_scrn.lbm", kit::writeLbm(screenPicture())));
        ASSERT_TRUE(kit::saveSpriteLibrary("art/battle.SPR", battleLibrary()));
        ASSERT_TRUE(kit::saveSpriteLibrary("art/texture.SPR", viewtest::textures()));
        options_->players = 1;
        options_->ownSide = 1;
        options_->seedGenerators(1861);
        installBattleServices();
        writeDuelScenario("gamedata/duel.btl", Morning + 3600 * 100);
    }
    void TearDown() override {
        open.reset();
        orderOfBattleServices = {};
        battleGroundServices = {};
        PanelsTest::TearDown();
    }

    BattleGame& openDuel(const char* path = "gamedata/duel.btl") {
        open = std::make_unique<OpenBattle>(path);
        return *open->battle;
    }

    std::unique_ptr<OpenBattle> open;
};

} // namespace battle_screen_test
