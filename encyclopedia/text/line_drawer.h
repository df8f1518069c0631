// One line of page text drawn into a text area: bold and single-line codes, links recorded in
// the link table and drawn in the link colour, and the blanks widened so that the line fills
// the area, the last word set against the right edge.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"

class Font;
class TextStyle;
struct LinkTable;

// The mark-up state that lasts from line to line.
struct LineState {
    bool bold = false;
    bool single = false;
};

// How justification spreads the spare pixels of a line over its blanks: each blank gets
// `each`; the first |remainder| blanks one pixel more, or one less when it is negative.
struct BlankSpread {
    int each = 0;
    int remainder = 0;
    int extra(int blank) const {
        int r = remainder < 0 ? -remainder : remainder;
        return each + (blank < r ? (remainder < 0 ? -1 : 1) : 0);
    }
};
BlankSpread spreadBlanks(int spare, int blanks);

constexpr uint8_t TextColour = 240;
constexpr uint8_t LinkColour = 23;

struct LineTarget {
    TextStyle* style = nullptr;        // the area's style: its viewport, font and pen
    int areaWidth = 0;
    Point areaOnScreen;                // where the area lies on the screen
    LineState* state = nullptr;
    LinkTable* links = nullptr;
    // The page index, to colour links whose page exists.
    const uint8_t* index = nullptr;
    int32_t indexSize = 0;
};

// Draws the line (a NUL-terminated buffer the drawer may shorten) from the style's pen. A
// final CR marks a line that is not stretched (the end of a paragraph); a line without
// blanks is not stretched either.
void drawJustifiedLine(LineTarget& target, char* line);

// The width of n bytes as drawn (each character's width + 1).
int textWidth(const Font* font, const char* text, int n);
// True when the link's text names a page: an index keyword, or one of the two tactics pages.
bool linkHasPage(const uint8_t* index, int32_t indexSize, const char* text);
