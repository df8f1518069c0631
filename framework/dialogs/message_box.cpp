/*
 * Builds and runs the general question box: a message, an optional one-line entry and a row of
 * equal buttons. The constructor measures everything, clamps the box to 640x480, saves the covered
 * area and lays out the widgets. Each button takes ownership of its label copy. runMessageBoxAt
 * throws the message as an Error when graphics are not running, else it shows the box and returns
 * its result. installDataFileRetryBox routes the data-file retry hook here.
 */
#include "framework/dialogs/message_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/label.h"
#include "framework/files/language.h"
#include "framework/toolkit/push_button.h"
#include "framework/display/screen.h"
#include "framework/toolkit/text_entry.h"

namespace {

constexpr int MessageFont = 2;
constexpr int ButtonFont = 1;

// Width of a line as the box measures it: each character's width + 1.
int lineWidth(const Font* font, const char* from, const char* to) {
    int w = 0;
    // Each character counts its width plus 1: three characters 6 wide measure 21.
    for (const char* p = from; p < to; ++p) w += font->charWidth(uint8_t(*p)) + 1;
    return w;
}

// Splits "a|b|c" into heap copies.
std::vector<char*> splitLabels(const char* buttons) {
    std::vector<char*> labels;
    // A null button text gives one empty label, and "a||b" gives three labels with an empty middle
    // one.
    const char* start = buttons ? buttons : "";
    for (;;) {
        const char* bar = strchr(start, '|');
        size_t n = bar ? size_t(bar - start) : strlen(start);
        char* copy = new char[n + 1];
        memcpy(copy, start, n);
        copy[n] = 0;
        labels.push_back(copy);
        if (!bar) break;
        start = bar + 1;
    }
    return labels;
}

// Retry questions open with no linked parent.
int retryBox(const char* message, const char* buttons) { return runMessageBox(nullptr, message, buttons); }

} // namespace

void installDataFileRetryBox() { setDataFileRetryHook(retryBox); }

MessageBox::MessageBox(Dialog* linked, Point position, const char* message, const char* buttons,
                       char* entryBuffer, int bufferLength, bool digitsOnly)
    : Dialog(linked) {
    if (!message) message = "";
    Font* textFont = getFont(MessageFont);
    Font* buttonFont = getFont(ButtonFont);

    std::vector<char*> labels = splitLabels(buttons);
    int k = int(labels.size());
    int tw = 8, th = 8, bw = 8, bh = 8, ew = 0, eh = 0;
    if (textFont) {
        Point extent = textFont->textExtent(message);
        tw += extent.x;
        th += extent.y;
    }
    if (buttonFont) {
        int widest = 0, mostLines = 1;
        for (char* label : labels) {
            int lines = 1;
            const char* lineStart = label;
            for (const char* p = label;; ++p) {
                // Labels split into lines at CR (13). The widest line over all labels sets the
                // width shared by every button, and the most lines sets their height.
                if (*p == 13 || *p == 0) {
                    widest = std::max(widest, lineWidth(buttonFont, lineStart, p));
                    if (*p == 0) break;
                    ++lines;
                    lineStart = p + 1;
                }
            }
            mostLines = std::max(mostLines, lines);
        }
        bw += widest;
        bh += buttonFont->height * mostLines;
    }
    if (entryBuffer && textFont) {
        // The entry fits bufferLength + 1 of the widest-looking letter plus 4: a 'W' 7 wide and
        // length 5 give 8 * 6 + 4 = 52.
        ew = (textFont->charWidth('W') + 1) * (bufferLength + 1) + 4;
        eh = textFont->height + 8;
    }
    // The box fits a row of k buttons each 2 wider than bw, the message or the entry, whichever is
    // widest, plus 8.
    int W = std::max({(bw + 2) * k, tw, ew}) + 8;
    int H = th + bh + 12 + (entryBuffer ? eh + 4 : 0);
    W = std::min(W, 640);
    H = std::min(H, 480);

    // A negative coordinate centres the box on that axis of the 640x480 screen.
    int cx = position.x < 0 ? 320 : position.x;
    int cy = position.y < 0 ? 240 : position.y;
    int left = std::max(cx - W / 2, 0);
    int top = std::max(cy - H / 2, 0);
    // Right and bottom are clamped after left and top; since W and H are capped at the screen
    // size, left and top stay at least 0.
    if (left + W > 640) left = 640 - W;
    if (top + H > 480) top = 480 - H;

    savedPosition = Point(left, top);
    savedBackground.resize(W, H);
    grabScreenArea(savedBackground, savedPosition);

    // If building a widget throws, the labels not yet handed to a button are freed and the
    // exception goes on.
    try {
        Widget** top_ = allocateChildren(1);
        auto* panel = new BackdropPanel(this, Box(left, top, W, H), systemsprite::Panel, 242, 250);
        top_[0] = panel;
        Widget** items = panel->allocateChildren(1 + (entryBuffer ? 1 : 0) + k);
        int i = 0;
        items[i++] = new TextLabel(panel, Box((W - tw) / 2, 4, tw, th), message, MessageFont,
                                   TiledWith{systemsprite::MessageText}, 242, 250, 240);
        if (entryBuffer) {
            Box r((W - ew) / 2, th + 8, ew, eh);
            items[i++] = digitsOnly ? static_cast<TextEntry*>(new DigitsEntry(panel, r, entryBuffer, bufferLength, MessageFont))
                                    : new TextEntry(panel, r, entryBuffer, bufferLength, MessageFont);
        }
        // The buttons are spread with equal gaps: W 200, bw 50 and k 2 give (200 - 100) / 3 = 33.
        int gap = (W - bw * k) / (k + 1);
        for (int j = 0; j < k; ++j) {
            uint16_t hotkey = j == 0 ? 13 : j == 1 ? 27 : uint16_t(uint8_t(labels[size_t(j)][0]));
            items[i++] = new PushButton(panel, Box(gap + j * (gap + bw), H - bh - 4, bw, bh), ButtonFont, j,
                                        labels[size_t(j)], hotkey, true);
            // Nulling the slot keeps the catch block from freeing a label a button already holds.
            labels[size_t(j)] = nullptr;   // the button owns it now
        }
    } catch (...) {
        for (char* label : labels) delete[] label;
        throw;
    }
}

MessageBox::~MessageBox() { restoreScreenArea(savedBackground, savedPosition); }

int runMessageBoxAt(Dialog* linked, Point position, const char* message, const char* buttons) {
    // Without graphics the message cannot be shown, so it is thrown as an Error.
    if (!graphicsStarted()) throw Error::format("%s", message ? message : "");
    MessageBox box(linked, position, message, buttons);
    if (graphicsSystem.screen) graphicsSystem.screen->requestFade(20);
    box.drawNow();
    return box.run();
}

int runMessageBox(Dialog* linked, const char* message, const char* buttons) {
    return runMessageBoxAt(linked, Point(-1, -1), message, buttons);
}
