#include "framework/toolkit/widget.h"

#include "framework/display/graphics_system.h"
#include "framework/graphics/image.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"

namespace {

uint16_t upper(uint16_t key) { return key >= 'a' && key <= 'z' ? uint16_t(key - 'a' + 'A') : key; }

} // namespace

Widget::Widget(Widget* parent_, Box r, uint16_t key1, uint16_t key2)
    : x(r.x), y(r.y), w(r.w), h(r.h), hotkey1(key1), hotkey2(key2), flags(NeedsRedraw), parent(parent_) {}

void Widget::refresh() {
    if (flags & NeedsRedraw) {
        flags &= uint8_t(~NeedsRedraw);
        draw();
    }
}

void Widget::handleEvent(InputEvent*, Dialog*) {}

void Widget::draw() {}

int Widget::matchHotkey(uint16_t key) const {
    if (key == 0) return 0;
    uint16_t k = upper(key);
    if (hotkey1 && upper(hotkey1) == k) return 1;
    if (hotkey2 && upper(hotkey2) == k) return 2;
    return 0;
}

Point Widget::absolutePosition() const {
    if (!parent) return Point(x, y);
    Point p = parent->absolutePosition();
    return Point(p.x + x, p.y + y);
}

Viewport Widget::screenViewport() const {
    Point p = absolutePosition();
    Screen* screen = currentScreen;
    if (!screen || !screen->image || !screen->image->image || w <= 0 || h <= 0) return Viewport();
    return Viewport(screen->image->image, Box(p.x, p.y, w, h));
}

void Widget::invalidate() const {
    if (!currentScreen || w <= 0 || h <= 0) return;
    Point p = absolutePosition();
    currentScreen->invalidate(Box(p.x, p.y, w, h));
}

// --- WidgetGroup --------------------------------------------------------------------------

WidgetGroup::WidgetGroup(Widget* parent_, Box r) : Widget(parent_, r, 0, 0) {}

bool WidgetGroup::drawPending() const {
    if (needsRedraw()) return true;
    for (Widget** c = children; c && *c; ++c)
        if ((*c)->drawPending()) return true;
    return false;
}

void WidgetGroup::refresh() {
    Widget::refresh();
    if (!children) return;
    for (Widget** c = children; *c; ++c) (*c)->refresh();
}

void WidgetGroup::draw() {
    if (!children) return;
    for (Widget** c = children; *c; ++c) {
        (*c)->flags &= uint8_t(~NeedsRedraw);
        (*c)->draw();
    }
}

void WidgetGroup::handleEvent(InputEvent* e, Dialog* dialog) {
    Widget** array = children;
    if (!array) return;
    ++dispatchDepth_;
    struct Lower {
        int& depth;
        ~Lower() { --depth; }
    } lower{dispatchDepth_};
    for (Widget** c = array; *c; ++c) {
        Widget* child = *c;
        InputEvent sub;
        sub.inside = (child->x <= e->x && e->x < child->x + child->w && child->y <= e->y &&
                      e->y < child->y + child->h)
                         ? 1
                         : 0;
        sub.buttons = sub.inside ? e->buttons : 0;
        sub.x = int16_t(e->x - child->x);
        sub.y = int16_t(e->y - child->y);
        sub.key = e->key;
        int match = e->key ? child->matchHotkey(e->key) : 0;
        if (match) sub.buttons = int16_t(sub.buttons | match);
        child->handleEvent(&sub, dialog);
        e->key = match ? 0 : sub.key;
        if (sub.buttons) break;
        // The child swapped this group's children (a layer was pushed or popped): the rest of
        // the old array is no longer on screen.
        if (children != array) break;
    }
}

Widget** WidgetGroup::allocateChildren(int n) {
    deleteChildren();
    children = new Widget*[size_t(n < 0 ? 0 : n) + 1]();
    return children;
}

void WidgetGroup::destroyArray(Widget** array) {
    if (!array) return;
    for (Widget** c = array; *c; ++c) delete *c;
    delete[] array;
}

void WidgetGroup::deleteChildren() {
    Widget** array = children;
    children = nullptr;
    destroyArray(array);
}

int WidgetGroup::childCount() const {
    int n = 0;
    if (children)
        while (children[n]) ++n;
    return n;
}

// --- LayeredGroup -------------------------------------------------------------------------

LayeredGroup::~LayeredGroup() {
    popAllChildren();
    destroyDeferred();
    // Arrays still saved are released as plain memory; their widgets are not destroyed.
    while (savedLayers.count()) delete[] static_cast<Widget**>(savedLayers.popFront());
}

void LayeredGroup::handleEvent(InputEvent* e, Dialog* dialog) {
    WidgetGroup::handleEvent(e, dialog);
    if (dispatchDepth_ == 0) destroyDeferred();
}

void LayeredGroup::pushChildren(Widget** array) {
    bool had = children != nullptr;
    savedLayers.prepend(children);
    children = array;
    if (had) markForRedraw();
}

void LayeredGroup::restoreChildren() {
    Widget** restored = savedLayers.count() ? static_cast<Widget**>(savedLayers.popFront()) : nullptr;
    children = restored;
    if (restored) markForRedraw();
}

void LayeredGroup::popChildren() {
    Widget** old = children;
    children = nullptr;
    if (dispatchDepth_ > 0) {
        if (old) deferred_.append(old);
    } else {
        destroyArray(old);
    }
    restoreChildren();
}

void LayeredGroup::popAllChildren() {
    while (children) popChildren();
}

void LayeredGroup::destroyDeferred() {
    while (deferred_.count()) destroyArray(static_cast<Widget**>(deferred_.popFront()));
}

// --- Screen areas -------------------------------------------------------------------------

void grabScreenArea(Image& image, Point at) {
    if (graphicsSystem.screen) graphicsSystem.grabImage(image, at);
}

void restoreScreenArea(Image& image, Point at) {
    if (!graphicsSystem.screen) return;
    if (!image.empty()) graphicsSystem.putImage(image, at);
    graphicsSystem.screen->update();
}

Sprite* takeSystemSprite(int number) {
    return graphicsSystem.system ? graphicsSystem.system->get(number) : nullptr;
}

void giveBackSprite(Sprite*& sprite) {
    if (sprite) sprite->release();
    sprite = nullptr;
}

bool graphicsStarted() { return graphicsSystem.started != 0; }
