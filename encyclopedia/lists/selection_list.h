// The titles of a section's pages in one or two columns of a list page. The pointer or the
// arrow keys highlight a title; the chosen row is the page the list page opens. Rows of the
// second column follow those of the first in page order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/rect.h"

class EncyclopediaBrowser;
class Font;

// Titles are cut at this length.
constexpr int ListTitleLimit = 59;

class SelectionList {
public:
    static constexpr int NoRow = 255;
    static constexpr uint8_t TitleColour = 240;
    static constexpr uint8_t HighlightColour = 248;
    static constexpr uint8_t BiographyHighlightColour = 60;

    struct Entry {
        std::string title;
        std::string second;  // the line after a '^'; empty for none
    };

    // Counts the section's pages and draws their titles.
    void build(EncyclopediaBrowser& browser, int font);
    // The pointer at p within the column (1-based): the row under it is highlighted, the one
    // before drawn plain again; leaving (or a pointer above the column) clears it.
    void hover(Point p, int column, bool leaving);
    // Direction 1 or -1: the pointer one row down or up in its column. A jump (F1, F2, Left,
    // Right) puts it into the column at its height. The new pointer; x 0 when a jump could
    // not be made.
    Point moveHighlight(int direction, int column, bool jump, Point pointer);
    void free();

    int highlighted(int column) const;
    int rows(int column) const;
    // The page of a row of a column (1-based).
    int pageOf(int column, int row) const;
    // The row of a column under a y within it; NoRow when none.
    int rowAt(int column, int y) const;
    // Where a row's title is drawn, within its column.
    int titleTop(int column, int row) const;
    Box columnBox(int column) const;

    int entryCount = 0;
    std::vector<Entry> entries;
    std::vector<int> highlightedRows;   // per column, 1-based (slot 0 unused)
    std::vector<uint8_t> highlightDrawn;
    std::vector<Box> columns;
    EncyclopediaBrowser* browser = nullptr;
    const Font* font = nullptr;
    uint8_t fontIndex = 0;
    uint8_t twoLine = 1;
    int32_t keyboardRow = 0;

private:
    struct Geometry {
        int rows = 0;
        int rowHeight = 1;
        int spread = 0;
    };
    Geometry geometry(int column) const;
    void drawTitle(int column, int row, uint8_t colour);
};

// A page's title as the list shows it: from two bytes after its start up to the first '(' or
// '~' (a CR read as a blank, LF left out), and a second line after "~^". Cut at the limit;
// true when it had to be.
bool readListTitle(const uint8_t* text, int32_t size, int32_t at, SelectionList::Entry& entry);
