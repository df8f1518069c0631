// The unit information panel drawn headless into the screen image and read back: plain sprites
// of known colours, block fonts, and texts whose lengths tell them apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campaign/army/formation_classes.h"
#include "campaign/army/side_list.h"
#include "data/art/game.h"
#include "data/texts/names.h"
#include "framework/media/sprite_library.h"
#include "shell/options/game_options.h"
#include "tests/campaign/army/army_fixture.h"
#include "tests/framework/toolkit_fixture.h"

using namespace army_test;
using toolkit_test::plainSprite;

namespace {

constexpr uint8_t Parchment = 44;  // the panel's background
constexpr uint8_t OrderInk = 160;  // the order sprites: 160 + the order type
constexpr uint8_t NoUnitInk = 170;
constexpr uint8_t RailInk = 171;
constexpr uint8_t WaterInk = 172;
constexpr uint8_t TextInk = 240;
constexpr uint8_t CaptionInk = 255;
constexpr uint8_t BarFill = 100;
constexpr int PanelX = 500, PanelY = 100;

std::string repeated(char c, int n) { return std::string(size_t(n), c); }

class UnitPanel : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        if (HasFatalFailure()) return;
        // Order words 1 to 10 glyphs long by type, the journeys 11 and 12; the rating words
        // of each table "i", "ii", ...
        std::map<int, std::string> texts = armyTexts();
        for (int t = 0; t <= 9; ++t) texts[texts::OrderWord + t] = repeated('o', t + 1);
        texts[texts::Journey] = repeated('r', 11);
        texts[texts::Journey + 1] = repeated('w', 12);
        for (int first : {texts::FatigueWord, texts::MoraleWord, texts::SupplyWord})
            for (int k = 0; k < 6; ++k) texts[first + k] = repeated('i', k + 1);
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(texts)));
        resetLanguageForTest();
        std::vector<kit::SpriteSource> game;
        for (int i = 0; i < gamesprite::LibrarySize; ++i) game.push_back(plainSprite(4, 4, uint8_t(i ? i : 1)));
        game[gamesprite::InfoPanel] = plainSprite(122, 312, Parchment);
        for (int t = 0; t < 9; ++t) game[size_t(gamesprite::Order + t)] = plainSprite(20, 20, uint8_t(OrderInk + t));
        game[gamesprite::OrderMenu + OrderWithdrawLong] = plainSprite(20, 20, NoUnitInk);
        game[gamesprite::ByRail] = plainSprite(20, 20, RailInk);
        game[gamesprite::ByWater] = plainSprite(20, 20, WaterInk);
        ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", game));
        options = std::make_unique<GameOptions>();
        options->gameSprites = new SpriteLibrary("art\\game");
        gameOptions = options.get();
        orderOfBattleServices = {};
        orderOfBattleServices.makeBattleUnit = makeTestUnit;
        for (uint8_t side = 1; side <= 2; ++side) {
            SideRoot* root = addSide(sides, side);
            army[side] = addChild(root);
            giveGeneral(sides, army[side], "Lee", side);
            brigade[side] = addChild(addChild(addChild(army[side])));
            regiment[side] = addRegiment(brigade[side], "1st", 600, 100);
            addRegiment(brigade[side], "2nd", 300, 0, regimentType(ArmCavalry, 0));
            addRegiment(brigade[side], "3rd", 50, 0, regimentType(ArmArtillery, 0));
            for (Formation* f : {army[side], brigade[side], static_cast<Formation*>(regiment[side])})
                f->destinationOrder.set(OrderAttack, TransportRoad, {});
        }
    }
    void TearDown() override {
        orderOfBattleServices = {};
        gameOptions = nullptr;
        ToolkitTest::TearDown();
    }

    void draw(Formation* f, bool battle = false) {
        Viewport(&screenImage(), Box(0, 0, 640, 480)).clear(0);
        Viewport panel(&screenImage(), Box(PanelX, PanelY, 122, 312));
        if (battle)
            f->drawBattleInfoPanel(panel);
        else
            f->drawInfoPanel(panel);
    }
    // Within a box of the panel: the columns (or rows) that hold the colour.
    static int linesWith(int x, int y, int w, int h, uint8_t colour, bool columns) {
        int n = 0;
        for (int a = 0; a < (columns ? w : h); ++a)
            for (int b = 0; b < (columns ? h : w); ++b)
                if (pixel(PanelX + x + (columns ? a : b), PanelY + y + (columns ? b : a)) == colour) {
                    ++n;
                    break;
                }
        return n;
    }
    static int columnsWith(int x, int y, int w, int h, uint8_t colour) { return linesWith(x, y, w, h, colour, true); }
    static int rowsWith(int x, int y, int w, int h, uint8_t colour) { return linesWith(x, y, w, h, colour, false); }
    // Inked columns of a block-font text: 6 a glyph, 2 for "i"; the gaps hold no ink.
    static int textWidth(int glyphs) { return glyphs * 6; }
    static int narrowWidth(int glyphs) { return glyphs * 2; }

    std::unique_ptr<GameOptions> options;
    SideList sides;
    Formation* army[3] = {};
    Formation* brigade[3] = {};
    Regiment* regiment[3] = {};
};

