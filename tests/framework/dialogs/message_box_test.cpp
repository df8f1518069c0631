/*
 * Exercises MessageBox, whose buttons come as "|"-separated labels and whose lines are split by
 * "\r". The tests cover keys and clicks that answer buttons, the layout derived from glyph sizes,
 * keeping the box on a 640 by 480 screen, restoring the screen and display, ending when a linked
 * dialog closes, an optional digits entry, the Error thrown when graphics are down, and the
 * data-file retry question. Input is queued before the box steps, and runFor steps it a fixed
 * number of times.
 */
#include "framework/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/error.h"
#include "framework/toolkit/label.h"
#include "framework/toolkit/push_button.h"
#include "framework/toolkit/text_entry.h"
#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

class MessageBoxTest : public ToolkitTest {
protected:
    // The box's first child is a panel; its children are the message first, then an optional
    // entry, then the buttons in label order.
    static BackdropPanel* panelOf(Dialog& d) { return static_cast<BackdropPanel*>(d.children[0]); }
    static Widget* item(Dialog& d, int i) { return panelOf(d)->children[i]; }
    // The screen centre of a widget of the box.
    static Point centreOf(const Widget* w) {
        Point p = w->absolutePosition();
        return Point(p.x + w->w / 2, p.y + w->h / 2);
    }
};

struct AnswerCase {
    const char* buttons;
    // The key is given by name, such as "Enter", "Esc" or a single letter.
    const char* keyName;   // null: no key
    int expected;          // -2: the box stays open
};

class MessageBoxAnswers : public MessageBoxTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswers, KeysPressTheirButtons) {
    const AnswerCase& t = GetParam();
    // Point(-1, -1) asks for a centred box, as LayoutFollowsTheTextAndLabels checks.
    MessageBox box(nullptr, Point(-1, -1), "Question?", t.buttons);
    box.drawNow();
    key(t.keyName);
    runFor(box, 5);
    if (t.expected == -2) {
        EXPECT_FALSE(box.closing()) << t.buttons << " " << t.keyName;
    } else {
        EXPECT_TRUE(box.closing()) << t.buttons << " " << t.keyName;
        EXPECT_EQ(box.result, t.expected) << t.buttons << " " << t.keyName;
    }
}

// Enter answers button 0; Esc answers 1 for "Yes|No" but leaves a lone "OK" open; a letter picks
// the button it starts, in either case, and "x" starts none.
INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxAnswers,
                         ::testing::Values(AnswerCase{"OK", "Enter", 0}, AnswerCase{"OK", "Esc", -2},
                                           AnswerCase{"Yes|No", "Enter", 0}, AnswerCase{"Yes|No", "Esc", 1},
                                           AnswerCase{"Save|Cancel|Quit", "q", 2},
                                           AnswerCase{"Save|Cancel|Quit", "Q", 2},
                                           AnswerCase{"Save|Cancel|Quit", "x", -2}));

TEST_F(MessageBoxTest, ClicksWithEitherButtonPressAButton) {
    for (bool right : {false, true}) {
        MessageBox box(nullptr, Point(-1, -1), "Pick one", "One|Two|Three");
        box.drawNow();
        // Four children: the message and three buttons, so child 3 is "Three", answer 2.
        ASSERT_EQ(panelOf(box)->childCount(), 4);
        Point at = centreOf(item(box, 3));
        // The loop repeats the click with the right button, which must press it too.
        click(at.x, at.y, right);
        runFor(box, 5);
        EXPECT_TRUE(box.closing());
        EXPECT_EQ(box.result, 2);
    }
    // A click on the message itself presses nothing.
    MessageBox box(nullptr, Point(-1, -1), "Pick one", "One|Two");
    Point at = centreOf(item(box, 0));
    click(at.x, at.y);
    runFor(box, 5);
    EXPECT_FALSE(box.closing());
}

TEST_F(MessageBoxTest, LayoutFollowsTheTextAndLabels) {
    const int fh = GlyphHeight;
    MessageBox box(nullptr, Point(-1, -1), "one\rtwo\rthree", "A|Two\rwords");
    auto* text = item(box, 0);
    // Three glyph lines, plus 2 pixels, plus an 8-pixel margin.
    EXPECT_EQ(text->h, 3 * fh + 2 + 8);                    // three lines
    EXPECT_EQ(text->w, 5 * (GlyphWidth + 1) + 8);          // the widest, "three"
    auto* a = item(box, 1);
    auto* b = item(box, 2);
    // Every button takes the height and width of the largest label, here the two lines of
    // "Two\rwords".
    EXPECT_EQ(a->h, 2 * fh + 8);                           // every button two lines high
    EXPECT_EQ(a->w, b->w);
    EXPECT_EQ(a->w, 5 * (GlyphWidth + 1) + 8);             // "words"
    int W = box.savedBackground.width, H = box.savedBackground.height;
    // The width is the larger of two buttons with 2 pixels each and the message, plus 8.
    EXPECT_EQ(W, std::max<int>((a->w + 2) * 2, text->w) + 8);
    EXPECT_EQ(H, text->h + a->h + 12);
    EXPECT_EQ(box.savedPosition, Point(320 - W / 2, 240 - H / 2));
    EXPECT_EQ(a->y, H - a->h - 4);
    // Two buttons split the leftover width into three equal gaps: left of A, between A and B, and
    // right of B.
    int gap = (W - a->w * 2) / 3;
    EXPECT_EQ(a->x, gap);
    EXPECT_EQ(b->x, gap + gap + a->w);
}

