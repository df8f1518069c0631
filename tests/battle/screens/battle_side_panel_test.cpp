// The side panel and the player's hand in the view, headless: which formations the pointer
// finds, the selection's panel, the order menu and the order messages it sends, a unit lost
// under an open menu (run under AddressSanitizer) and the organisation screen in the battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/files/battle_chunks.h"
#include "battle/game/battle_loop.h"
#include "battle/screens/battle_panels.h"
#include "battle/screens/battle_side_panel.h"
#include "battle/units/formation_unit.h"
#include "campaign/army/side_list.h"
#include "campaign/screens/organisation/org_screen.h"
#include "data/art/game.h"
#include "data/art/mice.h"
#include "data/texts/names.h"
#include "framework/core/idle_task.h"
#include "framework/display/screen.h"
#include "framework/files/byte_order.h"
#include "framework/toolkit/dialog.h"
#include "framework/files/language.h"
#include "platform/machine.h"
#include "shell/link/link.h"
#include "tools/kit/files/language_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tests/battle/units/display_fixture.h"
#include "tests/shell/link/machine_turns.h"

using namespace display_test;
using namespace battle_test;

namespace {

// Colours of the fixture's "art\game".
constexpr uint8_t MenuInk = 60;       // + order; the confirm button MenuInk + 9
constexpr uint8_t InfoPanelInk = 70;
constexpr uint8_t BackdropInk = 71;
constexpr uint8_t SpriteInk = 72;     // every other sprite
constexpr uint8_t OrganisationInk = 73, AutoResolveInk = 74;

std::vector<kit::SpriteSource> sidePanelGameSprites() {
    auto block = [](int w, int h, uint8_t c) { return viewtest::filled(w, h, [c](int, int) { return c; }); };
    std::vector<kit::SpriteSource> s(size_t(gamesprite::LibrarySize), block(2, 2, SpriteInk));
    for (int order = 0; order < 9; ++order) {
        const Box r = orderMenuSlots[order].rect;
        s[size_t(gamesprite::OrderMenu + order)] = block(r.w, r.h, uint8_t(MenuInk + order));
    }
    s[gamesprite::ConfirmOrders] = block(113, 105, MenuInk + 9);
    s[gamesprite::InfoPanel] = block(122, 312, InfoPanelInk);
    s[gamesprite::UnionBackdrop] = s[gamesprite::ConfederateBackdrop] = block(4, 4, BackdropInk);
    s[gamesprite::Organisation] = block(122, 53, OrganisationInk);
    s[gamesprite::AutoResolve] = block(122, 53, AutoResolveInk);
    return s;
}

// A screen that keeps the hint of the pass.
class HintDialog : public Dialog {
public:
    void setStatusText(const char* text) override {
        Dialog::setStatusText(text);
        hint = text ? text : "";
    }
    std::string hint;
};

// Runs a step once while the organisation screen is open.
class DuringOrgScreen : public IdleTask {
public:
    explicit DuringOrgScreen(std::function<void(OrgScreen&)> step) : step_(std::move(step)) {}
    bool run() override {
        if (stop) return true;
        if (currentOrgScreen && step_) {
            auto step = std::move(step_);
            step_ = nullptr;
            step(*currentOrgScreen);
        }
        return false;
    }
    bool stop = false;

private:
    std::function<void(OrgScreen&)> step_;
};

class SidePanelTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        platform::resetHeadless();
        display = std::make_unique<Screen>();
        std::filesystem::create_directories("dbdata");
        std::map<int, std::string> strings;
        for (int k = 0; k < texts::OrderTypeHintCount; ++k) strings[texts::OrderTypeHint + k] = "Order " + std::to_string(k);
        strings[texts::OrderTypeHint + 8] = std::string(250, 'R');
        strings[texts::ChosenMark] = " (chosen)";
        strings[texts::OrganisationHint] = "Organisation";
        strings[texts::AutoResolveHint] = "Resolve";
        strings[texts::Cancel] = "Cancel";
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(strings)));
        std::filesystem::create_directories("art/screens");
        kit::LbmPicture picture;
        picture.width = 640;
        picture.height = 480;
        picture.pixels.assign(640 * 480, 26);
        picture.palette.assign(768, 0);
        ASSERT_TRUE(writeHostFile("art/screens/cal_scrn.lbm", kit::writeLbm(picture)));
        resetLanguageForTest();
        ASSERT_TRUE(kit::saveSpriteLibrary("art/game.SPR", sidePanelGameSprites()));
        options.gameSprites = new SpriteLibrary("art\\game");
        options.ownSide = 1;
        buildBrigadeDuel(sides());
        own = pathOf(sides(), 1, {1, 1, 1, 1});
        enemy = pathOf(sides(), 2, {1, 1, 1, 1});
        ASSERT_TRUE(own && enemy && own->battleUnit && enemy->battleUnit);
        panel = std::make_unique<BattleSidePanel>(*battle);
        battle->sidePanelView = std::make_unique<Viewport>(display->image->image, BattleSidePanelBox);
        battle->sidePanelView->h = 312;
        dialog.defaultCursor = dialog.passCursor = mousepointer::Gold;
        // The view on our brigade, close enough to tell ground from sky.
        look(2, 0, unitOf(own)->position.x >> 6, unitOf(own)->position.y >> 6);
    }
    void TearDown() override {
        if (script) script->stop = true;
        idleTaskList.runAll();
        panel.reset();
        DisplayTest::TearDown();
        display.reset();
        platform::resetHeadless();
        resetLanguageForTest();
    }

    InputEvent event(int x, int y, int buttons) {
        InputEvent e;
        e.inside = 1;
        e.buttons = int16_t(buttons);
        e.x = int16_t(x);
        e.y = int16_t(y);
        return e;
    }
    // Over the view, in view pixels: the frame's pick list is what the test put there.
    void inView(int x, int y, int buttons = 0) {
        InputEvent e = event(x, y, buttons);
        handleViewEvent(*battle, &e, &dialog);
    }
    void onPanel(int x, int y, int buttons = 0) {
        InputEvent e = event(x - panel->x, y - panel->y, buttons);
        panel->handleEvent(&e, &dialog);
    }
    // A pass's drawing of the panel.
    void redraw() {
        panel->markForRedraw();
        panel->refresh();
    }
    uint8_t at(int x, int y) const { return display->image->image->row(y)[x]; }

    void pick(std::vector<PickRecord> records) { battle->pickList = std::move(records); }
    // Our brigade alone under the pointer at (100, 100).
    void pickOwn() { pick({{own, 100, 100}}); }

    std::vector<LinkMessage> sent() {
        std::vector<LinkMessage> out;
        for (int32_t i = 0; i < options.link->echo.count(); ++i)
            out.push_back(*static_cast<LinkMessage*>(options.link->echo.at(i)));
        return out;
    }
    // The view's middle, on the ground.
    void overGround(int buttons) { inView(BattleViewWidth / 2, BattleViewHeight / 2, buttons); }

    void during(std::function<void(OrgScreen&)> step) {
        script = new DuringOrgScreen(std::move(step));
        idleTaskList.add(script);
    }

    std::unique_ptr<Screen> display;
    std::unique_ptr<BattleSidePanel> panel;
    HintDialog dialog;
    Formation* own = nullptr;
    Formation* enemy = nullptr;
    DuringOrgScreen* script = nullptr;
};

