// How page text flows into a text area: the next piece that takes room in a column (a line,
// a heading, a table), a block for another area, or the end of the page. Lines are built as
// the line drawer takes them: single line ends read as blanks, the codes kept, a final CR on
// a line that is not to be stretched.
#pragma once
#include <cstdint>
#include <string>

class Font;

// A link this long or longer is plain text.
constexpr int LinkLengthLimit = 59;

enum class UnitKind : uint8_t {
    Line,          // a line of flowing text
    FlowHeading,   // "~H": a heading inside the column
    Table,         // "~x" n
    HeadingBlock,  // "~h": drawn in the heading area, takes no room here
    Caption,       // "~j": drawn in the caption area, takes no room here
    PageEnd,       // "@@"
    TextEnd,       // "@@@"
    FileEnd,       // the NUL after the file, or its end
};

// The mark-up state the layout carries from line to line.
struct LayoutState {
    bool bold = false;
    bool single = false;
};

struct LayoutUnit {
    UnitKind kind = UnitKind::FileEnd;
    int32_t begin = 0;
    int32_t end = 0;        // where the next unit begins
    std::string line;       // Line: the text for the line drawer
    int advance = 0;        // Line: how far the pen moves down after it
    int32_t blockFrom = 0;  // blocks and flow headings: their text
    int32_t blockTo = 0;
};

struct LayoutSource {
    const uint8_t* text = nullptr;
    int32_t size = 0;
    const Font* font = nullptr;
};

// The unit that begins at pos in an area of that width.
LayoutUnit nextUnit(const LayoutSource& source, int32_t pos, int width, LayoutState& state);

// How far a line moves the pen down: the font height + 2.
int lineAdvance(const Font* font);
