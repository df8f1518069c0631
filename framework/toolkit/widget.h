// Widgets: rectangles on the 640 x 480 screen that draw themselves into the screen image and
// take mouse and keyboard input, grouped into trees whose root is a Dialog.
#pragma once
#include <cstdint>

#include "framework/core/list.h"
#include "framework/graphics/rect.h"
#include "framework/graphics/viewport.h"

class Dialog;

// Key codes handed to widgets: characters 1 to 255, or 0x8000 plus the scan code.
namespace keys {
constexpr uint16_t Backspace = 8;
constexpr uint16_t Enter = 13;
constexpr uint16_t Esc = 27;
constexpr uint16_t Extended = 0x8000;
constexpr uint16_t Home = 0x8047;
constexpr uint16_t Up = 0x8048;
constexpr uint16_t Left = 0x804B;
constexpr uint16_t Right = 0x804D;
constexpr uint16_t End = 0x804F;
constexpr uint16_t Down = 0x8050;
constexpr uint16_t Delete = 0x8053;
} // namespace keys

// The event record handed down the tree; x, y are relative to the receiving widget.
struct InputEvent {
    uint8_t inside = 0;
    int16_t buttons = 0;   // newly pressed buttons (bit 0 left, bit 1 right) plus a hotkey's value
    int16_t x = 0;
    int16_t y = 0;
    uint16_t key = 0;      // 0 when none or consumed
};

class Widget {
public:
    static constexpr uint8_t NeedsRedraw = 1;

    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
    uint16_t hotkey1 = 0;
    uint16_t hotkey2 = 0;
    uint8_t flags = 0;
    Widget* parent = nullptr;

    Widget(Widget* parent, Box rect, uint16_t hotkey1 = 0, uint16_t hotkey2 = 0);
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Redraws when marked.
    virtual void refresh();
    virtual ~Widget() = default;
    virtual void handleEvent(InputEvent* event, Dialog* dialog);
    virtual void draw();

    // 0 for key 0; else 1 when the key matches hotkey1, 2 when it matches hotkey2, letters
    // compared as capitals.
    int matchHotkey(uint16_t key) const;
    Point absolutePosition() const;
    Box rect() const { return Box(x, y, w, h); }
    void markForRedraw() { flags |= NeedsRedraw; }
    bool needsRedraw() const { return flags & NeedsRedraw; }
    // Whether the next refresh would draw something of it: it, or (in a group) a child,
    // marked.
    virtual bool drawPending() const { return needsRedraw(); }

    // The viewport every draw goes through: the screen image at the absolute position. Its
    // image is null when there is no screen (nothing is then drawn).
    Viewport screenViewport() const;
    // Records the widget's rectangle as changed on the screen.
    void invalidate() const;
};

class WidgetGroup : public Widget {
public:
    // Null-terminated, owned together with the widgets in it; null for no children.
    Widget** children = nullptr;

    WidgetGroup(Widget* parent, Box rect);
    ~WidgetGroup() override { deleteChildren(); }

    void refresh() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
    bool drawPending() const override;

    // A fresh zeroed array of n + 1 slots made current (any current array is destroyed first);
    // the creator fills it. Unfilled slots end the array early, so a half-built group can
    // always be destroyed.
    Widget** allocateChildren(int n);
    void deleteChildren();
    int childCount() const;

    static void destroyArray(Widget** array);

protected:
    // Raised while the group hands an event to its children.
    int dispatchDepth_ = 0;
};

// A group that can swap its whole set of children for another and back.
class LayeredGroup : public WidgetGroup {
public:
    // Arrays that were replaced, most recent first (an entry may be null: no children).
    SimpleList savedLayers;

    LayeredGroup(Widget* parent, Box rect) : WidgetGroup(parent, rect) {}
    ~LayeredGroup() override;

    void handleEvent(InputEvent* event, Dialog* dialog) override;

    void pushChildren(Widget** array);
    // The array that was current is left to the caller.
    void restoreChildren();
    // Destroys the current children, then restores the saved ones. A widget of the popped
    // layer may be the one asking (a "back" button): while an event is being handed down,
    // the popped widgets are kept until the hand-down has returned.
    void popChildren();
    void popAllChildren();

private:
    void destroyDeferred();
    SimpleList deferred_;
};

// Screen area helpers shared by the boxes that save what lies under them.
class Image;
class Sprite;
// Fills the image (already sized) from the screen image at the point.
void grabScreenArea(Image& image, Point at);
// Puts the image back at the point, invalidating it, then updates the display.
void restoreScreenArea(Image& image, Point at);

// A sprite of "art\system" held by the caller, or null while the library is not open.
Sprite* takeSystemSprite(int number);
// Gives a held sprite back (null is fine) and clears the pointer.
void giveBackSprite(Sprite*& sprite);
// The graphics system is up: message boxes show instead of throwing.
bool graphicsStarted();
