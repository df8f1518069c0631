#include "encyclopedia/browser/hot_spot_button.h"

#include "data/art/mice.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/link_table.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"

namespace {

constexpr int MostHotSpots = 20;
constexpr int8_t LinkCursor = mousepointer::Target;

Point pointer() {
    if (graphicsSystem.mouse) return graphicsSystem.mouse->position;
    return Point(0, 0);
}

void movePointer(Point p) {
    if (graphicsSystem.mouse) graphicsSystem.mouse->moveTo(p);
}

} // namespace

int usableHotSpots(int count) {
    if (count > MostHotSpots) return 2;
    return count > MaxHotSpots ? MaxHotSpots : count;
}

HotSpotButton::HotSpotButton(PageDialog* owner, Box rect, uint8_t id_, uint16_t mask_, uint16_t orientation_)
    : Widget(owner, rect), id(id_), mask(mask_), orientation(orientation_) {}

void HotSpotButton::choose(PageDialog* dialog, uint8_t value) {
    if (!dialog) return;
    dialog->close(0);
    dialog->choice = value;
    dialog->choicePointer = pointer();
}

void HotSpotButton::handleEvent(InputEvent* event, Dialog* base) {
    auto* dialog = static_cast<PageDialog*>(base);
    bool inside = event->inside != 0;
    if (linkCursor && inside && dialog) dialog->passCursor = LinkCursor;
    if (listColumn && list && list->highlighted(listColumn) != SelectionList::NoRow)
        list->hover(Point(event->x, event->y), listColumn, !inside);
    if ((event->buttons & 1) && inside) {
        if (!listColumn || (list && list->highlighted(listColumn) != SelectionList::NoRow)) choose(dialog, id);
    } else if (!event->buttons && inside && listColumn && list) {
        list->hover(Point(event->x, event->y), listColumn, false);
    }
    if (event->key) handleKey(event->key, dialog, inside);
}

bool HotSpotButton::handleKey(uint16_t key, PageDialog* dialog, bool inside) {
    auto on = [&](int control) { return (mask >> control) & 1; };
    if (key == keys::Enter) {
        if (inside && (!listColumn || (list && list->highlighted(listColumn) != SelectionList::NoRow)))
            choose(dialog, id);
        return true;
    }
    if (key >= keys::F1 && key <= keys::F6) {
        if (id != choice::FirstPicture + (key - keys::F1) || w == 0) return false;
        Point corner = absolutePosition();
        movePointer(Point(corner.x + 5, corner.y + 5));
        if (listColumn && list && key <= keys::F1 + 1) list->hover(Point(5, 5), listColumn, false);
        return true;
    }
    // The controls' keys: one button answers them all.
    bool down = key == keys::Down, up = key == keys::Up, right = key == keys::Right, left = key == keys::Left;
    if (id == 0) {
        int control = -1;
        switch (key) {
        case keys::Esc: control = control::Exit; break;
        case keys::Space: control = control::Back; break;
        case keys::Home: control = control::Contents; break;
        case keys::End: control = control::Up; break;
        case keys::PageDown: control = control::Next; break;
        case keys::PageUp: control = control::Previous; break;
        default: break;
        }
        if (down && !(orientation & RightIsNext)) control = control::Next;
        if (up && !(orientation & LeftIsPrevious)) control = control::Previous;
        if (right && (orientation & RightIsNext)) control = control::Next;
        if (left && (orientation & LeftIsPrevious)) control = control::Previous;
        if (control >= 0 && on(control)) choose(dialog, uint8_t(control));
        return control >= 0;
    }
    if (!listColumn || !list) return false;
    // Keys the controls did not take move the list's highlight.
    bool nextTaken = on(control::Next), previousTaken = on(control::Previous);
    Point p = pointer();
    Point origin = absolutePosition();
    bool overColumn = p.x >= origin.x && p.x < origin.x + w;
    if (down && !(nextTaken && !(orientation & RightIsNext)) && overColumn) {
        list->moveHighlight(1, listColumn, false, p);
        return true;
    }
    if (up && !(previousTaken && !(orientation & LeftIsPrevious)) && overColumn) {
        list->moveHighlight(-1, listColumn, false, p);
        return true;
    }
    if (right && !(nextTaken && (orientation & RightIsNext)) && listColumn == 2) {
        list->moveHighlight(0, listColumn, true, p);
        return true;
    }
    if (left && !(previousTaken && (orientation & LeftIsPrevious)) && listColumn == 1) {
        list->moveHighlight(0, listColumn, true, p);
        return true;
    }
    return false;
}

void buildPageDialog(PageDialog& dialog, int hotSpotCount, int links, const HotSpot* hotSpots,
                     const LinkTable& linkTable) {
    int count = usableHotSpots(hotSpotCount);
    if (links > LinkTable::Capacity) links = LinkTable::Capacity;
    if (links < 0) links = 0;
    Widget** children = dialog.allocateChildren(count + links);
    uint16_t mask = uint16_t(hotSpots[0].flags), orientation = uint16_t(hotSpots[1].flags);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Box rect = (mask >> i) & 1 ? Box(hotSpots[i].x, hotSpots[i].y, hotSpots[i].w, hotSpots[i].h) : Box(0, 0, 0, 0);
        children[n++] = new HotSpotButton(&dialog, rect, uint8_t(i), mask, orientation);
    }
    for (int k = 0; k < links; ++k) {
        const LinkRecord& l = linkTable.records[size_t(k)];
        auto* b = new HotSpotButton(&dialog, Box(l.x, l.y - 2, l.width, l.height), uint8_t(count + k), mask, orientation);
        b->linkCursor = 1;
        children[n++] = b;
    }
    dialog.buttons = uint8_t(n);
    dialog.links = uint8_t(links);
}

void buildListDialog(PageDialog& dialog, int hotSpotCount, int listColumns, const HotSpot* hotSpots,
                     SelectionList* list, const Box* columnAreas) {
    int count = usableHotSpots(hotSpotCount);
    if (listColumns > MaxAreas) listColumns = MaxAreas;
    Widget** children = dialog.allocateChildren(count + listColumns);
    uint16_t mask = uint16_t(hotSpots[0].flags), orientation = uint16_t(hotSpots[1].flags);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Box rect = (mask >> i) & 1 ? Box(hotSpots[i].x, hotSpots[i].y, hotSpots[i].w, hotSpots[i].h) : Box(0, 0, 0, 0);
        children[n++] = new HotSpotButton(&dialog, rect, uint8_t(i), mask, orientation);
    }
    for (int c = 1; c <= listColumns; ++c) {
        auto* b = new HotSpotButton(&dialog, columnAreas[c - 1], uint8_t(count + c - 1), mask, orientation);
        b->listColumn = uint8_t(c);
        b->list = list;
        children[n++] = b;
    }
    dialog.buttons = uint8_t(n);
}
