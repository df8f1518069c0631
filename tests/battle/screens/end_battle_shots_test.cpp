// The stand-alone battle's screens on the built data tree: the choice among the battle files,
// and the end of a battle, one screen for each result, with the painted picture where no text
// goes and the commanders and the report lettered in their boxes. The end screens are written as
// PNGs beside the data tree (data-previews/battle-end/) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/entries/battle_scenario.h"
#include "battle/screens/end_battle_screen.h"
#include "campaign/rules/battle_outcome.h"
#include "framework/dialogs/file_requester.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "framework/media/lbm.h"
#include "platform/devices/video_card.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "tests/battle/battle_builders.h"
#include "tests/framework/text_setting.h"
#include "tests/tools/data_tree_fixture.h"
#include "tools/kit/art/modules/game_art.h"

namespace {

using namespace battle_test;

// Runs only on the built data tree: the constructor names the files the base fixture needs, and
// SetUp returns early when that fixture skipped, before any options or graphics are set up.
class EndBattleShots : public DataTreeTest {
protected:
    EndBattleShots()
        : DataTreeTest({"art/palette.lbm", "art/screens/victoryu.lbm", "art/screens/victoryc.lbm",
                        "art/screens/victoryn.lbm", "art/mice.SPR", "art/system.SPR", "gamedata/GETTYSBG.BTL"}) {}
    void SetUp() override {
        DataTreeTest::SetUp();
        if (IsSkipped()) return;
        // The global points at this fixture's own options; TearDown sets it back to null before
        // the fixture goes away, and undoes the rest of SetUp in reverse order.
        gameOptions = &options;
        platform::resetHeadless();
        graphicsSystem.start();
        ASSERT_EQ(graphicsSystem.started, 1);
    }
    void TearDown() override {
        graphicsSystem.shutDown();
        platform::resetHeadless();
        gameOptions = nullptr;
        DataTreeTest::TearDown();
    }

    // The loss test changes ownSide here, on the object gameOptions points at, between the
    // outcomes it describes.
    GameOptions options;
};

TEST_F(EndBattleShots, EachResultLettersItsPictureInItsBoxes) {
    SideList sides;
    Command north = addCommand(sides, 1, {0, 0}), south = addCommand(sides, 2, {0, 0});
    north.army->commander->name = "Maj. Gen. Amos Hale";
    south.army->commander->name = "Gen. Silas Pruett";
    // The previews go to a folder beside the data tree, not inside it.
    const std::string previews = std::string(MRK_DATA_DIR) + "/../data-previews/battle-end";
    std::filesystem::create_directories(previews);
    struct Case {
        uint8_t result, viewpoint, contested;
        int32_t absent1, killed1, absent2, killed2;
        const char* name;
    } cases[] = {
        {1, 1, 1, 1210, 862, 3307, 2214, "union"},
        {2, 2, 1, 2975, 1840, 960, 731, "confederate"},
        {0, 1, 1, 1502, 1198, 1433, 1260, "draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleOutcome o;
        o.result = c.result;
        o.viewpointSide = c.viewpoint;
        o.contested = c.contested;
        o.absentSide1 = c.absent1;
        o.killedSide1 = c.killed1;
        o.absentSide2 = c.absent2;
        o.killedSide2 = c.killed2;
        o.topSide1 = north.army;
        o.topSide2 = south.army;
        drawEndBattleScreen(o);
        graphicsSystem.screen->update();
        graphicsSystem.screen->update();

        const EndBattleLayout& l = endBattleLayout(c.result);
        Image picture;
        // The picture loaded on its own is the reference: the screen must match it pixel for pixel
        // everywhere outside the two boxes.
        ASSERT_EQ(loadLbm(l.picture, &picture, nullptr, nullptr), 0);
        const uint8_t* shown = currentScreen->image->image->pixels;
        auto inside = [](Box b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; };
        long changedOutside = 0, ink = 0, white = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t p = shown[y * 640 + x];
                // Only lettering counts: a pixel already 240 (in the commanders box) or 255 (in
                // the report box) in the picture adds nothing, so the thresholds below measure
                // drawn text alone.
                if (inside(l.commanders, x, y)) ink += p == 240 && picture.pixels[y * 640 + x] != 240;
                else if (inside(l.report, x, y)) white += p == 255 && picture.pixels[y * 640 + x] != 255;
                else changedOutside += p != picture.pixels[y * 640 + x];
            }
        EXPECT_EQ(changedOutside, 0);
        // Three lines of names, and three or four of result and losses in the large font.
        EXPECT_GT(ink, 600);
        EXPECT_GT(white, 600);

        std::vector<uint8_t> palette(768);
        // The DAC entries are multiplied by 4 to make eight-bit PNG colours, so 63 becomes 252.
        for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(platform::displayState().dac[i] * 4);
        EXPECT_TRUE(kit::art::savePng(previews + "/battle-end-" + c.name + ".png", shown, 640, 480, 1, palette));
    }
}

// Every text the end of a battle letters, in the game's own words and fonts, set in its box on
// each result's screen: the commanders (the longest names the war has, and none), each result
// and each side's losses, for either player, wrapped with no word left alone on a line but a
// text's last, and all of it within the box.
TEST_F(EndBattleShots, EveryResultAndLossIsSetInItsBox) {
    SideList sides;
    Command north = addCommand(sides, 1, {0, 0}), south = addCommand(sides, 2, {0, 0});
    // Splits a text into its lines at each '\r' and drops the empty ones, so "A\r\rB" gives {"A",
    // "B"} and an empty text gives no lines at all.
    auto pieces = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t from = 0; from <= text.size();) {
            const size_t to = std::min(text.find('\r', from), text.size());
            if (to > from) lines.push_back(text.substr(from, to - from));
            from = to + 1;
        }
        return lines;
    };
    for (uint8_t result : {0, 1, 2}) {
        const EndBattleLayout& layout = endBattleLayout(result);
        // Viewports over the screen image, clipped to the layout's boxes and styled with the flags
        // used here, so wrapping and centring match the screen; the report's font follows the
        // number of fonts loaded.
        Viewport commanderBox(currentScreen->image->image, layout.commanders);
        TextStyle commanders(&commanderBox, EndBattleCommandersFont);
        commanders.flags = TextTransparent | TextCentreLines | TextWordWrap;
        Viewport reportBox(currentScreen->image->image, layout.report);
        TextStyle report(&reportBox, endBattleReportFont(fontSet->count));
        report.flags = TextTransparent | TextCentreLines | TextWordWrap;
        // A long personal name, a long army name and an empty name, each given to both commanders.
        for (const char* name : {"Philip St. George Cocke", "Army of Northeastern Virginia", ""}) {
            north.army->commander->name = name;
            south.army->commander->name = name;
            BattleOutcome o;
            o.result = result;
            o.topSide1 = north.army;
            o.topSide2 = south.army;
            const std::string text = o.describeCommanders();
            SCOPED_TRACE(text);
            // Each line is checked on its own; faults returns an empty string when the line sets
            // without a fault.
            for (const std::string& piece : pieces(text)) EXPECT_EQ(text_setting::faults(commanders, piece), "");
            // Lines are one pixel apart with no gap after the last: three lines of an 8-pixel font
            // need 3 × 9 − 1 = 26 rows of the box.
            EXPECT_LE(int(commanders.layOut(text.c_str()).size()) * (commanders.font->height + 1) - 1, commanderBox.h);
        }
        // 2 × 2 × 2 × 3 × 3 = 72 outcomes for each result, with losses of none, one and a
        // six-digit count.
        for (uint8_t own : {1, 2})
            for (uint8_t viewpoint : {1, 2})
                for (uint8_t contested : {0, 1})
                    for (int32_t lost1 : {0, 1, 123456})
                        for (int32_t lost2 : {0, 1, 123456}) {
                            options.ownSide = own;
                            BattleOutcome o;
                            o.result = result;
                            o.viewpointSide = viewpoint;
                            o.contested = contested;
                            o.killedSide1 = lost1;
                            o.killedSide2 = lost2;
                            // The double '\r' leaves one empty line between the result and the
                            // losses; pieces drops it before each line is checked.
                            const std::string shown = o.describeResult() + "\r\r" + o.describeLosses();
                            SCOPED_TRACE(shown);
                            for (const std::string& piece : pieces(shown)) EXPECT_EQ(text_setting::faults(report, piece), "");
                            EXPECT_LE(int(report.layOut(shown.c_str()).size()) * (report.font->height + 1) - 1, reportBox.h);
                        }
    }
}

