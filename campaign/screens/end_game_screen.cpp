#include "campaign/screens/end_game_screen.h"

#include "campaign/game/campaign_game.h"
#include "data/texts/names.h"
#include "framework/core/tick_timer.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"

namespace {

constexpr uint32_t MouseDeafTicks = TicksPerSecond / 2;

} // namespace

int16_t endOfWarHeadline(uint8_t kind, uint8_t winner) {
    // Early ends first in the texts, then decisive, then narrow; the Union before the South.
    const int row = kind == 2 ? 0 : kind == 1 ? 1 : 2;
    return int16_t(texts::EndOfWarText + row * 4 + (winner == 2 ? 2 : 0));
}

int16_t endOfWarBody(uint8_t kind, uint8_t winner) { return int16_t(endOfWarHeadline(kind, winner) + 1); }

EndGameScreen::EndGameScreen(const CampaignGame& game, uint8_t winner, uint8_t kind)
    : LinkReceiver("EndGame"), game(game), winner(winner), kind(kind) {
    shownAt = tickTimer ? uint32_t(tickTimer->tick) : 0;
    pump(true);
}

void EndGameScreen::draw() {
    showPicture("art\\screens\\endgame.lbm");
    if (!currentScreen || !currentScreen->image) return;
    Image* image = currentScreen->image->image;
    Viewport v(image, Box(4, 0, 632, 16));
    TextStyle dateStyle(&v, 2);
    dateStyle.flags = TextTransparent | TextCentreLines | TextWordWrap;
    dateStyle.print("%d %s %d", game.date.dayOfMonth, game.date.monthAbbreviation,
                    game.date.year);
    Viewport body(image, EndOfWarTextBox);
    TextStyle head(&body, fontSet && fontSet->count > EndOfWarHeadlineFont ? EndOfWarHeadlineFont : 0);
    head.flags = TextTransparent | TextCentreLines;
    head.drawText(getString(endOfWarHeadline(kind, winner)));
    const int headHeight = head.font ? head.font->height : 8;
    TextStyle text(&body, fontSet && fontSet->count > EndOfWarBodyFont ? EndOfWarBodyFont : 0);
    text.flags = TextTransparent | TextWordWrap;
    text.setPen(Point(0, int16_t(head.pen.y + 2 * headHeight)));
    text.drawText(getString(endOfWarBody(kind, winner)));
    Widget(nullptr, Box(0, 0, 640, 480)).invalidate();
}

void EndGameScreen::handleEvent(InputEvent* event, Dialog*) {
    // Clicks of the first half second were meant for the screen before.
    const bool mouseDeaf = tickTimer && uint32_t(tickTimer->tick) - shownAt < MouseDeafTicks;
    if (event->key || (event->buttons && !mouseDeaf)) close(0);
}

void EndGameScreen::poll() { pump(false); }

void showEndGame(CampaignGame& game, uint8_t winner, uint8_t kind) {
    Mouse* mouse = graphicsSystem.mouse;
    // The picture is shown without the pointer.
    if (mouse) mouse->hideCursor();
    EndGameScreen screen(game, winner, kind);
    try {
        screen.run();
        screen.pump(true);
    } catch (...) {
        if (mouse) mouse->showCursor();
        throw;
    }
    if (mouse) mouse->showCursor();
}

bool CampaignGame::checkEndOfWar() {
    const std::optional<WarEnd> end = endOfWar();
    if (!end) return false;
    showEndGame(*this, end->winner, end->kind);
    return true;
}
