#include "framework/toolkit/dialog.h"

#include "framework/display/graphics_system.h"
#include "framework/core/idle_task.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "platform/devices/keyboard.h"

namespace {

// Every program that runs screens asks for missing data files through a box from the start
// (before the graphics start, the box still throws the question as an Error).
struct RetryBoxInstaller {
    RetryBoxInstaller() { installDataFileRetryBox(); }
} retryBoxInstaller;

} // namespace

uint16_t readPassKey() {
    if (!platform::keyAvailable()) return 0;
    int c = platform::readKey();
    if (c != 0) return uint16_t(c & 0xFF);
    return uint16_t(0x8000 | (platform::readKey() & 0xFF));
}

Dialog::Dialog(Dialog* parentDialog) : WidgetGroup(nullptr, Box(0, 0, 640, 480)), linkedParent(parentDialog) {}

Dialog::~Dialog() { focusedEntry = nullptr; }

int Dialog::query() { return 0; }
void Dialog::poll() {}
void Dialog::setStatusText(const char*) {}
void Dialog::pinStatusMessage(const char*) {}

void Dialog::drawNow() {
    flags &= uint8_t(~NeedsRedraw);
    dialogFlags &= uint8_t(~FullRedraw);
    draw();
}

bool Dialog::drawnAndShown() const {
    if (closing() || (dialogFlags & FullRedraw) || drawPending()) return false;
    // A box run from the poll leaves its own pointer until the next pass sets the screen's.
    const Mouse* mouse = graphicsSystem.mouse;
    if (mouse && mouse->cursorLibrary && mouse->cursorNumber != uint8_t(passCursor)) return false;
    const Screen* screen = currentScreen;
    return !screen || (screen->dirtyCount() == 0 && !screen->paletteChangePending && !screen->fading);
}

int32_t Dialog::run() {
    while (!closing()) step();
    return result;
}

void Dialog::step() {
    statusSet = 0;
    passCursor = defaultCursor;
    if (dialogFlags & FullRedraw) {
        markForRedraw();
        dialogFlags &= uint8_t(~FullRedraw);
    }
    refresh();
    Mouse* mouse = graphicsSystem.mouse;
    if (currentScreen) currentScreen->update();

    InputEvent event;
    event.inside = 0;
    if (mouse) {
        event.x = mouse->position.x;
        event.y = mouse->position.y;
    }
    event.key = readPassKey();

    bool delivered = false;
    if (mouse) {
        while (const MouseEvent* m = mouse->pollEvent()) {
            event.buttons = m->buttons;
            event.x = m->x;
            event.y = m->y;
            handleEvent(&event, this);
            delivered = true;
        }
    }
    if (!delivered) {
        event.buttons = 0;
        if (mouse) {
            event.x = mouse->position.x;
            event.y = mouse->position.y;
        }
        handleEvent(&event, this);
    }

    if (!statusSet) setStatusText(nullptr);
    if (closing()) passCursor = ClosingCursor;
    if (mouse) mouse->setCursor(passCursor);
    idleTaskList.runAll();
    checkClose();
}

void Dialog::checkClose() {
    if (closing()) return;
    poll();
    if (linkedParent) {
        linkedParent->checkClose();
        if (linkedParent->closing()) close(-1);
    }
}