TEST_F(SidePanelTest, CandidatesAreTheNearestGroupOfOurOwnHighestFirst) {
    Formation* division = own->parent;
    const std::vector<Regiment*> regiments = regimentsOf(own);
    Formation* r1 = regiments[0];
    Formation* r2 = regiments[1];
    // The pointer at (0, 0); distances are max + min / 2.
    const struct {
        const char* what;
        std::vector<PickRecord> records;
        std::vector<Formation*> expected;
    } cases[] = {
        {"15 pixels apart: one group", {{r1, 0, 0}, {own, 15, 0}}, {own, r1}},
        {"16 pixels apart: another group, farther", {{r1, 0, 0}, {own, 16, 0}}, {r1}},
        {"31 from the pointer counts, 32 does not", {{r1, 32, 0}, {r2, 21, 20}}, {r2}},
        {"octagonal: 24 + 12 / 2 is 30", {{r1, 24, 12}}, {r1}},
        {"the higher level first in a group", {{r1, 2, 0}, {own, 4, 0}, {division, 9, 0}}, {division, own, r1}},
        {"equal levels in the order drawn", {{r2, 5, 0}, {r1, 1, 0}}, {r2, r1}},
        {"a nearer group replaces the first", {{own, 25, 0}, {r1, 3, 0}, {r2, 4, 4}}, {r1, r2}},
        {"a farther group is skipped", {{r1, 3, 0}, {own, 25, 0}}, {r1}},
        {"enemies are never offered", {{enemy, 0, 0}, {r1, 20, 0}}, {r1}},
        {"nothing near", {{r1, 40, 0}, {enemy, 1, 1}}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(findCandidates(k.records, 0, 0, 1), k.expected);
    }
}

TEST_F(SidePanelTest, TheCrowdMenuOffersTenBoundedLinesAndTheChoiceBecomesTheSelection) {
    // Eleven regiments, one with a name far longer than any line.
    std::vector<Formation*> crowd;
    const std::string longName(300, 'N');
    for (int i = 0; i < 11; ++i) {
        crowd.push_back(army_test::addRegiment(own, i == 0 ? longName.c_str() : "Rgt", 450));
        crowd.back()->createBattleUnit();
    }
    const std::vector<std::string> lines = candidateLines(crowd);
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), size_t(CandidateLineSize - 1));
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), " (450)");

    battle->candidates = crowd;
    battle->selection = crowd[0];
    std::vector<std::string> shown;
    for (int32_t choice : {3, -1, 0, 11}) {
        SCOPED_TRACE(choice);
        chooseCandidate(*battle, &dialog, [&](Dialog*, const char* const* texts) {
            shown.clear();
            for (; *texts; ++texts) shown.emplace_back(*texts);
            return choice;
        });
        EXPECT_EQ(shown, lines);
        // A choice names a line; anything else keeps the selection.
        EXPECT_EQ(battle->selection, crowd[2]);
    }
    // One candidate: no menu.
    battle->candidates = {own};
    chooseCandidate(*battle, &dialog, [](Dialog*, const char* const*) -> int32_t { ADD_FAILURE(); return 1; });
}

