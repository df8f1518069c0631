// Scroll bars: arrow buttons at both ends and a track with a thumb between them. A bar knows
// nothing of what it scrolls: each user derives its own bar and says how to scroll and where
// the thumb is.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"

class ScrollGroup : public WidgetGroup {
public:
    ScrollGroup(Widget* parent, Box rect) : WidgetGroup(parent, rect) {}
    ~ScrollGroup() override = default;

    // Arrows pass +1 or -1, the track +2 or -2 for a page. Vertical: positive moves towards
    // the start (up); horizontal: positive moves towards the end (right).
    virtual void scrollBy(int32_t n) = 0;
    // The thumb's first and last position along a track of that length; start = end: none.
    virtual void thumbRange(int32_t& start, int32_t& end, int32_t trackLength) = 0;
    virtual void drawFrame(Viewport& viewport, Box box);
};

// A sprite glyph of "art\system" drawn centred; takes no events of its own.
class ArrowButton : public Widget {
public:
    uint8_t glyph;

    ArrowButton(Widget* parent, int glyph, Box rect, uint16_t hotkey1 = 0, uint16_t hotkey2 = 0);
    void draw() override;
};

class ScrollButton : public ArrowButton {
public:
    ScrollGroup* owner;
    int32_t step;
    int16_t hint;   // language text shown in the status line while the pointer is over it

    ScrollButton(ScrollGroup* owner, int glyph, Box rect, int32_t step, uint16_t hotkey, int16_t hint);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class ScrollTrack : public Widget {
public:
    ScrollGroup* owner;
    int16_t thumbStart = 0;
    int16_t thumbEnd = 0;

    ScrollTrack(ScrollGroup* owner, Box rect) : Widget(owner, rect), owner(owner) {}
};

class VerticalTrack : public ScrollTrack {
public:
    using ScrollTrack::ScrollTrack;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

class HorizontalTrack : public ScrollTrack {
public:
    using ScrollTrack::ScrollTrack;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

// Width 16: up button, track, down button. The up arrow key scrolls by +1, down by -1.
class VerticalScrollBar : public ScrollGroup {
public:
    VerticalScrollBar(Widget* parent, Box rect);
};

// Height 19: left button, track, right button. The left arrow key scrolls by -1, right by +1.
class HorizontalScrollBar : public ScrollGroup {
public:
    HorizontalScrollBar(Widget* parent, Box rect);
};

// A plain framed panel without events (the strips at the map view's edges).
class FramedPanel : public Widget {
public:
    using Widget::Widget;
    void draw() override;
};
