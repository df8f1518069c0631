#include "shell/program/status_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/shared_buttons.h"
#include "tests/shell/panels_fixture.h"

using namespace panels_test;

namespace {

// Records every drawing of the line ("-" for an empty line); its empty line shows a figure of
// its own when `figure` is set.
class RecordingHolder : public StatusHolder {
public:
    void show(const char* t) override {
        shown.push_back(t ? t : "-");
        if (!t) figureShown = figure;
    }
    bool emptyLineMoved() const override { return figure != figureShown; }
    std::vector<std::string> shown;
    int figure = 0, figureShown = 0;
};

using Shown = std::vector<std::string>;

// Every pass that no widget marks blanks the line: an empty line already shown is not drawn
// again, unless what an empty line shows has moved or something drew over it.
TEST(StatusHolder, ATextAndAnEmptyLineAreEachDrawnOnceUntilTheyChange) {
    RecordingHolder h;
    h.setText(nullptr);
    h.setText("A");
    h.setText("A");
    h.setText(nullptr);
    h.setText(nullptr);
    EXPECT_EQ(h.shown, (Shown{"-", "A", "-"}));
    EXPECT_EQ(h.text, nullptr);
    h.figure = 1;
    h.setText(nullptr);
    h.setText(nullptr);
    EXPECT_EQ(h.shown, (Shown{"-", "A", "-", "-"}));
    h.pinMessage("M");
    h.setText("B");
    h.setText(nullptr);
    EXPECT_EQ(h.shown, (Shown{"-", "A", "-", "-", "M", "B", "-"}));
    h.shownEmpty = 0;  // drawn over
    h.setText(nullptr);
    EXPECT_EQ(h.shown.size(), 8u);
}

TEST(StatusHolder, APinnedMessageStaysUntilADifferentTextComes) {
    RecordingHolder h;
    h.setText("A");
    h.pinMessage("M");
    h.setText(nullptr);  // the pass's blanking
    h.setText("A");      // equal to the kept text
    EXPECT_EQ(h.shown, (Shown{"A", "M"}));
    EXPECT_EQ(h.pinned, 1);
    h.setText("B");
    h.setText(nullptr);
    EXPECT_EQ(h.shown, (Shown{"A", "M", "B", "-"}));
    EXPECT_EQ(h.pinned, 0);
}

TEST(StatusHolder, SettingTheKeptTextItselfAfterAPinIsSafe) {
    RecordingHolder h;
    h.setText("A");
    h.pinMessage("M");
    h.setText("C");
    h.setText(h.text);  // the kept copy passed back in
    EXPECT_STREQ(h.text, "C");
    EXPECT_EQ(h.shown, (Shown{"A", "M", "C"}));
}

class GameScreenTest : public PanelsTest {};

TEST_F(GameScreenTest, TheFrontEndLineIsCentredFontZeroOnThePictureColour) {
    RecordingScreen screen;
    // The picture's colour at the line's corner becomes the line's ground.
    Viewport(&screenImage(), Box(0, 0, 640, 20)).clear(77);
    screen.takeStatusColour();
    EXPECT_EQ(screen.statusColour, 77);
    Viewport(&screenImage(), Box(0, 0, 640, 20)).clear(3);
    screen.setStatusText("ii");
    // "ii": two 2-wide glyphs with a pixel after each, 6 wide; centred in 497 from x 10.
    const int left = 10 + (497 - 6) / 2;
    for (int x = 9; x <= 508; ++x) {
        bool ink = (x >= left && x < left + 2) || (x >= left + 3 && x < left + 5);
        uint8_t expected = x < 10 || x >= 507 ? 3 : (ink ? 240 : 77);
        for (int y = 0; y <= 9; ++y) {
            uint8_t want = y < 1 || y > 8 ? 3 : expected;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(GameScreenTest, AHintUnderThePointerIsShownEveryPassAndBlanksWhenLeft) {
    RecordingScreen screen;
    Widget** c = screen.allocateChildren(1);
    c[0] = new ExitButton(&screen, Point(100, 200));
    screen.drawNow();
    movePointer(150, 250);
    for (int pass = 0; pass < 3; ++pass) {
        screen.step();
        ASSERT_STREQ(screen.text, "Leave this screen");
        EXPECT_EQ(screen.statusSet, 1);
    }
    movePointer(20, 20);
    screen.step();
    EXPECT_EQ(screen.text, nullptr);
}

// The empty line is drawn once, then again only when the screen is drawn whole (its picture
// over the line).
TEST_F(GameScreenTest, TheEmptyLineIsDrawnOnceAndAgainAfterAWholeRedraw) {
    RecordingScreen screen;
    screen.takeStatusColour();
    screen.drawNow();
    screen.step();
    const Box line(10, 1, 497, 8);
    Viewport(&screenImage(), line).clear(5);   // what a line drawn again would cover
    screen.step();
    EXPECT_EQ(pixel(20, 4), 5);
    screen.dialogFlags |= Dialog::FullRedraw;
    screen.step();
    EXPECT_EQ(pixel(20, 4), screen.statusColour);
}

} // namespace
