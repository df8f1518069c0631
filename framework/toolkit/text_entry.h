// A one-line editable text field on a caller's buffer. It takes its dialog's keyboard focus,
// edits in place, blinks a cursor and passes on the keys it does not use, so Enter and Esc
// still reach the dialog's buttons.
#pragma once
#include <cstdint>

#include "framework/toolkit/widget.h"

class TextEntry : public Widget {
public:
    char* buffer;         // not owned; NUL-terminated
    int32_t maxLength;    // the buffer size minus 1
    uint8_t fontNumber;
    int32_t cursor;       // 0 to the text length
    uint8_t focused = 0;

    TextEntry(Widget* parent, Box rect, char* buffer, int bufferLength, int fontNumber);
    // Gives up the dialog's focus when it has it, so the dialog never holds a freed entry.
    ~TextEntry() override;

    // A focused entry is marked again after every draw so that its cursor blinks; while
    // nothing it shows has changed since, the repaint (and the copy to the display) is saved.
    void refresh() override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
    // The key (possibly changed) to accept it, 0 to refuse it. Accepts every key.
    virtual uint16_t filter(uint16_t key);

    // The text length, never beyond maxLength.
    int32_t length() const;
    // Puts the cursor back within the text after someone else changed the buffer.
    void clampCursor();

private:
    // What the last paint showed.
    struct Look {
        uint32_t textHash = 0;
        int32_t cursor = -1;
        uint8_t focused = 0;
        uint8_t cursorColour = 0;
        Point at;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    Look painted_;
    bool remarked_ = false;   // the pending mark is the entry's own
};

// Accepts only the digits 0 to 9.
class DigitsEntry : public TextEntry {
public:
    using TextEntry::TextEntry;
    uint16_t filter(uint16_t key) override;
};

// Accepts letters, digits and "_", letters made capitals.
class FileNameEntry : public TextEntry {
public:
    using TextEntry::TextEntry;
    uint16_t filter(uint16_t key) override;
};
