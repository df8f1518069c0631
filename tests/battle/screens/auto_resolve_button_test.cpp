// The side panel's auto-resolve button on a started graphics system: the question box, and the
// screen result it sends only when the player agrees.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/game/battle_game.h"
#include "battle/screens/battle_side_panel.h"
#include "tests/shell/panels_fixture.h"

namespace {

class AutoResolveButtonTest : public panels_test::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        if (HasFatalFailure()) return;
        std::map<int, std::string> strings = panels_test::panelTexts();
        // The question box's text and its two buttons, Yes first, are added to the panel texts and
        // written as the language file, which resetLanguageForTest makes the next lookup read.
        strings[texts::AutoResolveQuestion] = "Resolve the rest?";
        strings[texts::AutoResolveButtons] = "Yes|No";
        ASSERT_TRUE(writeHostFile("dbdata/language.ENG", buildLanguageFile(strings)));
        resetLanguageForTest();
    }
    // Scripts a click at p, a wait of 300 and the answer key, then steps the screen once to run
    // the script.
    void clickAndAnswer(Point p, const char* answer) {
        script("click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 300\nkey " + answer + "\n");
        screen_.step();
    }
    panels_test::RecordingScreen screen_;
};

TEST_F(AutoResolveButtonTest, AsksFirstAndSendsTwoOnlyOnTheFirstButton) {
    BattleGame battle(nullptr);
    Widget** c = screen_.allocateChildren(1);
    auto* button = new AutoResolveButton(&screen_, battle);
    c[0] = button;
    screen_.drawNow();
    // Esc answers the question without choosing Yes, so no result may be sent.
    clickAndAnswer(button->centre(), "Esc");
    screen_.step();
    EXPECT_TRUE(screen_.results.empty());
    // Enter takes the first button, Yes, and the only result sent is 2.
    clickAndAnswer(button->centre(), "Enter");
    screen_.step();
    EXPECT_EQ(screen_.results, std::vector<int32_t>{2});
}

} // namespace
