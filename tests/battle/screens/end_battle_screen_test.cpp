// The end of a fought battle: its three layouts, the report's font, and the screen that shows
// the outcome until a key or a click.
#include "battle/screens/end_battle_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "campaign/rules/battle_outcome.h"
#include "data/art/mice.h"
#include "framework/core/tick_timer.h"
#include "framework/graphics/font.h"
#include "tests/battle/battle_builders.h"
#include "tests/shell/panels_fixture.h"

namespace {

using namespace battle_test;

TEST(EndBattleLayouts, EachResultHasItsPictureAndBoxes) {
    struct Case {
        uint8_t result;
        const char* picture;
        Box commanders, report;
    } cases[] = {
        {1, "art\\screens\\victoryu.lbm", Box(286, 4, 350, 108), Box(0, 350, 640, 130)},
        {2, "art\\screens\\victoryc.lbm", Box(252, 4, 384, 108), Box(4, 406, 632, 72)},
        {0, "art\\screens\\victoryn.lbm", Box(4, 4, 632, 108), Box(4, 403, 632, 74)},
        {3, "art\\screens\\victoryn.lbm", Box(4, 4, 632, 108), Box(4, 403, 632, 74)},  // no such result: a draw
    };
    for (const Case& c : cases) {
        const EndBattleLayout& l = endBattleLayout(c.result);
        EXPECT_STREQ(l.picture, c.picture) << int(c.result);
        EXPECT_EQ(l.commanders, c.commanders) << int(c.result);
        EXPECT_EQ(l.report, c.report) << int(c.result);
    }
}

TEST(EndBattleLayouts, TheReportFallsBackToFontZeroWithFewerThanSevenFonts) {
    const int cases[][2] = {{0, 0}, {1, 0}, {6, 0}, {7, 6}, {9, 6}};
    for (const auto& c : cases) EXPECT_EQ(endBattleReportFont(c[0]), c[1]) << c[0] << " fonts";
}

// The three pictures in plain colours of their own.
constexpr uint8_t UnionInk = 121, ConfederateInk = 131, DrawInk = 141;

kit::LbmPicture plainEndPicture(uint8_t ink) {
    kit::LbmPicture p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(size_t(640) * 480, ink);
    p.palette.resize(768);
    for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i / 3);
    return p;
}

class EndBattleScreenTest : public panels_test::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories("art/screens");
        for (auto [file, ink] : {std::pair{"victoryu", UnionInk}, {"victoryc", ConfederateInk}, {"victoryn", DrawInk}})
            ASSERT_TRUE(writeHostFile(std::string("art/screens/") + file + ".lbm",
                                      kit::writeLbm(plainEndPicture(ink))));
        useTexts("");
        north = addCommand(sides, 1, {0, 0});
        south = addCommand(sides, 2, {0, 0});
        outcome.topSide1 = north.army;
        outcome.topSide2 = south.army;
        outcome.viewpointSide = 1;
        outcome.contested = 1;
        outcome.killedSide1 = 120;
        outcome.absentSide2 = 300;
    }

    // The report's texts, each followed by the filler given (to make them as long as wanted).
    void useTexts(const std::string& filler) {
        std::map<int, std::string> strings = panels_test::panelTexts();
        strings[texts::ConfederateForces] = "C %s";
        strings[texts::UnionForces] = "U %s";
        strings[texts::Versus] = "vs";
        for (int n = texts::CsaViewUnevenLost; n <= texts::OwnLostNone; ++n)
            if (!strings.count(n)) strings[n] = "R" + filler;
        for (int n : {texts::YankeeLosses, texts::RebelLosses, texts::OwnLosses}) strings[n] = "L %ld" + filler;
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(strings)));
        resetLanguageForTest();
    }

    static bool anyIn(Box b, uint8_t colour) {
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                if (pixel(x, y) == colour) return true;
        return false;
    }
    static bool inside(Box b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; }
    // The rows of the box that carry the colour.
    static int rowsWith(Box b, uint8_t colour) {
        int rows = 0;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                if (pixel(x, y) == colour) {
                    ++rows;
                    break;
                }
        return rows;
    }

    SideList sides;
    Command north, south;
    BattleOutcome outcome;
};

