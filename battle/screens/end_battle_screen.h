// The end of a fought battle: the picture of its outcome, the two commanders, the result and
// the losses, until a key or a click, which both linked machines leave together.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/graphics/rect.h"

struct BattleOutcome;

// Where the screen of a result puts its texts over its picture.
struct EndBattleLayout {
    const char* picture;
    Box commanders;
    Box report;
};

// By the outcome's result: 1 the Union won, 2 the Confederacy, anything else a draw.
const EndBattleLayout& endBattleLayout(uint8_t result);

// The commanders' font, and the report's: the large one, or font 0 when the set has no font 6.
constexpr int EndBattleCommandersFont = 2;
constexpr int EndBattleReportFont = 6;
int endBattleReportFont(int fontsLoaded);

// Each of the screen's two text buffers; a longer text is cut.
constexpr size_t EndBattleTextSize = 1000;

// The picture with its texts on the screen image, shown at the next update.
void drawEndBattleScreen(const BattleOutcome& outcome);

// The whole screen: drawn, then held until the player presses a key (an extended key is read
// whole) or a mouse button; in a linked game both machines meet before and after the wait.
void showEndBattleScreen(const BattleOutcome& outcome);
