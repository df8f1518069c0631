#include "framework/dialogs/popup_menu.h"

#include <gtest/gtest.h>

#include "framework/dialogs/info_popup.h"
#include "framework/toolkit/label.h"
#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

const MenuItem menu[] = {{"Orders", 0}, {"-", 0}, {"March", 1}, {"Entrench", 2}, {"-", 0}, {"Cancel", -1}, {nullptr, 0}};

class PopupMenuTest : public ToolkitTest {
protected:
    static ListBox* listOf(PopupMenu& p) {
        return static_cast<ListBox*>(static_cast<BackdropPanel*>(p.children[0])->children[0]);
    }
    // The screen point in the middle of row r of the list.
    static Point rowPoint(PopupMenu& p, int r) {
        ListBox* list = listOf(p);
        Point at = list->absolutePosition();
        return Point(at.x + 10, at.y + 2 + r * list->rowHeight + list->rowHeight / 2);
    }
};

TEST_F(PopupMenuTest, TheRowUnderThePointerIsHighlightedAndClickedRowsAnswer) {
    PopupMenu popup(nullptr, menu, Point(300, 200));
    popup.drawNow();
    ListBox* list = listOf(popup);
    Point at = list->absolutePosition();
    struct Case {
        int x, y, highlighted;
    };
    const int rh = list->rowHeight;
    for (Case c : {Case{at.x + 5, at.y + 2 + 2 * rh, 2},          // first pixel row of "March"
                   Case{at.x + 5, at.y, -1},                      // the top margin counts as row 0, a title
                   Case{at.x + 5, at.y + 2 + 4 * rh + 1, -1},     // a separator clears the highlight
                   Case{at.x + 5, at.y + 2 + 3 * rh - 1, 2},      // last pixel row of "March"
                   Case{at.x + 5, at.y + 2 + 6 * rh, -1},         // the margin below the last item
                   Case{at.x - 10, at.y + 2 + 2 * rh, -1}}) {     // outside the list
        movePointer(c.x, c.y);
        popup.step();
        EXPECT_EQ(list->highlighted, c.highlighted) << c.x << "," << c.y;
    }
    // Clicks on the title, a separator or outside leave it open; keys do nothing.
    for (int r : {0, 1, 4}) {
        Point p = rowPoint(popup, r);
        click(p.x, p.y);
        popup.step();
    }
    click(5, 5);
    key("Enter");
    key("Esc");
    runFor(popup, 3);
    EXPECT_FALSE(popup.closing());
    Point p = rowPoint(popup, 3);
    click(p.x, p.y);
    runFor(popup, 3);
    EXPECT_TRUE(popup.closing());
    EXPECT_EQ(popup.result, 2);
}

TEST_F(PopupMenuTest, PopupMenuBuildsTitleTextsAndCancel) {
    const char* texts[] = {"North", "South", "West", nullptr};
    // The rows are title, separator, three texts, separator, cancel.
    movePointer(320, 240);
    // Seven rows of the block font: the popup's list starts 3 + 3 below its top.
    int H = 7 * GlyphHeight + 10;
    int top = 240 - H / 2;
    int rowY = top + 3 + 2 + 4 * GlyphHeight + GlyphHeight / 2;
    std::string script = "wait 20\nclick 320 " + std::to_string(rowY) + "\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    EXPECT_EQ(popupMenu(nullptr, "Direction", texts, "Cancel"), 3);

    rowY = top + 3 + 2 + 6 * GlyphHeight + GlyphHeight / 2;
    script = "wait 20\nclick 320 " + std::to_string(rowY) + "\n";
    ASSERT_TRUE(platform::loadInputScript(script));
    EXPECT_EQ(popupMenuAt(nullptr, "Direction", texts, "Cancel", Point(320, 240)), -1);
}

TEST_F(PopupMenuTest, APopupNearTheCornerLiesWhollyOnTheScreen) {
    PopupMenu popup(nullptr, menu, Point(630, 470));
    Widget* panel = popup.children[0];
    EXPECT_EQ(panel->x + panel->w, 640);
    EXPECT_EQ(panel->y + panel->h, 480);
    PopupMenu corner(nullptr, menu, Point(0, 0));
    EXPECT_EQ(corner.children[0]->x, 0);
    EXPECT_EQ(corner.children[0]->y, 0);
}

TEST_F(PopupMenuTest, ThePopupPutsBackWhatItCovered) {
    std::vector<uint8_t> image = screenCopy();
    std::vector<uint8_t> display = displayCopy();
    {
        PopupMenu popup(nullptr, menu, Point(200, 200));
        popup.drawNow();
        popup.step();
        EXPECT_FALSE(image == screenCopy());
    }
    EXPECT_TRUE(image == screenCopy());
    EXPECT_TRUE(display == displayCopy());
}

TEST_F(PopupMenuTest, APopupLinkedToAClosingScreenEndsWithMinusOne) {
    Dialog screen;
    screen.close(4);
    EXPECT_EQ(runPopupMenu(&screen, menu, Point(-1, -1)), -1);
}

// --- InfoPopup ------------------------------------------------------------------------------

class InfoPopupTest : public ToolkitTest {};

TEST_F(InfoPopupTest, GrowsButNeverShrinksAndRestoresTheScreen) {
    std::vector<uint8_t> image = screenCopy();
    std::vector<uint8_t> display = displayCopy();
    {
        InfoPopup popup("Saving the game");
        EXPECT_TRUE(popup.shown);
        int w = popup.savedBackground.width, h = popup.savedBackground.height;
        EXPECT_EQ(w, 15 * (GlyphWidth + 1) - 4 + 16);   // "Saving the game" has one narrow i
        EXPECT_EQ(h, GlyphHeight + 16);
        EXPECT_EQ(popup.position, Point((640 - w) / 2, (480 - h) / 2));
        EXPECT_FALSE(display == displayCopy());   // shown at once, no update needed

        Point at = popup.position;
        popup.show("Wait");
        EXPECT_EQ(popup.savedBackground.width, w);
        EXPECT_EQ(popup.position, at);

        popup.show("Waiting for the other player\r10 seconds");
        EXPECT_GT(popup.savedBackground.width, w);
        EXPECT_GT(popup.savedBackground.height, h);
        // The larger box saved the screen itself, not the smaller box.
        popup.hide();
        EXPECT_TRUE(image == screenCopy());
        popup.hide();   // not shown: nothing
        popup.show("Again");
    }
    EXPECT_TRUE(image == screenCopy());
    EXPECT_TRUE(display == displayCopy());
}

TEST_F(InfoPopupTest, ATextTooLargeForTheScreenStaysOnIt) {
    std::string longText(120, 'W');
    for (int i = 0; i < 80; ++i) longText += "\rline";
    InfoPopup popup(longText.c_str());
    EXPECT_GE(popup.position.x, 0);
    EXPECT_GE(popup.position.y, 0);
    EXPECT_LE(popup.position.x + popup.savedBackground.width, 640);
    EXPECT_LE(popup.position.y + popup.savedBackground.height, 480);
}

} // namespace
