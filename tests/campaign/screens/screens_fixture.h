// The campaign screens on the toolkit's small graphics fixture: the game options of a
// one-player game, the small scenario as "gamedata\start.cam" with its terrain, the map at both
// scales, the screens' pictures, and the texts the screens and the day loop show. The
// campaign of a test is current while the test runs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "campaign/army/army_services.h"
#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "tests/campaign/files/scenario_file.h"
#include "tests/campaign/world/scenario_fixture.h"
#include "tests/shell/panels_fixture.h"
#include "tools/kit/files/terrain_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/raw_bitmap_writer.h"

namespace screens_test {

constexpr uint8_t MapInk = 90;     // the map at both scales
constexpr uint8_t ScreenInk = 26;  // the campaign screens' picture
constexpr uint8_t EndInk = 27;     // the end-of-war picture

inline kit::LbmPicture plainPicture(int w, int h, uint8_t ink) {
    kit::LbmPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * h, ink);
    p.palette.resize(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) p.palette[size_t(i * 3 + c)] = uint8_t(i);
    return p;
}

class CampaignScreensTest : public panels_test::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        if (HasFatalFailure()) return;
        std::map<int, std::string> strings = panels_test::panelTexts();
        const char* const months[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May", "June",
                                        "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
        for (int m = 0; m < 12; ++m) strings[texts::MonthName + m] = months[m];
        strings[texts::EnemyConsiders] = "\rThe enemy considers";
        strings[texts::ArmiesMarch] = "\rThe armies march";
        strings[texts::ContactAt] = "Contact at";
        strings[texts::FightQuestion] = "Fight it yourself?";
        strings[texts::FightButtons] = "Fight|Resolve";
        strings[texts::ViewButton] = "View";
        strings[texts::CannotLoad] = "Unable to load %s.";
        for (int k = 0; k < texts::EndOfWarTextCount; ++k) strings[texts::EndOfWarText + k] = "War over";
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(strings)));
        resetLanguageForTest();
        namespace fs = std::filesystem;
        fs::create_directories("art/maps");
        fs::create_directories("art/screens");
        fs::create_directories("gamedata");
        ASSERT_TRUE(writeHostFile("art/terrmap.ter",
                                  kit::writeTerrainFile(kit::encodeTerrain(480, 340, std::vector<uint8_t>(480 * 340, 7)))));
        ASSERT_TRUE(writeHostFile("art/maps/bigmap.lbm", kit::writeLbm(plainPicture(480, 340, MapInk))));
        ASSERT_TRUE(writeHostFile("art/maps/mapzoom.bm",
                                  kit::writeRawBitmap(2400, 40, std::vector<uint8_t>(2400 * 40, MapInk))));
        ASSERT_TRUE(writeHostFile("art/screens/playscrn.lbm", kit::writeLbm(plainPicture(640, 480, ScreenInk))));
        ASSERT_TRUE(writeHostFile("art/screens/endgame.lbm", kit::writeLbm(plainPicture(640, 480, EndInk))));
        CampaignWorld scenario;
        world_test::buildSmallScenario(scenario, true);
        scenario.linkPortsToWaterNodes();
        files_test::writeScenarioFile("gamedata/start.cam", scenario);
        options_->seedGenerators(1861);
        options_->players = 1;
        options_->ownSide = 1;
        orderOfBattleServices.activeSideList = campaignSideList;
    }
    void TearDown() override {
        battleServices = {};
        orderOfBattleServices.activeSideList = nullptr;
        makeCurrentCampaign(nullptr);
        PanelsTest::TearDown();
    }

    // A new campaign on the small scenario, current.
    CampaignGame& newCampaign() {
        makeCurrentCampaign(std::make_unique<CampaignGame>());
        currentCampaign->createNewWorld();
        return *currentCampaign;
    }
};

} // namespace screens_test