// Every formation of the historical battles, as the crowd menu offers it: its line shows its
// strength whole after its name (the menu is as wide as its widest line, so the line's length
// is the only cut), the long name when it fits, else the short one, else the short one cut
// after a word.
TEST_F(BattleTest, EveryHistoricalFormationsCrowdLineShowsItsNameAndItsStrengthWhole) {
    std::vector<std::filesystem::path> files;
    std::error_code missing;
    for (const auto& e : std::filesystem::directory_iterator(MRK_DATA_DIR "/gamedata", missing))
        if (e.path().extension() == ".BTL") files.push_back(e.path());
    if (files.empty()) GTEST_SKIP() << "the data tree has no battles yet";
    LinkTestEnvironment env;  // a directory with the game's texts, which the reader needs
    int shortened = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        currentBattle = nullptr;
        battle = std::make_unique<BattleGame>(nullptr);
        currentBattle = battle.get();
        readBattleScenario(file.c_str(), *battle);
        for (Formation* f : army_test::everyFormation(sides())) {
            if (!unitOf(f)) continue;
            const std::string line = candidateLines({f})[0];
            const std::string men = " (" + std::to_string(f->attachedMen()) + ")";
            const std::string longName = f->name(true), shortName = f->name(false);
            SCOPED_TRACE(longName);
            ASSERT_LE(line.size(), size_t(CandidateLineSize - 1));
            ASSERT_GT(line.size(), men.size());
            ASSERT_EQ(line.substr(line.size() - men.size()), men);
            const std::string name = line.substr(0, line.size() - men.size());
            if (name == longName) continue;
            ++shortened;
            EXPECT_GT(longName.size() + men.size(), size_t(CandidateLineSize - 1));
            if (name == shortName) continue;
            ASSERT_GT(name.size(), 3u);
            EXPECT_EQ(name.substr(name.size() - 3), "...");
            EXPECT_EQ(shortName.rfind(name.substr(0, name.size() - 3), 0), 0u);
        }
    }
    // Batteries and regiments whose names fill most of a line are among them.
    EXPECT_GT(shortened, 0);
}