TEST_F(EndBattleShots, TheBattleFilesAreTheEightBattlesAndOneIsChosenFromTheList) {
    // The requester opens centred on the pointer.
    ASSERT_TRUE(platform::loadInputScript("move 320 240\n"));
    platform::advanceVirtualTime(500000);
    int rowHeight = 0;
    {
        // The requester lives in its own block, so it is destroyed before chooseBattleScenario
        // opens one of its own.
        FileRequester requester(nullptr, Point(320, 240), BattleScenarioPattern, "Battles", false);
        std::vector<std::string> names(requester.names, requester.names + requester.count);
        EXPECT_EQ(names, (std::vector<std::string>{"ANTIETAM", "BULLRUN", "CHANCLOR", "CHICKAMA", "FRANKLIN", "FREDBURG",
                                                   "GETTYSBG", "SHILOH"}));
        rowHeight = requester.fontHeight();
    }
    // The requester is centred on y = 240, and its list starts 64 + 2 pixels below its top edge.
    const int listTop = 240 - FileRequester::Height / 2 + 64 + 2;
    char name[SelectFileNameSize];
    // The click lands in the middle of the seventh row, index 6, which the list above shows as
    // GETTYSBG; with rows 10 pixels high it is listTop + 65.
    const std::string pick = "wait 500\nclick 200 " + std::to_string(listTop + 6 * rowHeight + rowHeight / 2) +
                             "\nwait 300\nkey Enter\nwait 500\n";
    ASSERT_TRUE(platform::loadInputScript(pick));
    ASSERT_TRUE(chooseBattleScenario(name));
    // The chosen name comes back with a backslash and a lower-case extension, although the list
    // shows the upper-case file.
    EXPECT_STREQ(name, "gamedata\\GETTYSBG.btl");
    ASSERT_TRUE(platform::loadInputScript("wait 500\nkey Esc\nwait 500\n"));
    // Esc cancels the requester, and chooseBattleScenario then returns false.
    EXPECT_FALSE(chooseBattleScenario(name));
}

} // namespace