// --- what an own and an enemy formation show -------------------------------------------------

struct ShowCase {
    uint8_t side;
    uint8_t intelligence;
    bool bars, picture, words;
};

class PanelContents : public UnitPanel, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(PanelContents, ByIntelligenceOfEnemyFormations) {
    const ShowCase& k = GetParam();
    options->realism[RealismPace].set(k.intelligence);
    for (Formation* f : {army[k.side], brigade[k.side], static_cast<Formation*>(regiment[k.side])}) {
        SCOPED_TRACE(int(f->level));
        draw(f);
        EXPECT_EQ(pixel(PanelX + 1, PanelY + 1), Parchment);
        // Name, arm and level always; the commander line; the men of each arm.
        EXPECT_EQ(rowsWith(1, 0, 120, 56, TextInk), 16);
        EXPECT_GT(rowsWith(0, 56, 122, 32, TextInk), 0);
        for (int arm = 0; arm < 3; ++arm) EXPECT_GT(columnsWith(30, 96 + 25 * arm, 40, 8, TextInk), 0) << arm;
        EXPECT_EQ(columnsWith(2, 169, 118, 7, BarFill) > 0, k.bars);
        EXPECT_EQ(columnsWith(22, 184, 99, 7, CaptionInk) > 0, k.bars);
        EXPECT_EQ(columnsWith(22, 216, 99, 7, CaptionInk) > 0, k.bars);
        EXPECT_EQ(columnsWith(0, 229, 122, 55, OrderInk + 2), k.picture ? 20 : 0);
        // The order in words: "ooo" for type 2, centred.
        EXPECT_EQ(columnsWith(0, 284, 122, 28, TextInk), k.words ? textWidth(3) : 0);
        if (k.words) {
            // Three glyphs of 6 + 1, centred in the 122-pixel box.
            EXPECT_EQ(pixel(PanelX + (122 - 21) / 2, PanelY + 294), TextInk);
            EXPECT_NE(pixel(PanelX + (122 - 21) / 2 - 1, PanelY + 294), TextInk);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelContents,
    ::testing::Values(ShowCase{1, 0, true, true, true}, ShowCase{1, 2, true, true, true},
                      ShowCase{1, 3, true, true, true}, ShowCase{1, 4, true, true, true},
                      ShowCase{2, 0, true, true, true}, ShowCase{2, 2, false, false, true},
                      ShowCase{2, 3, false, false, false}, ShowCase{2, 4, false, false, false}));

TEST_F(UnitPanel, TheFiguresAreTheMenByArmAndThePanelIsMarkedForTheScreen) {
    graphicsSystem.screen->update();
    draw(brigade[1]);
    EXPECT_EQ(columnsWith(30, 96, 80, 8, TextInk), textWidth(3));   // 600
    EXPECT_EQ(columnsWith(30, 121, 80, 8, TextInk), textWidth(3));  // 300
    EXPECT_EQ(columnsWith(30, 146, 80, 8, TextInk), textWidth(2));  // 50
    EXPECT_GT(graphicsSystem.screen->dirtyCount(), 0);
    // An independent regiment is not the brigade's.
    regiment[1]->setIndependent(true);
    draw(brigade[1]);
    EXPECT_EQ(columnsWith(30, 96, 80, 8, TextInk), textWidth(1));   // 0
}

TEST_F(UnitPanel, AFormationWithoutCommanderSaysSo) {
    draw(brigade[1]);
    EXPECT_EQ(rowsWith(0, 56, 122, 32, TextInk), 8);
    draw(army[1]);
    EXPECT_EQ(rowsWith(0, 56, 122, 32, TextInk), 16);
}

// --- enemy figures at high intelligence --------------------------------------------------------

// A seed of the second generator whose next draw, modulo 16, is the wanted value.
uint32_t seedDrawing(uint32_t wanted) {
    for (uint32_t seed = 1;; ++seed) {
        Random r;
        r.seed(seed);
        if (r.next() % 16 == wanted) return seed;
    }
}

TEST_F(UnitPanel, EnemyFiguresMayBeOverstatedFromTheThirdLevelOn) {
    options->realism[RealismPace].set(4);
    regiment[2]->menPresent = 950;
    struct Draw {
        uint32_t r;
        int glyphs;
    };
    // 950 grows by r - 9 percent for r of 10 to 15: 959 at 10, 1007 at 15.
    for (Draw d : {Draw{15, 4}, Draw{10, 3}, Draw{9, 3}, Draw{0, 3}}) {
        options->random2.seed(seedDrawing(d.r));
        draw(regiment[2]);
        EXPECT_EQ(columnsWith(30, 96, 80, 8, TextInk), textWidth(d.glyphs)) << d.r;
    }
    // Own formations, and enemies below the third level, draw nothing from the generator.
    for (auto [f, level] : {std::pair<Formation*, int>{regiment[1], 4}, {regiment[2], 2}}) {
        options->realism[RealismPace].set(uint32_t(level));
        Random before = options->random2;
        draw(f);
        EXPECT_EQ(options->random2.next(), before.next());
    }
}

// --- the order shown ---------------------------------------------------------------------------

TEST_F(UnitPanel, JourneysShowTheirWayOfTravel) {
    regiment[1]->destinationOrder.transport = TransportRail;
    draw(regiment[1]);
    EXPECT_EQ(columnsWith(0, 229, 122, 55, RailInk), 20);
    EXPECT_EQ(columnsWith(0, 284, 122, 28, TextInk), textWidth(11));
    regiment[1]->destinationOrder.transport = TransportWater;
    draw(regiment[1]);
    EXPECT_EQ(columnsWith(0, 229, 122, 55, WaterInk), 20);
    EXPECT_EQ(columnsWith(0, 284, 122, 28, TextInk), textWidth(12));
}

TEST_F(UnitPanel, TheBattleFormShowsTheBattleUnitsOrder) {
    draw(brigade[1], true);
    EXPECT_EQ(columnsWith(0, 229, 122, 55, NoUnitInk), 20);
    EXPECT_EQ(columnsWith(0, 284, 122, 28, TextInk), textWidth(9));  // the word of type 8
    brigade[1]->createBattleUnit();
    brigade[1]->battleUnit->order.set(OrderAdvance, {});
    draw(brigade[1], true);
    EXPECT_EQ(columnsWith(0, 229, 122, 55, OrderInk + 1), 20);
    EXPECT_EQ(columnsWith(0, 284, 122, 28, TextInk), textWidth(2));
    // The campaign form keeps to the destination order.
    draw(brigade[1]);
    EXPECT_EQ(columnsWith(0, 229, 122, 55, OrderInk + 2), 20);
}

TEST_F(UnitPanel, TheFatigueBarShowsWhatIsLeftWithTheWordOfTheFatigue) {
    struct FatigueCase {
        uint8_t fatigue;
        int fill;     // columns of the bar filled: (255 - fatigue) x 98 / 255
        int glyphs;   // the word's length: texts 228 to 231
    };
    for (FatigueCase k : {FatigueCase{200, 21, 3}, FatigueCase{201, 20, 4}, FatigueCase{0, 98, 1}}) {
        for (Formation* r = brigade[1]->firstChild; r; r = r->nextSibling) static_cast<Regiment*>(r)->fatigue = k.fatigue;
        draw(brigade[1]);
        EXPECT_EQ(columnsWith(22, 200, 99, 7, CaptionInk), narrowWidth(k.glyphs)) << int(k.fatigue);
        // The fill runs in the bar's inner rows, right of the word.
        EXPECT_EQ(pixel(PanelX + 22 + k.fill - 1, PanelY + 203), BarFill) << int(k.fatigue);
        EXPECT_NE(pixel(PanelX + 22 + k.fill, PanelY + 203), BarFill) << int(k.fatigue);
    }
}

} // namespace
