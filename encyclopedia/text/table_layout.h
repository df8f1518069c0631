// Tables in page text: "~x" and a digit n (1 to 9) open a table of n columns. n header cells
// follow, separated by line ends, the last ended by '~'; then body cells "~c" digit (a column
// not right of the previous one starts a row), sub-heading rows "~s" ... '~', and "~x" (or an
// '@') ends the table.
#pragma once
#include <cstdint>

class Viewport;

// The columns of a table code at `at` ("~x" and a digit); 0 when it opens no table.
int tableColumns(const uint8_t* text, int32_t size, int32_t at);

struct TableLayout {
    int32_t end = 0;   // where the text after the table begins
    int bottom = 0;    // the pen's y below it
};

// Lays the table out from y on, drawing it when asked; the same result either way.
TableLayout layoutTable(Viewport& viewport, int font, const uint8_t* text, int32_t size, int32_t at, int y,
                        bool draw);
