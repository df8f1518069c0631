// The encyclopedia's dialogs: full-screen, with invisible hot-spot buttons over the picture
// (the controls, the page's pictures, its links, the columns of a list) that pass the
// pointer and the keys on and choose a value.
#pragma once
#include <cstdint>

#include "framework/toolkit/dialog.h"

struct HotSpot;
struct LinkTable;
class SelectionList;

class PageDialog : public Dialog {
public:
    PageDialog() : Dialog(nullptr) {}
    int query() override { return 0; }

    uint8_t choice = 0;
    uint8_t buttons = 0;
    uint8_t links = 0;
    Point choicePointer;
};

class HotSpotButton : public Widget {
public:
    HotSpotButton(PageDialog* owner, Box rect, uint8_t id, uint16_t mask, uint16_t orientation);

    void handleEvent(InputEvent* event, Dialog* dialog) override;
    // Invisible: the picture under it is the button.
    void draw() override {}

    uint8_t id;
    uint8_t listColumn = 0;  // 1-based; 0 when not over a list column
    SelectionList* list = nullptr;
    uint8_t linkCursor = 0;
    uint16_t mask;
    uint16_t orientation;

private:
    void choose(PageDialog* dialog, uint8_t value);
    bool handleKey(uint16_t key, PageDialog* dialog, bool inside);
};

// Keys of the encyclopedia's dialogs besides those of the toolkit.
namespace keys {
constexpr uint16_t Space = 32;
constexpr uint16_t PageUp = 0x8049;
constexpr uint16_t PageDown = 0x8051;
constexpr uint16_t F1 = 0x803B;
constexpr uint16_t F6 = 0x8040;
} // namespace keys

// Never more hot spots than there are; a count above 20 offers only the first two.
int usableHotSpots(int count);

// The controls and page hot spots (a disabled one as a dead 0 x 0 button, so that ids stay
// equal to hot-spot numbers), then a button over each link.
void buildPageDialog(PageDialog& dialog, int hotSpotCount, int links, const HotSpot* hotSpots,
                     const LinkTable& linkTable);
// The controls, then a button over each column of the list.
void buildListDialog(PageDialog& dialog, int hotSpotCount, int listColumns, const HotSpot* hotSpots,
                     SelectionList* list, const Box* columnAreas);
