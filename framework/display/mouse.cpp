/*
 * Draws the pointer sprite straight onto the display and turns the mouse driver's interrupt calls
 * into a queue of button presses. The constructor resets and configures the driver through
 * interrupt 33h and installs userRoutine. That routine moves the drawn pointer at once only while
 * busyCount is 0; otherwise it leaves the new position in rawX and rawY. Main-code calls that
 * touch the display raise busyCount, and the catchUp that ends each one lowers it, moving the
 * pointer to the raw position when it is the outermost. hideCount nests hides, and the pointer is
 * visible only at 0.
 */
#include "framework/display/mouse.h"

#include <cstring>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "platform/machine.h"
#include "platform/devices/mouse_driver.h"
#include "data/texts/names.h"
#include "data/art/mice.h"

Mouse* activeMouse = nullptr;

namespace {

constexpr uint8_t NoCursor = 255;
constexpr uint16_t AllEvents = 0x1F;   // movement, left and right press and release
constexpr int16_t MickeysPer8Pixels = 8;

// Interrupt 33h is the mouse driver; the register values go in and come back in r.
bool callDriver(platform::RealModeRegs& r) { return platform::simulateRealModeInterrupt(0x33, r); }

void driverFunction(uint16_t function, int cx = 0, int dx = 0) {
    platform::RealModeRegs r;
    r.setAx(function);
    r.setCx(uint16_t(cx));
    r.setDx(uint16_t(dx));
    callDriver(r);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// --- EventQueue -----------------------------------------------------------------------------

EventQueue::EventQueue() : buffer(new MouseEvent[16]) {}

EventQueue::~EventQueue() { delete[] buffer; }

bool EventQueue::push(int buttons, Point p) {
    // pushing_ turns away a push that starts while another is still storing, so two writers never
    // share a slot.
    if (pushing_) return false;
    pushing_ = true;
    bool stored = false;
    // Two slots stay free: the slot of the event just popped is not reused before the second
    // pop after it.
    if ((writeIndex + 1) % capacity != readIndex && (writeIndex + 2) % capacity != readIndex) {
        buffer[writeIndex] = MouseEvent{int16_t(buttons), p.x, p.y};
        writeIndex = (writeIndex + 1) % capacity;
        stored = true;
    }
    pushing_ = false;
    return stored;
}

MouseEvent* EventQueue::pop() {
    if (isEmpty()) return nullptr;
    // A pointer into the ring, not a copy: the caller reads it before the slot can be filled
    // again.
    MouseEvent* event = &buffer[readIndex];
    readIndex = (readIndex + 1) % capacity;
    return event;
}

// --- Mouse ----------------------------------------------------------------------------------

Mouse::Mouse(Screen* screen_, SpriteLibrary* cursorLibrary_)
    : screen(screen_), cursorLibrary(cursorLibrary_) {
    if (cursorLibrary) {
        cursor = cursorLibrary->get(mousepointer::Busy);
        cursorNumber = mousepointer::Busy;
        hotSpot = Point(cursor->hotSpotX, cursor->hotSpotY);
    }
    // Hidden and busy during setup, so a driver call can neither draw nor move the pointer before
    // the pointer and its background exist.
    hideCount = 1;
    busyCount = 1;
    ready = 0;

    platform::RealModeRegs reset;
    reset.setAx(0);
    callDriver(reset);
    // Driver function 0 leaves 0 in AX when no driver is installed.
    if (reset.ax() == 0) {
        // A throwing constructor runs no destructor, so the busy sprite taken above is handed back
        // here.
        if (cursor) cursorLibrary->release(cursor);
        const char* text = getString(texts::NoMouseDriver);
        // Without the language file the player still learns what is missing.
        throw Error::format("%s", text[0] ? text : "No mouse driver was found.");
    }

    savedBackground = cursor ? new Image(cursor->width, cursor->height) : new Image();
    if (screen) {
        // Functions 7 and 8 limit the driver's horizontal and vertical range to the screen, and
        // 0Fh sets the mickey-to-pixel ratio. placeAt then centres the pointer through function 4,
        // e.g. at (320, 240) on 640 x 480.
        driverFunction(7, 0, screen->width - 1);
        driverFunction(8, 0, screen->height - 1);
        driverFunction(0x0F, MickeysPer8Pixels, MickeysPer8Pixels);
        placeAt(Point(screen->width / 2, screen->height / 2));
    }
    rawX = position.x;
    rawY = position.y;

    lastButtons = 0;
    activeMouse = this;
    platform::mouseSetUserRoutine(AllEvents, &Mouse::userRoutine);

    // forceShow draws the pointer and drops hideCount to 0. Its catchUp sees busyCount 1, moves to
    // any raw position reported meanwhile and lowers busyCount to 0.
    forceShow();
    busyCount = 0;
    ready = 1;
}

Mouse::~Mouse() {
    if (cursorLibrary && cursorNumber != NoCursor) cursorLibrary->releaseNumber(cursorNumber);
    // Busy and hide are raised before the driver is reset and the routine removed, so a last
    // interrupt does not draw.
    ++busyCount;
    if (hideCount == 0 && canDraw()) erase();
    ++hideCount;
    queue.flush();
    delete savedBackground;
    savedBackground = nullptr;
    driverFunction(0);
    platform::mouseSetUserRoutine(0, nullptr);
    if (activeMouse == this) activeMouse = nullptr;
}

bool Mouse::canDraw() const { return cursor && screen && savedBackground && savedBackground->pixels; }

void Mouse::erase() { screen->copyToDisplay(*savedBackground, drawPosition, Box()); }

void Mouse::draw() {
    screen->grabFromDisplay(*savedBackground, drawPosition);
    screen->drawKeyedOnDisplay(*cursor, drawPosition);
}

void Mouse::hideCursor() {
    ++busyCount;
    if (hideCount == 0 && canDraw()) erase();
    ++hideCount;
}

void Mouse::showCursor() {
    // Only the show that brings hideCount from 1 to 0 draws; deeper shows only count down.
    if (hideCount == 1 && canDraw()) draw();
    // An unmatched show must not wrap the count and hide the pointer for good.
    if (hideCount > 0) --hideCount;
    catchUp();
}

void Mouse::forceShow() {
    hideCount = 1;
    showCursor();
}

void Mouse::catchUp() {
    // Only the outermost catchUp (busyCount 1) moves the pointer; inner ones only lower the count.
    // Example: hide, hide, show, show raise busy to 2. The first catchUp lowers it to 1, and the
    // second moves the pointer and leaves 0.
    if (busyCount == 1 && (rawX != position.x || rawY != position.y)) {
        bool visible = hideCount == 0 && canDraw();
        if (visible) erase();
        setPosition(Point(rawX, rawY));
        if (visible) draw();
    }
    if (busyCount > 0) --busyCount;
}

void Mouse::setPosition(Point p) {
    position = p;
    // Example: a hand at (100, 50) with hot spot (3, 2) draws the sprite from (97, 48).
    drawPosition = Point(p.x - hotSpot.x, p.y - hotSpot.y);
    rawX = p.x;
    rawY = p.y;
}

void Mouse::placeAt(Point p) {
    setPosition(p);
    driverFunction(4, p.x, p.y);
}

void Mouse::moveTo(Point p) {
    hideCursor();
    placeAt(p);
    showCursor();
}

void Mouse::setCursor(int number) {
    // The new sprite is taken before the old number is released at the end. From rest, busy goes
    // to 1 and hideCursor erases and makes it 2. The first catchUp only brings it to 1, then
    // showCursor draws the new shape, moves it to the hand and ends at 0.
    if (number == cursorNumber || !cursorLibrary) return;
    Sprite* sprite = cursorLibrary->get(number);
    ++busyCount;
    hideCursor();
    int previous = cursorNumber;
    cursor = sprite;
    cursorNumber = uint8_t(number);
    // The background buffer must match the new sprite's size before the next draw grabs into it.
    savedBackground->resize(sprite->width, sprite->height);
    hotSpot = Point(sprite->hotSpotX, sprite->hotSpotY);
    drawPosition = Point(position.x - hotSpot.x, position.y - hotSpot.y);
    catchUp();
    showCursor();
    if (previous != NoCursor) cursorLibrary->releaseNumber(previous);
}

void Mouse::copyToDisplay(Image& image, Point p, Box b) {
    if (b.w == 0) b = Box(0, 0, image.width, image.height);
    Rect source;
    source.setRect(0, 0, image.width, image.height);
    ++busyCount;
    // When there is nothing to copy, catchUp still lowers the busy count raised above.
    if (!screen || !image.pixels || source.clipSource(p, b) != 0) {
        catchUp();
        return;
    }
    // The pointer is composed in only while it is shown: a hidden pointer must not appear
    // with the copy (its saved background is taken afresh when it is shown again).
    Box under;
    if (hideCount == 0 && canDraw())
        under = intersectBoxes(Box(p.x, p.y, b.w, b.h),
                               Box(drawPosition.x, drawPosition.y, cursor->width, cursor->height));
    const bool composed = under.w > 0;
    // Offsets of the overlap: ix and iy into the source image, cx and cy into the pointer sprite.
    const int ix = b.x + (under.x - p.x), iy = b.y + (under.y - p.y);   // in the image
    const int cx = under.x - drawPosition.x, cy = under.y - drawPosition.y;   // in the pointer
    if (composed) {
        const uint8_t key = cursor->keyColour;
        for (int r = 0; r < under.h; ++r) {
            uint8_t* pixels = image.row(iy + r) + ix;
            const uint8_t* pointer = cursor->row(cy + r) + cx;
            // The image pixels under the pointer become its saved background, so a later erase
            // restores the new content; then the sprite's non-key pixels are painted over the
            // image.
            memcpy(savedBackground->row(cy + r) + cx, pixels, size_t(under.w));
            for (int c = 0; c < under.w; ++c)
                if (pointer[c] != key) pixels[c] = pointer[c];
        }
    }
    screen->copyToDisplay(image, p, b);
    // The image is put back from the saved background, removing the painted pointer.
    if (composed) {
        for (int r = 0; r < under.h; ++r)
            memcpy(image.row(iy + r) + ix, savedBackground->row(cy + r) + cx, size_t(under.w));
    }
    catchUp();
}

MouseEvent* Mouse::pollEvent() { return queue.pop(); }

MouseEvent* Mouse::waitEvent() {
    while (queue.isEmpty()) platform::yield();
    return queue.pop();
}

void Mouse::flushEvents() { queue.flush(); }

void Mouse::userRoutine(uint16_t, uint16_t buttons, int16_t, int16_t) {
    // Runs on its own stack in the driver's interrupt; a nested call returns at once.
    static bool entered = false;
    if (entered || !activeMouse) return;
    entered = true;
    activeMouse->handleDriverEvent(buttons);
    entered = false;
}

void Mouse::handleDriverEvent(uint16_t driverButtons) {
    platform::RealModeRegs motion;
    motion.setAx(0x0B);
    callDriver(motion);
    // Without a screen the clamp uses 640 x 480.
    const int maxX = (screen ? screen->width : 640) - 1;
    const int maxY = (screen ? screen->height : 480) - 1;
    // Function 0Bh returns the motion counted since its last call as signed values in CX and DX.
    // They are added to the raw position and clamped: 630 + 20 on a 640-wide screen gives 639.
    const int16_t x = int16_t(clampInt(rawX + int16_t(motion.cx()), 0, maxX));
    const int16_t y = int16_t(clampInt(rawY + int16_t(motion.dx()), 0, maxY));
    const bool moved = x != rawX || y != rawY;
    rawX = x;
    rawY = y;
    buttons = int16_t(driverButtons);

    // While the main code is busy only rawX and rawY change; its catchUp moves the drawn pointer
    // later.
    if (moved && busyCount == 0) {
        bool visible = hideCount == 0 && canDraw();
        if (visible) erase();
        setPosition(Point(rawX, rawY));
        if (visible) draw();
    }
    if (buttons != lastButtons) {
        // Only buttons newly down are queued: last 1 (left held) and now 3 gives 2 (right).
        // Releases only update lastButtons.
        int pressed = buttons & ~lastButtons;
        // Queued where the hand is now, even while the pointer waits for the main code.
        if (pressed) queue.push(pressed, Point(rawX, rawY));
        lastButtons = buttons;
    }
}
