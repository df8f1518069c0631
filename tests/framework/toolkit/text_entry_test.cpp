/*
 * Tests TextEntry and its DigitsEntry and FileNameEntry forms. A parameter table sends keys
 * straight to handleEvent on a six-byte buffer and checks the text, the cursor and the key left in
 * the event. The fixture tests run whole dialog passes for focus, for Enter reaching a button, for
 * drawing and blinking, and for losing the focus. A key the entry consumes comes back as 0, while
 * one it passes on stays in the event for later widgets.
 */
#include "framework/toolkit/text_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/toolkit/push_button.h"
#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

// Picks which entry class a case builds.
enum class Filter { Any, Digits, FileName };

struct EditCase {
    const char* what;
    Filter filter;
    const char* start;
    int cursor;
    std::vector<uint16_t> keys;
    // Expected buffer contents after all the keys.
    const char* text;       // afterwards
    int cursorAfter;
    uint16_t keyLeft;       // what the last key left in the event
};

// No toolkit fixture: these cases never run a dialog pass and only call handleEvent directly.
class TextEntryEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextEntryEdits, KeysEditTheBuffer) {
    const EditCase& t = GetParam();
    Dialog dialog;
    // Six bytes hold five characters and the terminator, so "abcde" fills the buffer.
    char buffer[6] = {};
    strcpy(buffer, t.start);
    TextEntry* e = nullptr;
    Box r(0, 0, 100, 20);
    switch (t.filter) {
    case Filter::Any: e = new TextEntry(&dialog, r, buffer, sizeof buffer, 2); break;
    case Filter::Digits: e = new DigitsEntry(&dialog, r, buffer, sizeof buffer, 2); break;
    case Filter::FileName: e = new FileNameEntry(&dialog, r, buffer, sizeof buffer, 2); break;
    }
    dialog.allocateChildren(1)[0] = e;
    // Places the cursor directly instead of moving it with keys.
    e->cursor = t.cursor;
    uint16_t left = 0;
    for (uint16_t k : t.keys) {
        InputEvent ev;
        ev.key = k;
        e->handleEvent(&ev, &dialog);
        // Only the key left by the last event is checked.
        left = ev.key;
    }
    EXPECT_STREQ(buffer, t.text) << t.what;
    EXPECT_EQ(e->cursor, t.cursorAfter) << t.what;
    EXPECT_EQ(left, t.keyLeft) << t.what;
}

// Both 8 and 127 act as backspace, and both 0x8053 and 0x80A3 act as delete. 0x8047, 0x804B,
// 0x804D, 0x804F and 0x8048 are home, left, right, end and up, as the case names show. Esc clears
// the buffer yet still passes on, and the digit and file-name forms swallow Enter instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEntryEdits,
    ::testing::Values(
        EditCase{"typing inserts at the cursor", Filter::Any, "ac", 1, {'b'}, "abc", 2, 0},
        EditCase{"a full buffer takes no more and swallows the key", Filter::Any, "abcde", 5, {'f'}, "abcde", 5, 0},
        EditCase{"backspace removes before the cursor", Filter::Any, "abc", 2, {8}, "ac", 1, 0},
        EditCase{"backspace at 0 does nothing", Filter::Any, "abc", 0, {127}, "abc", 0, 0},
        EditCase{"delete removes at the cursor", Filter::Any, "abc", 1, {0x8053}, "ac", 1, 0},
        EditCase{"delete at the end does nothing", Filter::Any, "abc", 3, {0x80A3}, "abc", 3, 0},
        EditCase{"home, then type", Filter::Any, "bc", 2, {0x8047, 'a'}, "abc", 1, 0},
        EditCase{"end after left", Filter::Any, "ab", 2, {0x804B, 0x804B, 0x804B, 0x804F}, "ab", 2, 0},
        EditCase{"right stops at the end", Filter::Any, "ab", 1, {0x804D, 0x804D}, "ab", 2, 0},
        EditCase{"Esc empties and passes on", Filter::Any, "abc", 2, {27}, "", 0, 27},
        EditCase{"Enter passes on", Filter::Any, "ab", 2, {13}, "ab", 2, 13},
        EditCase{"up arrow passes on", Filter::Any, "ab", 2, {0x8048}, "ab", 2, 0x8048},
        EditCase{"digits refuse letters and Enter", Filter::Digits, "1", 1, {'a', 13, '2'}, "12", 2, 0},
        EditCase{"digits refuse Enter, consumed", Filter::Digits, "1", 1, {13}, "1", 1, 0},
        EditCase{"file names are capitals", Filter::FileName, "", 0, {'a', '_', '9'}, "A_9", 3, 0},
        EditCase{"file names refuse the dot", Filter::FileName, "AB", 2, {'.'}, "AB", 2, 0},
        EditCase{"file names refuse Enter", Filter::FileName, "AB", 2, {13}, "AB", 2, 0}));

