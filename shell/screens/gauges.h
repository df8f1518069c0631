// The small gauges of the information panels: the three-part strength bar, the progress gauge
// with quarter marks, the campaign's victory gauge, and the grey-out of things not available.
#pragma once
#include <cstdint>

#include "framework/graphics/rect.h"
#include "framework/display/screen.h"

class Viewport;

// The first three counts of a strength summary: men present, men absent and the count that
// follows them.
struct StrengthCounts {
    int32_t present = 0;
    int32_t absent = 0;
    int32_t third = 0;
};

// Colours 100, 95 and 20 by share of the box's width (242 when the total is 0), with the
// total written over the bar at its left.
void drawStrengthBar(Viewport& viewport, const StrengthCounts& counts, Box box);

// Background 242, marks at a quarter, half and three quarters in 250, a fill of
// value x (width - 1) / maximum in 100, and the caption (may be null) over it. Callers pass
// maximum 255; a maximum of 0 or less fills nothing.
void drawProgressBar(Viewport& viewport, int32_t value, int32_t maximum, Box box, const char* caption);

// The victory balance in the campaign's status bar (518 x 22): the two sides' shares of the
// points (USA from the left in colour 58, CSA in 22), the marks of the two early-victory bounds
// (percent) and the balance mark (0 to 256), with the sides' victory flags of "art\game" at
// its ends.
// Draws only the gauge: the caller clears the bar first and invalidates it.
void drawVictoryGauge(Viewport& statusBar, int32_t usaPoints, int32_t csaPoints, int32_t lowerBound,
                      int32_t upperBound, int32_t balance);
// The width of the USA part of the 458-pixel bar, 0 to 458: a side's points below 0 count as
// 0, and the split is even when neither side has any.
int victoryGaugeShare(int32_t usaPoints, int32_t csaPoints);

// Squared distance of two colours.
unsigned colourDistance(const TrueColour& a, const TrueColour& b);

// Turns the box into the greys of the current screen palette. The grey table is made from the
// palette at the first call and kept for the run.
void greyOut(Viewport& viewport, Box box);
// The grey table (made now when there is none yet); null without a screen.
const uint8_t* greyTable();
// For tests: forget the table, so the next grey-out makes it from the palette of then.
void resetGreyTableForTest();
