// Headings and captions: the "~h" block for the page's heading area and "~H" inside the
// flowing text (first line large, the rest smaller, each centred and broken at blanks when
// too wide), and the "~j" caption block for the caption area.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Viewport;

// Fonts of the headings.
constexpr int HeadingFont = 8;
constexpr int HeadingSmallFont = 4;
constexpr int CaptionFont = 1;

// The closing '~' of a block whose text begins at `from` ("~^" continues the block); the
// size when there is none.
int32_t blockEnd(const uint8_t* text, int32_t size, int32_t from);

struct BlockLine {
    std::string text;
    int font = 0;
};

// The heading's lines as drawn in an area of that width: line ends and "~^" break it, commas
// are dropped, lines too wide are broken at blanks (and after a " / ").
std::vector<BlockLine> headingLines(const uint8_t* text, int32_t from, int32_t to, int width, bool threeColumns);
// The height the lines take.
int blockHeight(const std::vector<BlockLine>& lines);
// Draws the lines centred across the viewport from y on.
void drawBlockLines(Viewport& viewport, const std::vector<BlockLine>& lines, int y);

// A "~h" block: its lines centred across and down the area.
void drawHeadingBlock(Viewport& viewport, const uint8_t* text, int32_t from, int32_t to, bool threeColumns);
// A "~j" block: each line centred in the caption font, the next a font height + 2 lower; a
// line whose line end is followed by 'l' is drawn from the left edge, centred down the area.
void drawCaptionBlock(Viewport& viewport, const uint8_t* text, int32_t from, int32_t to);

// A string in one of the fonts, transparent, from a point of the viewport.
void drawString(Viewport& viewport, int font, int x, int y, const std::string& s, uint8_t colour);
int stringWidth(int font, const std::string& s);
int fontHeight(int font);