TEST_F(MessageBoxTest, TheBoxStaysOnTheScreen) {
    // A box asked for at (600, 10) would run off the right and top edges, so it is moved flush
    // against both.
    MessageBox box(nullptr, Point(600, 10), "A message long enough to be wide", "OK");
    EXPECT_EQ(box.savedPosition, Point(640 - box.savedBackground.width, 0));
    // 200 'W's are wider than the screen, so the width is capped at 640 and the box starts at x 0.
    MessageBox huge(nullptr, Point(-1, -1), std::string(200, 'W').c_str(), "OK");
    EXPECT_EQ(huge.savedBackground.width, 640);
    EXPECT_EQ(huge.savedPosition.x, 0);
}

TEST_F(MessageBoxTest, TheScreenComesBackByteForByte) {
    // Something on the screen under the box, shown on the display.
    Viewport vp(&screenImage(), Box(200, 150, 240, 180));
    for (int i = 0; i < 180; ++i) vp.hline(0, i, 240, uint8_t(i));
    // Invalidating and updating puts the bands on the display too, so both copies include them.
    graphicsSystem.screen->invalidateAll();
    graphicsSystem.screen->update();
    std::vector<uint8_t> image = screenCopy();
    std::vector<uint8_t> display = displayCopy();

    // Esc is queued before the box exists and answers "Leave", index 1.
    key("Esc");
    EXPECT_EQ(runMessageBox(nullptr, "Really leave the war?", "Stay|Leave"), 1);
    EXPECT_TRUE(image == screenCopy());
    EXPECT_TRUE(display == displayCopy());
}

TEST_F(MessageBoxTest, ABoxOverAScreenEndsWhenTheScreenCloses) {
    // The peer closes itself with 9 on its third poll; the box linked to it then ends with -1 and
    // the peer keeps its own result.
    struct Peer : Dialog {
        int polls = 0;
        void poll() override {
            if (++polls == 3) close(9);   // the other machine ended the screen
        }
    } screen;
    EXPECT_EQ(runMessageBox(&screen, "Waiting for the other player", "OK"), -1);
    EXPECT_EQ(screen.result, 9);
}

TEST_F(MessageBoxTest, DigitsEntryRefusesEnterAndEscClearsAndCancels) {
    char number[6] = "42";
    // The last argument makes the entry take digits only; the buffer holds 6 bytes, its terminator
    // included.
    MessageBox box(nullptr, Point(-1, -1), "Port number?", "OK|Cancel", number, sizeof number, true);
    box.drawNow();
    auto* entry = dynamic_cast<TextEntry*>(item(box, 1));
    ASSERT_NE(entry, nullptr);
    // "7" is appended, "x" is refused and Enter does not close, leaving "427".
    key("7");
    key("x");
    key("Enter");
    runFor(box, 4);
    EXPECT_FALSE(box.closing());
    EXPECT_STREQ(number, "427");
    // Esc empties the buffer and answers button 1, "Cancel".
    key("Esc");
    runFor(box, 2);
    EXPECT_TRUE(box.closing());
    EXPECT_EQ(box.result, 1);
    EXPECT_STREQ(number, "");
}

TEST_F(MessageBoxTest, WithoutGraphicsTheMessageIsThrown) {
    // With graphics shut down, runMessageBox throws an Error carrying the message text.
    graphicsSystem.shutDown();
    try {
        runMessageBox(nullptr, "No sound card", "OK");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.message(), "No sound card");
    }
}

TEST_F(MessageBoxTest, AMissingDataFileIsAskedForThroughABox) {
    installDataFileRetryBox();
    // The user puts the file in place while the question is up, then answers Retry.
    struct Provide : IdleTask {
        // Idle tasks run while the question waits, so the file exists by the time the queued Enter
        // is read.
        bool run() override {
            FILE* f = fopen("late.dat", "wb");
            if (f) fclose(f);
            return true;
        }
    };
    idleTaskList.add(new Provide);
    // Enter answers the first button, the retry, and resolveDataFile then finds the file.
    key("Enter");
    EXPECT_STREQ(resolveDataFile("late.dat"), "late.dat");

    // Cancel gives up with the question as the error.
    key("Esc");
    try {
        resolveDataFile("never.dat");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.message()).find("never.dat"), std::string::npos);
    }
}

} // namespace
