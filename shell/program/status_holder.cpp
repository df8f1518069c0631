/*
 * Implements the status line. StatusHolder keeps an owned copy of the last text and calls the
 * derived show only when the line would change, using pinned and shownEmpty to decide when a
 * redraw may be skipped. GameScreen routes the Dialog's status calls into it, and its refresh
 * clears shownEmpty after a full redraw so that the next empty text is drawn again. FrontEndScreen
 * draws its line in the colour read from its background picture.
 */
#include "shell/program/status_holder.h"

#include <cstring>

#include "framework/graphics/font.h"
#include "framework/display/screen.h"
#include "framework/graphics/viewport.h"

namespace {

// A null text gives null. The copy includes the terminator, and the caller frees it with delete[].
char* copyText(const char* t) {
    if (!t) return nullptr;
    size_t n = strlen(t) + 1;
    char* copy = new char[n];
    memcpy(copy, t, n);
    return copy;
}

constexpr uint8_t FrontEndTextColour = 240;

} // namespace

// --- StatusHolder -------------------------------------------------------------------------

StatusHolder::~StatusHolder() { delete[] text; }

void StatusHolder::setText(const char* t) {
    // A null text cannot blank a pinned message; a non-null text replaces the message and drops
    // the pin.
    if (!t && pinned) return;
    // The same text again leaves the line alone and keeps any pin.
    if (t && text && strcmp(t, text) == 0) return;
    // Every pass that no widget marks blanks the line: an empty line is drawn again only when
    // it would look otherwise.
    if (!t && !text && shownEmpty && !emptyLineMoved()) return;
    // Copy first: t may be the kept text itself.
    char* copy = copyText(t);
    delete[] text;
    text = copy;
    show(t ? text : nullptr);
    pinned = 0;
    shownEmpty = !t;
}

void StatusHolder::pinMessage(const char* t) {
    show(t);
    // The kept text stays as it is, so setting that same text afterwards is skipped by the
    // comparison.
    pinned = 1;
    shownEmpty = 0;
}

// --- GameScreen ---------------------------------------------------------------------------

GameScreen::GameScreen(const char* name, Dialog* linkedParent) : Dialog(linkedParent), LinkReceiver(name) {}

void GameScreen::poll() { pump(false); }

void GameScreen::refresh() {
    // A whole redraw paints over the line, so the next empty text has to be drawn again.
    if (needsRedraw()) shownEmpty = 0;
    Dialog::refresh();
}

void GameScreen::setStatusText(const char* t) {
    setText(t);
    statusSet = 1;
}

void GameScreen::pinStatusMessage(const char* t) { pinMessage(t); }

bool GameScreen::answerWhileClosing(const LinkMessage& message, bool closesSo) {
    // Only a peer's message on a closing screen is answered here.
    if (!closing() || !message.fromPeer) return false;
    answerUnasked(message, closesSo);
    return true;
}

// --- Front-end status line ----------------------------------------------------------------

uint8_t screenPixel(Point p) {
    Screen* screen = currentScreen;
    if (!screen || !screen->image || !screen->image->image) return 0;
    Image* image = screen->image->image;
    if (!image->pixels || p.x < 0 || p.y < 0 || p.x >= image->width || p.y >= image->height) return 0;
    // Pixels are stored row by row: (10, 1) on an image 640 wide reads pixels[650].
    return image->pixels[p.y * image->width + p.x];
}

void drawFrontEndStatusLine(uint8_t colour, const char* t) {
    Screen* screen = currentScreen;
    if (!screen || !screen->image || !screen->image->image) return;
    const Box& b = FrontEndStatusBox;
    Viewport v(screen->image->image, b);
    // The text is drawn transparent, so the box is cleared first to erase the old line.
    v.clear(colour);
    TextStyle style(&v, 0);
    style.colour = FrontEndTextColour;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    if (t) style.drawText(t);
    screen->invalidate(Box(v.x, v.y, v.w, v.h));
}

void FrontEndScreen::takeStatusColour() { statusColour = screenPixel(Point(FrontEndStatusBox.x, FrontEndStatusBox.y)); }

void FrontEndScreen::show(const char* t) { drawFrontEndStatusLine(statusColour, t); }
