// The pools below the tree: the side's unassigned units and unassigned generals. A click on an
// entry opens the action menu for it; what was released today waits until tomorrow.
#include <algorithm>
#include <cstdio>

#include "campaign/army/formation_classes.h"
#include "campaign/screens/organisation/org_screen.h"
#include "framework/graphics/font.h"
#include "framework/media/sprite_library.h"

namespace {

constexpr int PoolFont = 6;
constexpr int ScrollBarWidth = 16;
constexpr uint8_t ReleasedColour = 20;
constexpr int8_t GeneralPointers[8] = {0, 14, 16, 18, 20, 11, 0, 0};
constexpr int8_t UnitPointers[4] = {11, 12, 13, 0};

int fontHeight() {
    Font* font = getFont(PoolFont);
    return font && font->height > 0 ? font->height : 12;
}

class PoolScrollBar : public VerticalScrollBar {
public:
    PoolScrollBar(Pool* pool, Box rect) : VerticalScrollBar(pool, rect), pool_(pool) {}
    void scrollBy(int32_t n) override { pool_->scrollBy(n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t length) override { pool_->thumbRange(start, end, length); }

private:
    Pool* pool_;
};

} // namespace

Pool::Pool(OrgScreen* screen_, Box rect, bool generals_)
    : WidgetGroup(screen_, rect), screen(screen_), generals(generals_) {
    page = std::max(1, 93 / fontHeight());
    if (!screen->inCampaign()) return;
    allocateChildren(2);
    children[0] = list = new PoolList(this, Box(0, 0, rect.w - ScrollBarWidth, rect.h));
    children[1] = new PoolScrollBar(this, Box(rect.w - ScrollBarWidth, 0, ScrollBarWidth, rect.h));
}

int32_t Pool::entryCount() const {
    const SideRoot* side = screen->sideRoot;
    if (!side || !screen->inCampaign()) return 0;
    return generals ? int32_t(side->unassignedGenerals.size()) : side->unassignedUnitCount();
}

General* Pool::generalAt(int32_t i) const {
    const SideRoot* side = screen->sideRoot;
    if (!generals || !side || i < 0 || i >= int32_t(side->unassignedGenerals.size())) return nullptr;
    return side->unassignedGenerals[size_t(i)].get();
}

Formation* Pool::unitAt(int32_t i) const {
    const SideRoot* side = screen->sideRoot;
    if (generals || !side || i < 0) return nullptr;
    return side->unassignedUnitAt(i);
}

bool Pool::releasedToday(int32_t i) const {
    if (generals) {
        const General* g = generalAt(i);
        return g && g->unassignedToday();
    }
    const Formation* f = unitAt(i);
    return f && f->isSeparated();
}

const char* Pool::entryText(int32_t i, char* buffer, int size) const {
    buffer[0] = 0;
    if (generals) {
        if (const General* g = generalAt(i)) std::snprintf(buffer, size_t(size), "General %s", g->name.c_str());
    } else if (const Formation* f = unitAt(i)) {
        const char* name = f->name(false);
        std::snprintf(buffer, size_t(size), "%s", name ? name : "");
    }
    return buffer;
}

int8_t Pool::pointerShape(int32_t i) const {
    if (generals) {
        const General* g = generalAt(i);
        if (!g) return 0;
        return int8_t(GeneralPointers[g->rank() & 7] + (g->side() == 2 ? 1 : 0));
    }
    const Regiment* r = asRegiment(unitAt(i));
    return r ? UnitPointers[r->arm() & 3] : 0;
}

void Pool::draw() {
    Viewport v = screenViewport();
    if (v.image && screen->backdrop) {
        v.tile(*screen->backdrop);
        invalidate();
    }
    WidgetGroup::draw();
}

void Pool::scrollBy(int32_t n) {
    const int32_t before = first;
    const int32_t count = entryCount();
    if (n > 0) first -= n == 1 ? 1 : page;
    if (n < 0) first = std::min(first + (n == -1 ? 1 : page), count - page);
    first = std::max(first, 0);
    if (first != before) markForRedraw();
}

void Pool::thumbRange(int32_t& start, int32_t& end, int32_t trackLength) const {
    const int32_t count = entryCount();
    if (count <= page) {
        start = 0;
        end = trackLength;
        return;
    }
    start = trackLength * first / count;
    end = start + trackLength * page / count;
}

void PoolList::draw() {
    Viewport v = screenViewport();
    if (!v.image) return;
    OrgScreen& screen = *pool->screen;
    if (screen.backdrop) v.tile(*screen.backdrop);
    v.bevel(0, 0, w, h, 48, 54);
    const int height = fontHeight();
    TextStyle style(&v, PoolFont);
    style.flags = TextTransparent;
    char text[128];
    for (int32_t i = pool->first, y = 2; i < pool->entryCount() && y < h - height - 2; ++i, y += height) {
        style.colour = pool->releasedToday(i) ? ReleasedColour : 240;
        style.setPen(Point(2, y));
        style.drawText(pool->entryText(i, text, sizeof text));
        const void* entry = pool->generals ? static_cast<const void*>(pool->generalAt(i)) : pool->unitAt(i);
        const void* picked = pool->generals ? static_cast<const void*>(screen.pickedGeneral) : screen.pickedUnit;
        if (entry && entry == picked) v.rectangle(2, y, w, height, 255);
    }
    invalidate();
}

void PoolList::handleEvent(InputEvent* event, Dialog*) {
    if (!event->inside) return;
    OrgScreen& screen = *pool->screen;
    const int32_t index = pool->first + event->y / fontHeight();
    General* general = pool->generalAt(index);
    Formation* unit = pool->unitAt(index);
    const void* entry = pool->generals ? static_cast<const void*>(general) : unit;
    if (screen.hovered != this) {
        hoveredEntry = nullptr;
        screen.hovered = this;
    }
    if (entry != hoveredEntry) {
        hoveredEntry = entry;
        if (screen.infoLine) {
            if (general)
                screen.infoLine->showGeneral(*general);
            else if (unit)
                screen.infoLine->showFormation(*unit);
            else
                screen.infoLine->clear();
        }
    }
    if (!event->buttons) return;
    if (screen.picking() && event->buttons == 2) {
        screen.cancelPick();
        markForRedraw();
        return;
    }
    if (entry && !pool->releasedToday(index) && event->buttons == 1) {
        const Point at = absolutePosition();
        runActionMenu(screen, unit, general, pool->pointerShape(index), Point(at.x + w / 2, at.y + h / 2));
    }
}