TEST_F(SidePanelTest, ThePanelIsItsBackdropAndTwoButtonsWithTheirHints) {
    redraw();
    EXPECT_EQ(at(518 + 60, 150), BackdropInk);
    EXPECT_EQ(at(518 + 60, 318 + 26), OrganisationInk);
    EXPECT_EQ(at(518 + 60, 371 + 26), AutoResolveInk);
    onPanel(518 + 60, 318 + 26);
    EXPECT_EQ(dialog.hint, "Organisation");
    onPanel(518 + 60, 371 + 26);
    EXPECT_EQ(dialog.hint, "Resolve");
    // The menu's buttons name their order; the confirm button's hint is its own.
    pickOwn();
    inView(100, 100, 1);
    onPanel(518 + 61 + 5, 157 + 5);
    EXPECT_EQ(dialog.hint, "Order 5");
    onPanel(518 + 10, 330);
    EXPECT_EQ(dialog.hint, "Cancel");
}

TEST_F(SidePanelTest, HoverShowsOurBrigadesPanelAndAnEnemyShowsNothing) {
    pick({{enemy, 100, 100}});
    inView(101, 100);
    EXPECT_EQ(battle->selection, nullptr);

    pickOwn();
    inView(103, 101);
    EXPECT_EQ(battle->selection, own);
    EXPECT_EQ(panel->shownPanel, own);
    EXPECT_EQ(at(518 + 60, 150), InfoPanelInk);
    // Off the troops: the backdrop, the selection kept for a click.
    inView(300, 250);
    EXPECT_EQ(at(518 + 60, 150), BackdropInk);
    EXPECT_EQ(battle->selection, own);
    // Back over it: its panel again.
    inView(100, 100);
    EXPECT_EQ(at(518 + 60, 150), InfoPanelInk);
}

