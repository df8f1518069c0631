/*
 * Draws a menu-item list one font-height row per item below a 2-pixel margin, and tracks the row
 * under the pointer. The highlight is recomputed on every event, cleared outside the widget or
 * over a row that cannot be chosen, and redrawn only when it changes. A button press over a
 * choosable row closes the dialog with that row's id.
 */
#include "framework/dialogs/list_box.h"

#include "framework/toolkit/dialog.h"
#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/toolkit/label.h"
#include "framework/media/sprite_library.h"

ListBox::ListBox(Widget* parent_, Box r, const MenuItem* items_)
    : Widget(parent_, r), items(items_), background(takeSystemSprite(systemsprite::Panel)) {
    Font* font = getFont(ListFont);
    rowHeight = int16_t(font ? font->height : 1);
    // Kept at least 1 so the row division in handleEvent cannot divide by zero.
    if (rowHeight <= 0) rowHeight = 1;
}

ListBox::~ListBox() { giveBackSprite(background); }

int32_t ListBox::itemCount() const {
    int32_t n = 0;
    if (items)
        while (items[n].text) ++n;
    return n;
}

void ListBox::handleEvent(InputEvent* event, Dialog* dialog) {
    int32_t row = -1;
    if (event->inside) {
        row = (event->y - 2) / rowHeight;   // truncates towards zero: the top margin is row 0
        // rowHeight 10 and y 35 give row 3; rows past the list and items with id 0 give no
        // highlight.
        if (row < 0 || row >= itemCount() || items[row].id == 0) row = -1;
    }
    if (row != highlighted) {
        highlighted = row;
        markForRedraw();
    }
    // Any pressed button closes the dialog while a choosable row is highlighted.
    if (event->buttons != 0 && highlighted != -1 && dialog) dialog->close(items[highlighted].id);
}

void ListBox::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (background) vp.tile(*background);
    if (getFont(ListFont)) {
        TextStyle style(&vp, ListFont);
        int y = 2;
        int32_t n = itemCount();
        // Rows that would start below the viewport are not drawn.
        for (int32_t i = 0; i < n && y < vp.h; ++i, y += rowHeight) {
            const MenuItem& item = items[i];
            // A separator is a line through the middle of its row, with no text or highlight.
            if (item.text[0] == '-') {
                vp.hline(0, y + rowHeight / 2, vp.w, 240);
                continue;
            }
            if (i == highlighted) {
                vp.fillRect(0, y, vp.w, rowHeight, 20);
                style.colour = 255;
            } else if (item.id == 0) {
                // Unchoosable items such as titles get a 255 background with 240 text.
                vp.fillRect(0, y, vp.w, rowHeight, 255);
                style.colour = 240;
            } else {
                style.colour = 240;
            }
            style.flags = TextTransparent;
            style.setPen(Point(2, y));
            style.drawText(item.text);
        }
    }
    invalidate();
}
