// Dialogs: the full-screen root of a widget tree, run modally one pass at a time by step().
//
// The owner constructs it, calls step() until closing() is true, reads the result and
// destroys it. Every screen, message box, popup menu, form and file requester is one.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"
#include "data/art/mice.h"

class TextEntry;

class Dialog : public WidgetGroup {
public:
    static constexpr uint8_t FullRedraw = 1;
    static constexpr uint8_t Closing = 2;
    static constexpr int8_t ClosingCursor = mousepointer::Busy;

    // The entry with the keyboard focus; set and moved by the entries themselves.
    TextEntry* focusedEntry = nullptr;
    // When it closes, this dialog closes too, with result -1.
    Dialog* linkedParent = nullptr;
    uint8_t dialogFlags = FullRedraw;
    // Set by an owner that wants this screen's clock to stand still; read by the game screens.
    uint8_t pause = 0;
    int32_t result = 0;
    int8_t passCursor = mousepointer::Plain;
    int8_t defaultCursor = mousepointer::Plain;
    // Set by the game screens' setStatusText; when still clear after a pass's events, the
    // status line is cleared.
    uint8_t statusSet = 0;

    explicit Dialog(Dialog* linkedParent = nullptr);
    ~Dialog() override;

    virtual int query();
    // Per-pass work; runs at the end of every pass in which the dialog is not closing.
    virtual void poll();
    virtual void setStatusText(const char* text);
    virtual void pinStatusMessage(const char* text);

    // One pass of the screen loop.
    void step();
    // The close walk: polls this dialog and its linked parents, closing this one (result -1)
    // when a parent has closed.
    void checkClose();

    void close(int32_t value) {
        result = value;
        dialogFlags |= Closing;
    }
    bool closing() const { return dialogFlags & Closing; }
    // Whether a pass would draw and show nothing: not closing, no whole redraw asked, nothing of
    // the tree marked, the pass's pointer shown, nothing of the screen image waiting for the
    // display.
    bool drawnAndShown() const;
    // Draws the whole tree now, so the first update already shows it.
    void drawNow();
    // step() until the dialog closes; returns the result.
    int32_t run();
};

// Reads the key of a pass without waiting: 0 when none, the character, or 0x8000 plus the
// scan code for an extended key.
uint16_t readPassKey();
