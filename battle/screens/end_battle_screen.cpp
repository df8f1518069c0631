/*
 * Shows the end-of-battle screen. It picks a layout by the result, loads the layout's picture, and
 * writes the commanders' text and the report of result and losses onto the screen image. It then
 * holds until a key or a click. Each text passes through a fixed heap buffer, so a long one is cut
 * rather than overrun. In a linked game the link receiver is pumped around the wait so that both
 * machines leave together.
 */
#include "battle/screens/end_battle_screen.h"

#include <cstdio>
#include <memory>
#include <string>

#include "campaign/rules/battle_outcome.h"
#include "data/art/mice.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/graphics/font.h"
#include "framework/graphics/viewport.h"
#include "framework/toolkit/dialog.h"
#include "platform/devices/keyboard.h"
#include "shell/link/link_receiver.h"

namespace {

constexpr uint8_t Ink = 240;
constexpr uint8_t Highlight = 255;

const EndBattleLayout UnionVictory{"art\\screens\\victoryu.lbm", Box(286, 4, 350, 108), Box(0, 350, 640, 130)};
const EndBattleLayout ConfederateVictory{"art\\screens\\victoryc.lbm", Box(252, 4, 384, 108), Box(4, 406, 632, 72)};
const EndBattleLayout Draw{"art\\screens\\victoryn.lbm", Box(4, 4, 632, 108), Box(4, 403, 632, 74)};

// Heap buffers, as large as the screen has always had them, filled no further than they hold.
using TextBuffer = std::unique_ptr<char[]>;

TextBuffer bufferOf(const std::string& text) {
    // snprintf keeps at most EndBattleTextSize - 1 characters and always ends the buffer with a
    // terminator.
    TextBuffer b(new char[EndBattleTextSize]);
    std::snprintf(b.get(), EndBattleTextSize, "%s", text.c_str());
    return b;
}

// A key or any queued mouse event ends the wait; without a mouse only keys count.
bool inputWaiting(Mouse* mouse) { return platform::keyAvailable() || (mouse && !mouse->queue.isEmpty()); }

} // namespace

const EndBattleLayout& endBattleLayout(uint8_t result) {
    if (result == 1) return UnionVictory;
    if (result == 2) return ConfederateVictory;
    return Draw;
}

// The font index must be below the count: with 6 fonts loaded (0 to 5) the report falls back to
// font 0.
int endBattleReportFont(int fontsLoaded) { return fontsLoaded > EndBattleReportFont ? EndBattleReportFont : 0; }

void drawEndBattleScreen(const BattleOutcome& outcome) {
    const EndBattleLayout& layout = endBattleLayout(outcome.result);
    showPicture(layout.picture);
    // Without a screen image the picture call is still made, but no text is drawn.
    if (!currentScreen || !currentScreen->image) return;
    Image* image = currentScreen->image->image;

    Viewport v(image, layout.commanders);
    TextStyle commanders(&v, EndBattleCommandersFont);
    commanders.colour = Ink;
    commanders.secondColour = Highlight;
    commanders.flags = TextTransparent | TextCentreLines | TextWordWrap | TextShadow;
    TextBuffer first = bufferOf(outcome.describeCommanders());
    commanders.drawText(first.get());

    // The one viewport is moved to the report box, so the commanders' text must be drawn before
    // this.
    v.setRect(layout.report.x, layout.report.y, layout.report.w, layout.report.h);
    // A null font set counts as no fonts loaded, which gives font 0.
    TextStyle report(&v, endBattleReportFont(fontSet ? fontSet->count : 0));
    report.setPen(Point(0, 0));
    report.colour = Highlight;
    report.secondColour = Ink;
    report.flags = TextTransparent | TextCentreLines | TextWordWrap | TextShadow | TextCentreBlock;
    // first is reused, and its old buffer is freed when the new one replaces it.
    first = bufferOf(outcome.describeResult());
    TextBuffer second = bufferOf(outcome.describeLosses());
    report.print("%s\r\r%s", first.get(), second.get());
    // A temporary widget the size of the screen marks the whole 640 x 480 image for update.
    Widget(nullptr, Box(0, 0, 640, 480)).invalidate();
}

void showEndBattleScreen(const BattleOutcome& outcome) {
    drawEndBattleScreen(outcome);
    Mouse* mouse = graphicsSystem.mouse;
    if (mouse) mouse->setCursor(mousepointer::Plain);
    // The screen is updated before the pause, so the picture is up while the old input drains.
    if (currentScreen) currentScreen->update();
    // Keys and clicks of the last moments of the battle are not meant for this screen.
    if (tickTimer) tickTimer->waitTicks(TicksPerSecond / 2);
    if (mouse) mouse->flushEvents();

    LinkReceiver receiver("EndBattle");
    // pump(true) meets the other machine before the wait, and pump(false) keeps the link serviced
    // during it.
    receiver.pump(true);
    while (!inputWaiting(mouse)) receiver.pump(false);
    // The input that ended the wait is read here, so it does not reach the next screen.
    if (platform::keyAvailable()) readPassKey();
    else if (mouse) mouse->pollEvent();
    receiver.pump(true);
    // The busy cursor stays for whatever follows this screen.
    if (mouse) mouse->setCursor(mousepointer::Busy);
}
