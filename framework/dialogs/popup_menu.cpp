/*
 * Builds a modal menu from a MenuItem list and returns the id of the chosen row. The box is sized
 * to the widest text and the number of rows, kept on the 640x480 screen, and holds one ListBox
 * inset in a panel. The ListBox closes the dialog with the chosen id. popupMenuAt turns plain
 * strings into such a list with an optional title and cancel row. popupMenu places it at the
 * pointer.
 */
#include "framework/dialogs/popup_menu.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/font.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/label.h"
#include "framework/display/mouse.h"

PopupMenu::PopupMenu(Dialog* linked, const MenuItem* items, Point position) : Dialog(linked) {
    Font* font = getFont(ListFont);
    int mw = 0, n = 0;
    if (items)
        for (; items[n].text; ++n)
            if (font) mw = std::max(mw, font->textWidth(items[n].text));
    int fh = font ? font->height : 1;
    // The width is the widest text plus 10, capped to the screen; without a font each row is 1
    // pixel high.
    int W = std::min(mw + 10, 640);
    int listHeight = n * fh;
    int H = std::min(listHeight + 10, 480);

    int cx = position.x < 0 ? 320 : position.x;
    int cy = position.y < 0 ? 240 : position.y;
    int left = cx - W / 2, top = cy - H / 2;
    // Right and bottom are pulled back on screen first, so the clamp to 0 wins when the box is
    // larger than the space left.
    if (left + W > 640) left = 640 - W;
    if (top + H > 480) top = 480 - H;
    left = std::max(left, 0);
    top = std::max(top, 0);

    Widget** mine = allocateChildren(1);
    auto* panel = new BackdropPanel(this, Box(left, top, W, H), systemsprite::Menu, 240, 23);
    mine[0] = panel;
    Widget** inner = panel->allocateChildren(1);
    // The list is inset 3 pixels and 4 larger than the text area, matching the 2-pixel text margin
    // in ListBox.
    inner[0] = new ListBox(panel, Box(3, 3, mw + 4, listHeight + 4), items);

    savedPosition = Point(left, top);
    savedBackground.resize(W, H);
    // The covered area is grabbed here; the destructor puts it back.
    grabScreenArea(savedBackground, savedPosition);
}

PopupMenu::~PopupMenu() { restoreScreenArea(savedBackground, savedPosition); }

int32_t runPopupMenu(Dialog* linked, const MenuItem* items, Point position) {
    PopupMenu popup(linked, items, position);
    popup.drawNow();
    return popup.run();
}

int32_t popupMenuAt(Dialog* linked, const char* title, const char* const* texts, const char* cancelText,
                    Point position) {
    // The ListBox does not copy the items, so this vector must live until runPopupMenu returns.
    std::vector<MenuItem> items;
    if (title) {
        items.push_back({title, 0});
        items.push_back({"-", 0});
    }
    if (texts)
        for (int32_t k = 0; texts[k]; ++k) items.push_back({texts[k], k + 1});
    if (cancelText) {
        items.push_back({"-", 0});
        items.push_back({cancelText, -1});
    }
    items.push_back({nullptr, 0});
    return runPopupMenu(linked, items.data(), position);
}

int32_t popupMenu(Dialog* linked, const char* title, const char* const* texts, const char* cancelText) {
    // Without a mouse, the menu is centred on the screen.
    Point at = graphicsSystem.mouse ? graphicsSystem.mouse->position : Point(-1, -1);
    return popupMenuAt(linked, title, texts, cancelText, at);
}
