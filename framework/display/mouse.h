// The mouse pointer: a sprite drawn straight onto the display by the mouse driver's user
// routine, which also queues every newly pressed button with the position it happened at.
// The main code raises the hide and busy counts around anything that touches the display;
// the pointer catches up with the hand when they fall back.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

class Screen;
class Sprite;
class SpriteLibrary;

struct MouseEvent {
    int16_t buttons = 0;   // newly pressed: bit 0 left, bit 1 right
    int16_t x = 0;
    int16_t y = 0;
};

// A ring of 16 records filled at interrupt time and drained by the main code. A push that
// would leave fewer than two free slots is dropped, so at most 14 events wait at a time.
class EventQueue {
public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // False when the event was dropped.
    bool push(int buttons, Point p);
    // The oldest event, or null. It stays valid at least until the second pop after it.
    MouseEvent* pop();
    bool isEmpty() const { return writeIndex == readIndex; }
    void flush() { readIndex = writeIndex; }

    MouseEvent* buffer;
    int32_t capacity = 16;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;

private:
    bool pushing_ = false;
};

class Mouse {
public:
    // Resets the driver (throws texts::NoMouseDriver when there is none), takes the busy
    // pointer of the library, fits the driver to the screen, centres the pointer and shows it.
    // The screen and the library may be null (no display, no pointer).
    Mouse(Screen* screen, SpriteLibrary* cursorLibrary);
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Nested: every hide is matched by a show.
    void hideCursor();
    void showCursor();
    void forceShow();
    // The end of every show: moves the pointer to where the hand went meanwhile.
    void catchUp();

    // Position without drawing or telling the driver.
    void setPosition(Point p);
    // setPosition, and the driver is told.
    void placeAt(Point p);
    void moveTo(Point p);
    // Pointer shape by number in the cursor library.
    void setCursor(int number);

    // Box b of the image (all of it when b.w is 0) to point p of the display, with the pointer
    // composed into the copy. The image is left as it was.
    void copyToDisplay(Image& image, Point p, Box b);

    MouseEvent* pollEvent();
    MouseEvent* waitEvent();
    void flushEvents();

    // The routine the driver calls (function 0Ch); serves the mouse named by activeMouse.
    static void userRoutine(uint16_t conditions, uint16_t buttons, int16_t x, int16_t y);

    Sprite* cursor = nullptr;            // null: no pointer
    Screen* screen = nullptr;            // null: no display
    Image* savedBackground = nullptr;     // the display under the pointer
    Point position;                      // where the hot spot is
    Point drawPosition;                  // position - hot spot
    Point hotSpot;
    uint8_t hideCount = 0;
    uint8_t busyCount = 0;
    uint8_t ready = 0;
    EventQueue queue;
    int16_t lastButtons = 0;
    int16_t buttons = 0;
    int16_t rawX = 0;                    // the hand's latest position
    int16_t rawY = 0;
    SpriteLibrary* cursorLibrary = nullptr;
    uint8_t cursorNumber = 255;          // 255: none

private:
    bool canDraw() const;
    // The pointer itself on the display: put the saved background back, or save the display
    // under the draw position and draw the pointer there.
    void erase();
    void draw();
    void handleDriverEvent(uint16_t buttons);
};

// The mouse the user routine serves; null while none exists.
extern Mouse* activeMouse;
