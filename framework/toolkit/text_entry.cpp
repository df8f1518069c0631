#include "framework/toolkit/text_entry.h"

#include <cstring>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/core/tick_timer.h"

TextEntry::TextEntry(Widget* parent_, Box r, char* buffer_, int bufferLength, int font)
    : Widget(parent_, r), buffer(buffer_), maxLength(bufferLength > 0 ? bufferLength - 1 : 0),
      fontNumber(uint8_t(font)), cursor(0) {
    cursor = length();
}

TextEntry::~TextEntry() {
    Widget* root = this;
    while (root->parent) root = root->parent;
    // While the dialog itself is being destroyed it is no longer a Dialog here, and nothing
    // is left to clear.
    if (Dialog* d = dynamic_cast<Dialog*>(root); d && d->focusedEntry == this) d->focusedEntry = nullptr;
}

uint16_t TextEntry::filter(uint16_t key) { return key; }

uint16_t DigitsEntry::filter(uint16_t key) {
    uint8_t c = uint8_t(key);
    return c >= '0' && c <= '9' ? key : 0;
}

uint16_t FileNameEntry::filter(uint16_t key) {
    uint8_t c = uint8_t(key);
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return 0;
    if (key >= 'a' && key <= 'z') key = uint16_t(key - 'a' + 'A');
    return key;
}

int32_t TextEntry::length() const {
    if (!buffer) return 0;
    return int32_t(strnlen(buffer, size_t(maxLength)));
}

void TextEntry::clampCursor() {
    int32_t n = length();
    if (cursor > n) cursor = n;
    if (cursor < 0) cursor = 0;
}

void TextEntry::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!dialog || !buffer) return;
    if (!dialog->focusedEntry) {
        dialog->focusedEntry = this;
        focused = 1;
        markForRedraw();
    }
    if (event->buttons != 0 && !focused) {
        if (dialog->focusedEntry) dialog->focusedEntry->focused = 0;
        dialog->focusedEntry = this;
        focused = 1;
        markForRedraw();
    }
    if (!focused || event->key == 0) return;

    // A text that is not ours may have changed under us.
    clampCursor();
    int32_t n = length();
    uint16_t key = event->key;
    switch (key) {
    case 27:
        buffer[0] = 0;
        cursor = 0;
        return;   // left in the event: a Cancel button still sees it
    case 8: case 127: case 0x800E:
        if (cursor > 0) {
            --cursor;
            memmove(buffer + cursor, buffer + cursor + 1, size_t(n - cursor));
        }
        break;
    case 0x8053: case 0x8093: case 0x80A3:
        if (cursor < n) memmove(buffer + cursor, buffer + cursor + 1, size_t(n - cursor));
        break;
    case 0x804B: case 0x8073: case 0x809B:
        if (cursor > 0) --cursor;
        break;
    case 0x804D: case 0x8074: case 0x809D:
        if (cursor < n) ++cursor;
        break;
    case 0x8047: case 0x8077: case 0x8097:
        cursor = 0;
        break;
    case 0x804F: case 0x8075: case 0x809F:
        cursor = n;
        break;
    default: {
        uint16_t accepted = filter(key);
        event->key = accepted;
        // Refused keys (0) are thereby consumed; other non-printables pass on.
        if (accepted < 32 || accepted > 126) return;
        if (n < maxLength) {
            memmove(buffer + cursor + 1, buffer + cursor, size_t(n - cursor + 1));
            buffer[cursor] = char(accepted);
            ++cursor;
        }
        break;
    }
    }
    markForRedraw();
    event->key = 0;
}

namespace {
uint8_t cursorColourNow() { return (tickTimer && (tickTimer->tick & 0x10)) ? 56 : 20; }
} // namespace

TextEntry::Look TextEntry::look() const {
    Look l;
    // FNV-1a over the text as it would be drawn.
    uint32_t hash = 2166136261u;
    for (int32_t i = 0, n = length(); i < n; ++i) hash = (hash ^ uint8_t(buffer[i])) * 16777619u;
    l.textHash = hash ^ uint32_t(length());
    l.cursor = cursor;
    l.focused = focused;
    l.cursorColour = focused ? cursorColourNow() : 0;
    l.at = absolutePosition();
    return l;
}

void TextEntry::refresh() {
    if (!(flags & NeedsRedraw)) return;
    if (remarked_ && buffer) {
        clampCursor();
        if (look() == painted_) return;   // stays marked: looked at again next pass
    }
    flags &= uint8_t(~NeedsRedraw);
    draw();
}

void TextEntry::draw() {
    remarked_ = false;
    Viewport vp = screenViewport();
    if (!vp.image) return;
    clampCursor();
    vp.clear(255);
    uint8_t cursorColour = cursorColourNow();
    vp.bevel(0, 0, vp.w, vp.h, 242, 250);
    Font* font = getFont(fontNumber);
    if (font) {
        int fh = font->height;
        int by = (h - fh) / 2;
        vp.bevel(2, by - 2, vp.w - 4, fh + 4, 242, 250);
        vp.fillRect(3, by - 1, vp.w - 6, fh + 2, 240);
        TextStyle style(&vp, fontNumber);
        style.setPen(Point(4, by));
        int32_t n = length();
        for (int32_t i = 0; i < n; ++i) {
            if (focused && i == cursor) {
                style.colour = 63;
                style.secondColour = cursorColour;
                style.flags = 0;
            } else {
                style.colour = 255;
                style.flags = TextTransparent;
            }
            style.drawChar(uint8_t(buffer[i]));
        }
        if (focused && cursor == n) vp.fillRect(style.pen.x, style.pen.y, font->charWidth(' '), fh, cursorColour);
    }
    invalidate();
    painted_ = look();
    if (focused) {
        markForRedraw();
        remarked_ = true;
    }
}