TEST_F(SidePanelTest, ALeftClickOpensTheMenuWithThePresentOrderMarked) {
    unitOf(own)->order.type = OrderEntrench;
    pickOwn();
    inView(100, 100, 1);
    ASSERT_EQ(battle->orderMenuOpen, 1);
    EXPECT_EQ(battle->chosenOrder, 5);
    EXPECT_EQ(dialog.defaultCursor, mousepointer::Target);
    ASSERT_EQ(panel->childCount(), 10);
    EXPECT_NE(dynamic_cast<OrderConfirmButton*>(panel->children[9]), nullptr);

    redraw();
    // Each button's picture at its place; the present and chosen order outlined twice.
    for (int order = 0; order < 9; ++order) {
        SCOPED_TRACE(order);
        const Box r = orderMenuSlots[order].rect;
        const int x = 518 + r.x, y = r.y;
        EXPECT_EQ(at(x, y), MenuInk + order);
        EXPECT_EQ(at(x + 1, y + 1), order == 5 ? 95 : MenuInk + order);
        EXPECT_EQ(at(x + 3, y + 3), order == 5 ? 23 : MenuInk + order);
    }
    EXPECT_EQ(at(518 + 10, 330), MenuInk + 9);

    // Choosing another order moves the outer mark only; its hint says it is chosen.
    const Box march = orderMenuSlots[0].rect;
    onPanel(518 + march.x + 5, march.y + 5, 1);
    EXPECT_EQ(battle->chosenOrder, 0);
    redraw();
    EXPECT_EQ(at(518 + march.x + 1, march.y + 1), 95);
    EXPECT_EQ(at(518 + march.x + 3, march.y + 3), MenuInk);
    EXPECT_EQ(at(518 + 61 + 3, 157 + 3), 23);
    EXPECT_EQ(orderHint(0, true), "Order 0 (chosen)");
    EXPECT_EQ(orderHint(4, false), "Order 4");
    EXPECT_EQ(orderHint(8, true).size(), size_t(OrderHintSize - 1));

    // Other troops under the pointer while the menu is open: the selection stays.
    Formation* other = regimentsOf(own)[0];
    pick({{other, 200, 200}});
    inView(200, 200);
    EXPECT_EQ(battle->selection, own);

    // A right click closes the menu: the base layer and the cursor come back.
    inView(200, 200, 2);
    EXPECT_EQ(battle->orderMenuOpen, 0);
    EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);
    ASSERT_EQ(panel->childCount(), 2);
    EXPECT_NE(dynamic_cast<OrganisationButton*>(panel->children[0]), nullptr);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SidePanelTest, AGroundClickSendsTheOrderThereAsOneMessage) {
    later(123456);
    pickOwn();
    inView(100, 100, 1);
    onPanel(518 + 10, 5, 1);  // march
    overGround(0);
    ASSERT_EQ(battle->groundPointValid, 1);
    EXPECT_EQ(dialog.passCursor, mousepointer::OrderMenuGround);
    const GroundPoint g = battle->groundPoint;
    overGround(1);

    EXPECT_EQ(battle->orderMenuOpen, 0);
    const std::vector<LinkMessage> out = sent();
    ASSERT_EQ(out.size(), 1u);
    const LinkMessage& m = out[0];
    EXPECT_EQ(m.type, 20);
    ASSERT_EQ(m.length, 19);
    EXPECT_EQ(bytes::le32(m.payload), encodeUnitRef(sides(), own));
    EXPECT_EQ(int8_t(m.payload[4]), 0);
    EXPECT_EQ(int32_t(bytes::le32(m.payload + 5)), g.x * 64);
    EXPECT_EQ(int32_t(bytes::le32(m.payload + 9)), g.z * 64);
    EXPECT_EQ(bytes::le16(m.payload + 13), battle->clock.day);
    EXPECT_EQ(bytes::le32(m.payload + 15), battle->clock.timeOfDay);
    // Nothing acted on the unit itself: the loop applies the message.
    EXPECT_TRUE(unitOf(own)->queue.empty());
}

TEST_F(SidePanelTest, TheConfirmButtonSendsOnlyANewTypeAtTheOldTarget) {
    FormationUnit& unit = *unitOf(own);
    unit.order.type = OrderHold;
    unit.order.point = {-41000, 2000};
    const Box confirm = orderConfirmSlot.rect;

    pickOwn();
    inView(100, 100, 1);
    onPanel(518 + confirm.x + 5, confirm.y + 5, 1);
    EXPECT_EQ(battle->orderMenuOpen, 0);
    EXPECT_TRUE(sent().empty());

    inView(100, 100, 1);
    onPanel(518 + 64, 52 + 5, 1);  // attack
    onPanel(518 + confirm.x + 5, confirm.y + 5, 1);
    EXPECT_EQ(battle->orderMenuOpen, 0);
    const std::vector<LinkMessage> out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload[4], 2);
    EXPECT_EQ(int32_t(bytes::le32(out[0].payload + 5)), -41000);
    EXPECT_EQ(int32_t(bytes::le32(out[0].payload + 9)), 2000);
    // The menu's buttons are gone once the panel's event has returned.
    EXPECT_EQ(panel->childCount(), 2);
}