class TextEntryTest : public ToolkitTest {};

TEST_F(TextEntryTest, TheFirstEntryTakesTheFocusAndAClickMovesIt) {
    Dialog d;
    char a[8] = "one", b[8] = "two";
    Widget** c = d.allocateChildren(2);
    auto* first = new TextEntry(&d, Box(100, 100, 120, 20), a, sizeof a, 2);
    auto* second = new TextEntry(&d, Box(100, 140, 120, 20), b, sizeof b, 2);
    c[0] = first;
    c[1] = second;
    d.step();
    // The first pass gives the focus to the first entry.
    EXPECT_EQ(d.focusedEntry, first);
    EXPECT_TRUE(first->focused);
    EXPECT_FALSE(second->focused);
    key("x");
    d.step();
    EXPECT_STREQ(a, "onex");
    EXPECT_STREQ(b, "two");

    // y 150 lies inside the second entry's box, 140 to 160. The click's pass moves the focus, and
    // only the next pass types into it.
    click(110, 150);
    d.step();
    key("y");
    d.step();
    EXPECT_EQ(d.focusedEntry, second);
    EXPECT_FALSE(first->focused);
    EXPECT_STREQ(b, "twoy");
}

TEST_F(TextEntryTest, EnterReachesTheDialogsButtonAfterTheEntry) {
    Dialog d;
    char text[8] = "";
    Widget** c = d.allocateChildren(2);
    c[0] = new TextEntry(&d, Box(100, 100, 120, 20), text, sizeof text, 2);
    c[1] = new PushButton(&d, Box(100, 140, 60, 20), 1, 3, "OK", 13, false);
    key("h");
    key("i");
    key("Enter");
    // The entry takes h and i, then passes Enter on as key 13 to the button, which closes the
    // dialog with its result 3.
    runFor(d, 10);
    EXPECT_TRUE(d.closing());
    EXPECT_EQ(d.result, 3);
    EXPECT_STREQ(text, "hi");
}

TEST_F(TextEntryTest, DrawingClipsLongTextAndTheCursorBlinks) {
    Dialog d;
    char text[40] = " WWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    auto* e = new TextEntry(&d, Box(100, 100, 60, 20), text, sizeof text, 2);
    d.allocateChildren(1)[0] = e;
    std::vector<uint8_t> before = screenCopy();
    d.step();
    // Nothing is drawn right of the field.
    std::vector<uint8_t> after = screenCopy();
    for (int y = 100; y < 120; ++y)
        for (int x = 160; x < 400; ++x) ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
    // The field ends at x 160; the column at 158 changes while nothing from 160 on does, so the
    // long text is cut at the edge.
    EXPECT_NE(after[110 * 640 + 158], before[110 * 640 + 158]);
    // The focused entry redraws itself every pass; under the cursor (on the blank first
    // character) the colour follows bit 4 of the tick.
    e->cursor = 0;
    std::vector<uint8_t> seen;
    for (int i = 0; i < 40; ++i) {
        // Forty passes, each a quarter of 12500 later, sample the cursor pixel often enough to see
        // both colours.
        platform::advanceVirtualTime(12500 / 4);
        d.step();
        seen.push_back(pixel(104, 100 + (20 - GlyphHeight) / 2));
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 56), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 20), seen.end());
}

TEST_F(TextEntryTest, AnEntryThatGoesAwayGivesUpTheFocus) {
    Dialog d;
    char text[8] = "";
    auto* group = new LayeredGroup(&d, Box(0, 0, 640, 480));
    d.allocateChildren(1)[0] = group;
    // The entry sits in a layer of the group, so popping that layer removes it.
    group->pushChildren(new Widget*[2]{new TextEntry(group, Box(10, 10, 100, 20), text, sizeof text, 2), nullptr});
    d.step();
    ASSERT_NE(d.focusedEntry, nullptr);
    group->popChildren();
    EXPECT_EQ(d.focusedEntry, nullptr);
    // A pass after the pop must run with no focused entry.
    d.step();
}

} // namespace
