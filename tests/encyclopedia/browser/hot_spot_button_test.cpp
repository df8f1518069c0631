// The invisible buttons of the encyclopedia's dialogs: keys by the enable mask and the paging
// orientation, how many hot spots a dialog offers, links, and list columns.
#include <gtest/gtest.h>

#include <string>

#include "encyclopedia/browser/hot_spot_button.h"
#include "encyclopedia/lists/selection_list.h"
#include "tests/encyclopedia/encyclopedia_fixture.h"

namespace {

using namespace encyclopedia_test;

void controls(HotSpot* hs, int32_t mask, int32_t orientation) {
    for (int i = 0; i < control::Count; ++i) {
        const Box& b = controlBox(i);
        hs[i] = HotSpot{b.x, b.y, b.w, b.h, 0};
    }
    hs[0].flags = mask;
    hs[1].flags = orientation;
}

// The choice a key makes on a text page's dialog; -1 when it chooses nothing.
int keyChoice(uint16_t key, int32_t mask, int32_t orientation, Point pointer = Point(0, 0)) {
    HotSpot hs[MaxHotSpots];
    controls(hs, mask, orientation);
    PageDialog dialog;
    LinkTable links;
    buildPageDialog(dialog, 6, 0, hs, links);
    InputEvent e;
    e.key = key;
    e.x = pointer.x;
    e.y = pointer.y;
    dialog.handleEvent(&e, &dialog);
    return dialog.closing() ? dialog.choice : -1;
}

TEST(HotSpotKeys, TheEnableMaskAndTheOrientationDecide) {
    constexpr int32_t Text = 0x3B, All = 0x3F, NoNext = 0x2B, NoPrevious = 0x1B;
    struct Case {
        const char* name;
        uint16_t key;
        int32_t mask;
        int32_t orientation;
        int choice;
    } cases[] = {
        {"Esc", keys::Esc, Text, 0, 0},
        {"Space without Back", keys::Space, Text, 0, -1},
        {"Space", keys::Space, All, 0, 2},
        {"Home", keys::Home, Text, 0, 1},
        {"End", keys::End, Text, 0, 3},
        {"PgDn", keys::PageDown, Text, 0, 4},
        {"PgDn without Next", keys::PageDown, NoNext, 0, -1},
        {"PgUp", keys::PageUp, Text, 0, 5},
        {"PgUp without Previous", keys::PageUp, NoPrevious, 0, -1},
        {"Down", keys::Down, Text, 0, 4},
        {"Down when Right pages", keys::Down, Text, RightIsNext, -1},
        {"Up", keys::Up, Text, 0, 5},
        {"Up when Left pages", keys::Up, Text, LeftIsPrevious, -1},
        {"Right", keys::Right, Text, 0, -1},
        {"Right when it pages", keys::Right, Text, RightIsNext, 4},
        {"Right without Next", keys::Right, NoNext, RightIsNext, -1},
        {"Left", keys::Left, Text, 0, -1},
        {"Left when it pages", keys::Left, Text, LeftIsPrevious, 5},
        {"a letter", 'x', Text, 0, -1},
        {"Enter away from the buttons", keys::Enter, Text, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(keyChoice(c.key, c.mask, c.orientation), c.choice) << c.name;
    const Box& up = controlBox(control::Up);
    EXPECT_EQ(keyChoice(keys::Enter, Text, 0, Point(up.x + 3, up.y + 3)), 3);
}

TEST(HotSpotDialog, OffersAtMostTheHotSpotsThereAreAndALinkPerLink) {
    HotSpot hs[MaxHotSpots];
    controls(hs, 0x3FFF, 0);
    LinkTable links;
    for (int k = 0; k < 3; ++k) {
        links.next() = LinkRecord{int16_t(100 + 50 * k), 30, "x", 40, 9};
        links.advance();
    }
    struct Case {
        int count, buttons;
    } cases[] = {{6, 6}, {14, 14}, {15, 14}, {20, 14}, {21, 2}, {40, 2}};
    for (const Case& c : cases) {
        PageDialog dialog;
        buildPageDialog(dialog, c.count, 3, hs, links);
        EXPECT_EQ(dialog.buttons, c.buttons + 3) << c.count;
        EXPECT_EQ(dialog.childCount(), c.buttons + 3) << c.count;
    }
    // A disabled hot spot is a dead button: its id stays, nothing can reach it.
    controls(hs, 0x3B, 0);
    PageDialog dialog;
    buildPageDialog(dialog, 6, 3, hs, links);
    EXPECT_EQ(dialog.children[2]->w, 0);
    auto* link = static_cast<HotSpotButton*>(dialog.children[7]);
    EXPECT_EQ(link->id, 7);
    EXPECT_EQ(link->linkCursor, 1);
    EXPECT_EQ(link->y, 28);
    InputEvent e;
    e.x = 155;
    e.y = 30;
    dialog.handleEvent(&e, &dialog);
    EXPECT_EQ(dialog.passCursor, mousepointer::Target);
    e.buttons = 1;
    dialog.handleEvent(&e, &dialog);
    EXPECT_TRUE(dialog.closing());
    EXPECT_EQ(dialog.choice, 7);
}

TEST_F(EncyclopediaTest, AListColumnChoosesOnlyWhileARowIsHighlighted) {
    EncyclopediaBrowser b;
    open(b);
    choose(b, choice::FirstPicture + 4);  // battles list, one column
    PageDialog dialog;
    buildListDialog(dialog, b.hotSpotCount, b.listColumns, b.hotSpots, b.list.get(), b.areas);
    const Box& column = b.areas[0];
    InputEvent click;
    click.buttons = 1;
    click.x = int16_t(column.x + 5);
    click.y = int16_t(column.y + 1);  // above the first title's row
    dialog.handleEvent(&click, &dialog);
    EXPECT_FALSE(dialog.closing());
    InputEvent over;
    over.x = click.x;
    over.y = int16_t(column.y + b.list->titleTop(1, 1) + 2);
    dialog.handleEvent(&over, &dialog);
    EXPECT_EQ(b.list->highlighted(1), 1);
    click.y = over.y;
    dialog.handleEvent(&click, &dialog);
    EXPECT_TRUE(dialog.closing());
    EXPECT_EQ(dialog.choice, b.hotSpotCount);
    // Down moves the highlight a row when Next does not take it.
    PageDialog keysDialog;
    buildListDialog(keysDialog, b.hotSpotCount, b.listColumns, b.hotSpots, b.list.get(), b.areas);
    graphicsSystem.mouse->moveTo(Point(over.x, over.y));
    InputEvent down;
    down.key = keys::Down;
    down.x = over.x;
    down.y = over.y;
    keysDialog.handleEvent(&down, &keysDialog);
    EXPECT_FALSE(keysDialog.closing());
    EXPECT_EQ(b.list->highlighted(1), 2);
}

} // namespace

namespace {

using namespace encyclopedia_test;

TEST_F(EncyclopediaTest, FunctionKeysPutThePointerOnThePictures) {
    EncyclopediaBrowser b;
    open(b);
    PageDialog dialog;
    LinkTable none;
    buildPageDialog(dialog, b.hotSpotCount, 0, b.hotSpots, none);
    for (int k = 0; k < 6; ++k) {
        InputEvent e;
        e.key = uint16_t(keys::F1 + k);
        dialog.handleEvent(&e, &dialog);
        const HotSpot& h = b.hotSpots[6 + k];
        EXPECT_EQ(graphicsSystem.mouse->position, Point(h.x + 5, h.y + 5)) << k;
    }
    EXPECT_FALSE(dialog.closing());
}

} // namespace
