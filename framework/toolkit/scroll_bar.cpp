#include "framework/toolkit/scroll_bar.h"

#include "framework/toolkit/dialog.h"
#include "framework/graphics/draw.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/label.h"
#include "framework/files/language.h"
#include "framework/media/sprite_library.h"
#include "data/texts/names.h"

namespace {

const uint8_t verticalTrackColours[16] = {80, 31, 29, 24, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 31, 29};
const uint8_t horizontalTrackColours[19] = {80, 31, 29, 80, 26, 26, 26, 26, 26, 26,
                                            26, 26, 26, 26, 26, 26, 26, 31, 29};

} // namespace

void ScrollGroup::drawFrame(Viewport& vp, Box b) {
    vp.fillRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 245);
    vp.rectangle(b.x, b.y, b.w, b.h, 254);
}

ArrowButton::ArrowButton(Widget* parent_, int glyph_, Box r, uint16_t key1, uint16_t key2)
    : Widget(parent_, r, key1, key2), glyph(uint8_t(glyph_)) {}

void ArrowButton::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (graphicsSystem.system) graphicsSystem.system->drawCentred(vp, glyph);
    invalidate();
}

ScrollButton::ScrollButton(ScrollGroup* owner_, int glyph_, Box r, int32_t step_, uint16_t hotkey, int16_t hint_)
    : ArrowButton(owner_, glyph_, r, hotkey, 0), owner(owner_), step(step_), hint(hint_) {}

void ScrollButton::handleEvent(InputEvent* event, Dialog* dialog) {
    if (event->inside && dialog) dialog->setStatusText(getString(hint));
    if (event->buttons != 0) {
        owner->scrollBy(step);
        owner->markForRedraw();
    }
}

void VerticalTrack::handleEvent(InputEvent* event, Dialog*) {
    if (event->buttons == 0) return;
    if (event->y < thumbStart) owner->scrollBy(+2);
    else if (event->y >= thumbEnd) owner->scrollBy(-2);
    markForRedraw();
}

void HorizontalTrack::handleEvent(InputEvent* event, Dialog*) {
    if (event->buttons == 0) return;
    if (event->x < thumbStart) owner->scrollBy(-2);
    else if (event->x >= thumbEnd) owner->scrollBy(+2);
    markForRedraw();
}

void VerticalTrack::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    vp.clear(245);
    for (int c = 0; c < 16; ++c) vp.vline(c, 0, h, verticalTrackColours[c]);
    int32_t start = 0, end = 0;
    owner->thumbRange(start, end, h);
    thumbStart = int16_t(start);
    thumbEnd = int16_t(end);
    if (start != end) owner->drawFrame(vp, Box(1, start, 13, end - start));
    invalidate();
}

void HorizontalTrack::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    vp.clear(245);
    for (int r = 0; r < 19; ++r) vp.hline(0, r, w, horizontalTrackColours[r]);
    int32_t start = 0, end = 0;
    owner->thumbRange(start, end, w);
    thumbStart = int16_t(start);
    thumbEnd = int16_t(end);
    if (start != end) owner->drawFrame(vp, Box(start, 2, end - start, 15));
    invalidate();
}

VerticalScrollBar::VerticalScrollBar(Widget* parent_, Box r) : ScrollGroup(parent_, r) {
    Widget** c = allocateChildren(3);
    c[0] = new ScrollButton(this, systemsprite::ArrowUp, Box(0, 0, 16, 19), +1, keys::Up, texts::ScrollUpHint);
    c[1] = new ScrollButton(this, systemsprite::ArrowDown, Box(0, r.h - 19, 16, 19), -1, keys::Down, texts::ScrollDownHint);
    c[2] = new VerticalTrack(this, Box(0, 19, 16, r.h - 38));
}

HorizontalScrollBar::HorizontalScrollBar(Widget* parent_, Box r) : ScrollGroup(parent_, r) {
    Widget** c = allocateChildren(3);
    c[0] = new ScrollButton(this, systemsprite::ArrowLeft, Box(0, 0, 19, 19), -1, keys::Left, texts::ScrollLeftHint);
    c[1] = new ScrollButton(this, systemsprite::ArrowRight, Box(r.w - 19, 0, 19, 19), +1, keys::Right, texts::ScrollRightHint);
    c[2] = new HorizontalTrack(this, Box(19, 0, r.w - 38, 19));
}

void FramedPanel::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    vp.bevel(0, 0, vp.w, vp.h, 31, 80);
    vp.fillRect(1, 1, vp.w - 2, vp.h - 2, 29);
    invalidate();
}
