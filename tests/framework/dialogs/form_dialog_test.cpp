/*
 * Drives a Form through its FormDialog using a seven-row FormItem table built in the fixture: a
 * label, an enabled and a disabled toggle, a text entry, a disabled digits entry, an unknown kind
 * 5 row and the FormEnd row. RecordingForm logs every onItem call as "id:buttons:key:text" and
 * closes the dialog for two specific inputs, so each test can see what reached the owner and which
 * close code came back. The tests cover the box size and centring, which items pass events on,
 * run() returning the close code, and how disabled items are drawn and the screen restored.
 */
#include "framework/dialogs/form_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/toolkit/label.h"
#include "tests/framework/toolkit_fixture.h"
#include "data/art/system.h"

using namespace toolkit_test;

namespace {

// Records what the form is told; a click on toggle 2 closes the form with 22, Enter in the
// entry with 33.
class RecordingForm : public Form {
public:
    void onItem(FormItem* item, InputEvent* event, Dialog* d) override {
        // Only kinds from FormTextItem up add their buffer to the log, so toggles and labels log
        // an empty text and the entry's text shows before and after each keystroke.
        calls.push_back(std::to_string(item->id) + ":" + std::to_string(event->buttons) + ":" +
                        std::to_string(event->key) + ":" + (item->kind >= FormTextItem ? item->text : ""));
        // Any nonzero button state on toggle 2 closes with 22, the value run() must return in
        // AClickOnAToggleEndsTheFormThroughItsOwner.
        if (item->id == 2 && event->buttons) d->close(22);
        // Key 13 is Enter, so Enter in the entry closes with 33.
        if (item->id == 3 && event->key == 13) d->close(33);
    }
    std::vector<std::string> calls;
};

class FormTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // The entry edits these member buffers in place, and sizeof name (12) and sizeof port (6)
        // are passed as their limits.
        strcpy(name, "AB");
        strcpy(port, "1");
        // The ninth field is the enabled flag, as the later items[4].enabled = 1 shows; the kind 5
        // row must be neither drawn nor treated as the end.
        FormItem table[] = {
            {FormLabelItem, 1, 0, 0, 200, 20, const_cast<char*>("Settings"), 0, 1, 0},
            {FormToggleItem, 2, 0, 30, 90, 20, const_cast<char*>("COM1"), 0, 1, 0},
            {FormTextItem, 3, 0, 60, 120, 20, name, sizeof name, 1, 0},
            {5, 9, 0, 0, 10, 10, nullptr, 0, 1, 0},
            {FormDigitsItem, 4, 0, 90, 60, 20, port, sizeof port, 0, 0},
            {FormToggleItem, 5, 100, 30, 90, 20, const_cast<char*>("COM2"), 0, 0, 1},
            {FormEnd, 0, 0, 0, 0, 0, nullptr, 0, 0, 0}};
        std::copy(std::begin(table), std::end(table), items);
    }
    static Point itemPoint(const FormDialog* d, const FormItem& it) {
        // Item coordinates are relative to the box's inside, 2 pixels in from savedPosition; for
        // items[1] (x 0, y 30, w 90, h 20) the centre is savedPosition + (47, 42).
        return Point(d->savedPosition.x + 2 + it.x + it.w / 2, d->savedPosition.y + 2 + it.y + it.h / 2);
    }
    FormItem items[7];
    char name[12];
    char port[6];
};

