#include "shell/program/shared_buttons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/core/idle_task.h"
#include "framework/files/config_file.h"
#include "framework/dialogs/list_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/core/tick_timer.h"
#include "tests/shell/panels_fixture.h"
#include "tests/support/file_size_limit.h"

using namespace panels_test;

namespace {

class SharedButtonsTest : public PanelsTest {
protected:
    template <class Button, class... Args>
    Button* add(Args&&... args) {
        Widget** c = screen_.allocateChildren(1);
        c[0] = new Button(&screen_, std::forward<Args>(args)...);
        screen_.drawNow();
        return static_cast<Button*>(c[0]);
    }
    // Clicks the point and answers the box that opens with the key.
    void clickAndAnswer(Point p, const char* answer) {
        script("click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 300\nkey " + answer + "\n");
        screen_.step();
    }
    static std::string fileText(const char* name) {
        std::ifstream in(name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    RecordingScreen screen_;
};

TEST_F(SharedButtonsTest, TheExitPictureIsCentredInItsButton) {
    add<ExitButton>(Point(100, 200));
    // 20 x 10 in 129 x 107: from (100 + 54, 200 + 48).
    EXPECT_EQ(pixel(154, 248), ExitInk);
    EXPECT_EQ(pixel(173, 257), ExitInk);
    EXPECT_NE(pixel(153, 248), ExitInk);
    EXPECT_NE(pixel(174, 257), ExitInk);
    EXPECT_NE(pixel(154, 258), ExitInk);
}

TEST_F(SharedButtonsTest, ExitSendsMinusTwoOnlyWhenTheFirstLabelIsChosen) {
    ExitButton* exit = add<ExitButton>(Point(100, 200));
    EXPECT_EQ(exit->centre(), Point(164, 253));
    clickAndAnswer(exit->centre(), "Esc");
    screen_.step();
    EXPECT_TRUE(screen_.results.empty());
    clickAndAnswer(exit->centre(), "Enter");
    screen_.step();
    EXPECT_EQ(screen_.results, std::vector<int32_t>{-2});
}

TEST_F(SharedButtonsTest, StartSendsZeroAndSaveSendsASaveRequest) {
    add<StartButton>(gamesprite::Start, Box(0, 0, 100, 100));
    clickAndAnswer(Point(50, 50), "Enter");
    screen_.step();
    EXPECT_EQ(screen_.results, std::vector<int32_t>{0});

    // Handed the click directly: a pass would go on to carry out the save.
    SaveButton* save = add<SaveButton>(gamesprite::SaveGame, Box(0, 0, 100, 100));
    InputEvent e;
    e.inside = 1;
    e.buttons = 1;
    save->handleEvent(&e, &screen_);
    EXPECT_STREQ(screen_.text, "Save Game");
    ASSERT_EQ(gameOptions->link->echo.count(), 1);
    EXPECT_EQ(static_cast<LinkMessage*>(gameOptions->link->echo.at(0))->type, SaveRequest);
}

TEST_F(SharedButtonsTest, QuitClosesThisScreenSetsTheQuitFlagAndLeavesTwoPlayer) {
    gameOptions->players = 2;
    add<QuitButton>(gamesprite::Quit, Box(0, 0, 100, 100));
    clickAndAnswer(Point(50, 50), "Esc");
    EXPECT_FALSE(screen_.closing());
    clickAndAnswer(Point(50, 50), "Enter");
    EXPECT_TRUE(screen_.closing());
    EXPECT_EQ(screen_.result, -1);
    EXPECT_TRUE(gameOptions->flags & OptionQuit);
    EXPECT_EQ(gameOptions->players, 1);
}

TEST_F(SharedButtonsTest, TheOptionsMenuTogglesAndWritesEachSwitchAtOnce) {
    OptionsButton* button = add<OptionsButton>(gamesprite::Options, Box(258, 372, 129, 107));
    Point at = button->centre();
    // Where the menu's rows lie: the same menu built here, measured, then taken down.
    int rowY[4];
    {
        const MenuItem items[] = {{"Music: On", 1}, {"Sound: On", 2}, {"-", 0}, {"OK", -1}, {nullptr, 0}};
        PopupMenu probe(nullptr, items, at);
        auto* list = static_cast<ListBox*>(static_cast<WidgetGroup*>(probe.children[0])->children[0]);
        int rowHeight = list->rowHeight;
        for (int r = 0; r < 4; ++r) rowY[r] = list->absolutePosition().y + 2 + r * rowHeight + rowHeight / 2;
    }
    auto clickRow = [&](int r) {
        return "wait 300\nclick " + std::to_string(at.x) + " " + std::to_string(rowY[r]) + "\n";
    };
    script("click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" + clickRow(0) + clickRow(0) +
           clickRow(1) + clickRow(3));
    screen_.step();
    EXPECT_EQ(gameOptions->music, 1);
    EXPECT_EQ(gameOptions->sound, 0);
    ConfigFile ini("qfn.ini");
    EXPECT_TRUE(ini.getBool("Music", false));
    EXPECT_FALSE(ini.getBool("Sound", true));

    char label[50];
    optionsMenuLabel(label, sizeof label, 300, gameOptions->sound);
    EXPECT_STREQ(label, "Sound: Off");
    // A label longer than its buffer is cut, never overrun.
    optionsMenuLabel(label, 6, 299, true);
    EXPECT_STREQ(label, "Music");
}

// The screen's middle, looked at every pass: how often something put up there (a box) came.
struct Middle : IdleTask {
    explicit Middle(uint8_t ground) : last(ground), ground(ground) {}
    bool run() override {
        const uint8_t now = graphicsSystem.screen->image->image->pixels[240 * 640 + 320];
        if (now != last && last == ground) ++shown;
        last = now;
        return stop;
    }
    uint8_t last, ground;
    int shown = 0;
    bool stop = false;
};

// On a full disk a switch holds for the game's run, and the player is told once: the second
// switch that cannot be written shows nothing more. Before, nothing was said.
TEST_F(SharedButtonsTest, ASwitchTheSettingsFileCannotTakeHoldsAndIsToldOnce) {
    OptionsButton* button = add<OptionsButton>(gamesprite::Options, Box(258, 372, 129, 107));
    const Point at = button->centre();
    int rowY[4];
    {
        const MenuItem items[] = {{"Music: On", 1}, {"Sound: On", 2}, {"-", 0}, {"OK", -1}, {nullptr, 0}};
        PopupMenu probe(nullptr, items, at);
        auto* list = static_cast<ListBox*>(static_cast<WidgetGroup*>(probe.children[0])->children[0]);
        for (int r = 0; r < 4; ++r) rowY[r] = list->absolutePosition().y + 2 + r * list->rowHeight + list->rowHeight / 2;
    }
    // Each switch, then Enter for a box (the menu takes no keys).
    auto clickRow = [&](int r) {
        return "wait 300\nclick " + std::to_string(at.x) + " " + std::to_string(rowY[r]) + "\nwait 300\nkey Enter\n";
    };
    auto* middle = new Middle(pixel(320, 240));
    idleTaskList.add(middle);
    {
        FileSizeLimit fullDisk(0);
        script("click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" + clickRow(0) + clickRow(1) +
               clickRow(3));
        screen_.step();
    }
    EXPECT_EQ(middle->shown, 1);
    middle->stop = true;
    idleTaskList.runAll();
    EXPECT_EQ(gameOptions->music, 0);
    EXPECT_EQ(gameOptions->sound, 0);
    EXPECT_FALSE(std::filesystem::exists("qfn.ini"));
}

TEST_F(SharedButtonsTest, WithTwoPlayersTheEncyclopediaIsGreyedSilentAndDeaf) {
    static int opened = 0;
    opened = 0;
    encyclopediaEntry = [] { ++opened; };
    gameOptions->players = 2;
    EncyclopediaButton* button = add<EncyclopediaButton>(gamesprite::Encyclopedia, Box(200, 100, 30, 30));
    // Two of every three pixels in colour 240, those with (row + column) mod 3 = 0 kept.
    for (int y = 100; y < 130; ++y)
        for (int x = 200; x < 230; ++x)
            ASSERT_EQ(pixel(x, y) == 240, (x + y) % 3 != 0) << x << "," << y;
    movePointer(210, 110);
    screen_.step();
    EXPECT_EQ(screen_.text, nullptr);
    click(210, 110);
    screen_.step();
    EXPECT_EQ(opened, 0);

    // One player again: the next redraw shows it plain and it opens.
    gameOptions->players = 1;
    button->markForRedraw();
    screen_.step();
    EXPECT_EQ(pixel(215, 115), gamesprite::Encyclopedia);  // the fixture's 4 x 4 at the centre
    screen_.dialogFlags &= uint8_t(~Dialog::FullRedraw);
    click(210, 110);
    screen_.step();
    EXPECT_EQ(opened, 1);
    EXPECT_STREQ(screen_.text, "Open the encyclopedia");
    encyclopediaEntry = nullptr;
}

TEST_F(SharedButtonsTest, EscapeFreezesTheGameTickWhileItAsks) {
    add<EscapeKey>();
    int32_t before = tickTimer->tick;
    script("key Esc\nwait 2000\nkey Esc\n");
    screen_.step();
    EXPECT_EQ(tickTimer->frozen, 0);
    // Two seconds under the question count for nothing (a pass or two may tick around it).
    EXPECT_LT(tickTimer->tick - before, 10);
    EXPECT_FALSE(screen_.closing());

    script("key Esc\nwait 300\nkey Enter\n");
    EXPECT_THROW(screen_.step(), AbandonGame);
    EXPECT_EQ(tickTimer->frozen, 0);
}

} // namespace