TEST_F(EndBattleScreenTest, EachResultShowsItsPictureWithTheCommandersAndTheReportInTheirBoxes) {
    for (auto [result, ink] : {std::pair{uint8_t(1), UnionInk}, {uint8_t(2), ConfederateInk}, {uint8_t(0), DrawInk}}) {
        SCOPED_TRACE(int(result));
        outcome.result = result;
        const uint32_t before = uint32_t(tickTimer->tick);
        script("wait 2000\nkey Space\nwait 500\n");
        showEndBattleScreen(outcome);
        EXPECT_GE(uint32_t(tickTimer->tick) - before, uint32_t(TicksPerSecond / 2));
        const EndBattleLayout& l = endBattleLayout(result);
        // Dark letters shadowed in white over the commanders; white ones over the report.
        EXPECT_TRUE(anyIn(l.commanders, 240));
        EXPECT_TRUE(anyIn(l.commanders, 255));
        EXPECT_TRUE(anyIn(l.report, 255));
        EXPECT_TRUE(anyIn(l.report, 240));
        // Three lines of commanders; the report's result and losses around an empty line.
        EXPECT_EQ(rowsWith(l.commanders, 240), 3 * toolkit_test::GlyphHeight);
        EXPECT_EQ(rowsWith(l.report, 255), 3 * toolkit_test::GlyphHeight);
        int stray = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (!inside(l.commanders, x, y) && !inside(l.report, x, y)) stray += pixel(x, y) != ink;
        EXPECT_EQ(stray, 0);
        EXPECT_EQ(graphicsSystem.mouse->cursorNumber, mousepointer::Busy);
    }
}

// The screen closes on one key and leaves nothing of it behind: the second half of an extended
// key too. A click closes it as well.
TEST_F(EndBattleScreenTest, OneKeyOrClickClosesItAndAnExtendedKeyIsTakenWhole) {
    for (const char* input : {"key F1", "key Up", "key Enter", "click 320 240"}) {
        SCOPED_TRACE(input);
        script(std::string("wait 2000\n") + input + "\nwait 500\n");
        showEndBattleScreen(outcome);
        EXPECT_FALSE(platform::keyAvailable());
        EXPECT_TRUE(graphicsSystem.mouse->queue.isEmpty());
    }
}

TEST_F(EndBattleScreenTest, WithoutASeventhFontTheReportIsInFontZero) {
    // Font 0 three rows high, and a set of the first six fonts only.
    kit::FontSource small = toolkit_test::blockFont();
    small.height = 3;
    for (kit::FontGlyph& g : small.glyphs) g.pixels.resize(size_t(g.width * 3));
    ASSERT_TRUE(kit::saveFont("art/f_tosk_5.FNT", small));
    FontSet* full = fontSet;
    fontSet = new FontSet(standardFontNames, 6);
    outcome.result = 1;
    drawEndBattleScreen(outcome);
    const int rows = rowsWith(endBattleLayout(1).report, 255);
    delete fontSet;
    fontSet = full;
    EXPECT_EQ(rows, 3 * 3);
    drawEndBattleScreen(outcome);
    EXPECT_EQ(rowsWith(endBattleLayout(1).report, 255), 3 * toolkit_test::GlyphHeight);
}

// Texts and names far longer than the screen's buffers are cut, not written past them.
TEST_F(EndBattleScreenTest, OverLongNamesAndTextsAreCutToTheBuffers) {
    std::string words;
    while (words.size() < 3000) words += " word";
    useTexts(words);
    north.army->commander->name = std::string(3000, 'N');
    south.army->commander->name = std::string(3000, 'S');
    for (uint8_t result : {0, 1, 2}) {
        SCOPED_TRACE(int(result));
        outcome.result = result;
        script("wait 2000\nkey Space\nwait 500\n");
        showEndBattleScreen(outcome);
        EXPECT_TRUE(anyIn(endBattleLayout(result).commanders, 240));
        EXPECT_TRUE(anyIn(endBattleLayout(result).report, 255));
    }
}

} // namespace