TEST_F(FormTest, TheBoxIsCentredAroundTheItems) {
    RecordingForm form;
    form.open(items);
    FormDialog* d = form.dialog;
    // The widest item reaches x 200 (the label) and the lowest bottom is 90 + 20 = 110 (the digits
    // entry); adding the 2-pixel border on both sides gives 204 by 114.
    EXPECT_EQ(d->savedBackground.width, 204);
    EXPECT_EQ(d->savedBackground.height, 114);
    EXPECT_EQ(d->savedPosition, Point((640 - 204) / 2, (480 - 114) / 2));
    // Kind 5 gets no widget and does not end the table.
    EXPECT_EQ(static_cast<BackdropPanel*>(d->children[0])->childCount(), 5);

    // A table holding only FormEnd yields a box that is just its border, 4 wide, centred at ((640
    // - 4) / 2, (480 - 4) / 2) = (318, 238).
    FormItem none[] = {{FormEnd, 0, 0, 0, 0, 0, nullptr, 0, 0, 0}};
    RecordingForm empty;
    empty.open(none);
    EXPECT_EQ(empty.dialog->savedBackground.width, 4);
    EXPECT_EQ(empty.dialog->savedPosition, Point(318, 238));
}

TEST_F(FormTest, TogglesReportClicksAndEntriesReportKeysTwice) {
    RecordingForm form;
    form.open(items);
    FormDialog* d = form.dialog;
    // A first step followed by the clear drops whatever the form was told while opening.
    d->step();
    form.calls.clear();
    // The disabled toggle reaches no one, not even with a click.
    Point off = itemPoint(d, items[5]);
    click(off.x, off.y);
    d->step();
    // rfind with position 0 tests for the "5:" prefix, so no logged call may come from the
    // disabled toggle.
    for (const std::string& c : form.calls) EXPECT_NE(c.rfind("5:", 0), 0u) << c;

    // Typing in the focused entry: before and after the buffer changed.
    form.calls.clear();
    key("C");
    d->step();
    std::vector<std::string> typed;
    for (const std::string& c : form.calls)
        if (c.rfind("3:", 0) == 0) typed.push_back(c);
    // Key 67 is 'C'; the owner is told once with the key and the old text "AB", then once with key
    // 0 and the new text "ABC".
    EXPECT_EQ(typed, (std::vector<std::string>{"3:0:67:AB", "3:0:0:ABC"}));

    key("Enter");
    d->step();
    EXPECT_TRUE(d->closing());
    EXPECT_EQ(d->result, 33);
}

TEST_F(FormTest, AClickOnAToggleEndsTheFormThroughItsOwner) {
    RecordingForm form;
    form.open(items);
    Point at = itemPoint(form.dialog, items[1]);
    // The script waits 10 before clicking, so run() has its loop going when the click lands on
    // toggle 2.
    std::string script = "wait 10\nclick " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    EXPECT_EQ(form.run(), 22);
}

TEST_F(FormTest, ADisabledEntryIsInvisibleUntilEnabled) {
    // A copy taken before opening lets the end of the test compare the screen after the dialog is
    // gone.
    std::vector<uint8_t> before = screenCopy();
    RecordingForm form;
    form.open(items);
    FormDialog* d = form.dialog;
    d->step();
    Point at = itemPoint(d, items[4]);
    // Only the panel's tile shows where the disabled entry sits.
    uint8_t tile = pixel(at.x, at.y);
    EXPECT_EQ(tile, 100 + systemsprite::Panel);   // the test set's colour of the tile
    items[4].enabled = 1;
    // Changing the enabled flag by itself does not repaint, so the dialog is marked for redraw
    // before stepping.
    d->markForRedraw();
    d->step();
    EXPECT_NE(pixel(at.x, at.y), tile);
    // The disabled toggle is stippled over its tile.
    Point greyed = itemPoint(d, items[5]);
    int grey = 0;
    // Counts pixels of colour 248 in a 6-pixel run 8 rows above the toggle's centre; the stipple
    // must cover at least 3 of them.
    for (int x = greyed.x - 3; x < greyed.x + 3; ++x) grey += pixel(x, greyed.y - 8) == 248;
    EXPECT_GE(grey, 3);
    // Closing and deleting the dialog by hand, then nulling form.dialog, must put back every byte
    // the box covered.
    form.dialog->close(0);
    delete form.dialog;
    form.dialog = nullptr;
    EXPECT_TRUE(before == screenCopy());
}

} // namespace