TEST_F(SidePanelTest, AUnitDeletedUnderTheOpenMenuDropsTheSelectionAndTheMenu) {
    Formation* regiment = regimentsOf(own)[1];
    pick({{regiment, 100, 100}});
    inView(100, 100, 1);
    ASSERT_EQ(battle->orderMenuOpen, 1);
    onPanel(600, 5);
    redraw();
    // The unit update deletes the destroyed unit; the frame's pick list no longer has it.
    unitOf(regiment)->flags |= UnitDestroyed;
    LinkReceiver receiver("Battle");
    BattleLoop loop(*battle, receiver);
    for (int i = 0; i < 4 && regiment->battleUnit; ++i) loop.updateUnits(false, gameTickNow());
    ASSERT_EQ(regiment->battleUnit, nullptr);
    battle->pickList.clear();
    // The next pass draws before any event: nothing may read the missing unit.
    redraw();
    EXPECT_EQ(battle->selection, nullptr);
    EXPECT_EQ(battle->orderMenuOpen, 0);
    EXPECT_EQ(dialog.defaultCursor, mousepointer::Gold);
    EXPECT_EQ(panel->childCount(), 2);
    // A click on the ground orders nothing.
    overGround(1);
    EXPECT_TRUE(sent().empty());

    // The same found by the view's event, and by the confirm button's click.
    pickOwn();
    inView(100, 100, 1);
    own->battleUnit.reset();
    overGround(1);
    EXPECT_EQ(battle->orderMenuOpen, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SidePanelTest, TheOrganisationScreenFromThePanelCentresOnTheFormationItAnswers) {
    Formation* other = pathOf(sides(), 1, {1, 1, 1});  // the division
    camera().setZoomAt(4, 0, 0);
    BattleClockWidget* clock = reinterpret_cast<BattleClockWidget*>(0x1);
    battle->clockWidget = clock;
    bool clockHidden = false;
    Formation* openedOn = reinterpret_cast<Formation*>(0x1);
    during([&](OrgScreen& screen) {
        clockHidden = battle->clockWidget == nullptr;
        openedOn = screen.current;
        screen.setCurrent(other);
        screen.close(0);
    });
    pickOwn();
    inView(100, 100);  // selected, then the panel's button drops it
    onPanel(518 + 10, 320, 1);
    EXPECT_TRUE(clockHidden);
    EXPECT_EQ(openedOn, sides().find(1));
    EXPECT_EQ(battle->clockWidget, clock);
    EXPECT_EQ(battle->selection, other);
    EXPECT_EQ(panel->shownPanel, other);
    // The screen's full redraw keeps the answer's panel.
    redraw();
    EXPECT_EQ(at(518 + 60, 150), InfoPanelInk);
    EXPECT_EQ(camera().zoom, 2);  // a division is shown from step 2 at the nearest
    EXPECT_EQ(camera().focusX, unitOf(other)->position.x >> 6);
    EXPECT_EQ(camera().focusZ, unitOf(other)->position.y >> 6);
    EXPECT_NE(dialog.dialogFlags & Dialog::FullRedraw, 0);
    EXPECT_EQ(battle->orderMenuOpen, 0);
}

TEST_F(SidePanelTest, ARightClickOpensTheOrganisationScreenAndItsOrderRequestTheMenu) {
    Formation* regiment = regimentsOf(own)[0];
    camera().setZoomAt(4, 0, 0);
    const int32_t focusX = camera().focusX;
    Formation* openedOn = nullptr;
    during([&](OrgScreen& screen) {
        openedOn = screen.current;
        screen.setCurrent(regiment);  // a regiment answers its brigade
        screen.close(1);
    });
    pickOwn();
    inView(100, 100, 2);
    EXPECT_EQ(openedOn, own);
    // The same formation: the view stays; the order request opens its menu.
    EXPECT_EQ(battle->selection, own);
    EXPECT_EQ(camera().zoom, 4);
    EXPECT_EQ(camera().focusX, focusX);
    EXPECT_EQ(battle->orderMenuOpen, 1);
    EXPECT_EQ(battle->chosenOrder, unitOf(own)->order.type);
    closeOrderMenu(*battle, &dialog);

    // A formation without a battle unit is ignored, and so is its order request.
    Formation* away = pathOf(sides(), 1, {1, 1, 1});
    away->battleUnit.reset();
    during([&](OrgScreen& screen) {
        screen.setCurrent(away);
        screen.close(1);
    });
    inView(100, 100, 2);
    EXPECT_EQ(battle->selection, own);
    EXPECT_EQ(camera().focusX, focusX);
    EXPECT_EQ(battle->orderMenuOpen, 0);
}

} // namespace
