// The campaign's pictures as the screens show them, for a person to judge: the orders screen
// with its buttons, clock and victory gauge over "playscrn.lbm" (and the whole map when the
// data tree has it), the end of the war with a date and an account lettered as the game
// letters them, and the organisation screen's icons enlarged on its backdrop.
#include <string>
#include <vector>

#include "data/art/game.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "framework/media/lbm.h"
#include "tools/kit/art/modules/board.h"
#include "tools/kit/art/modules/game_art.h"

namespace kit::art {

namespace {

void tile(Board& board, int n, Box b) {
    const SpriteSource& s = board.sprite(n);
    for (int y = b.y; y < b.y + b.h; y += s.height)
        for (int x = b.x; x < b.x + b.w; x += s.width) board.blit(n, x, y);
}

bool saveOrdersScreen(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    using namespace gamesprite;
    Image screen(640, 480);
    drawPlayScreen(screen, painter::Palette(palette));
    if (!savePng(dir + "/playscrn.png", screen.pixels, 640, 480, 1, palette)) return false;
    Board board(sprites, screen);
    // The map, when the data tree holds it; its static items are the game's.
    if (fileReadable("art\\maps\\bigmap.lbm")) {
        Image map;
        if (loadLbm("art\\maps\\bigmap", &map, nullptr, nullptr) == 0)
            for (int y = 0; y < 350 && y < map.height; ++y)
                for (int x = 0; x < 486 && x < map.width; ++x) screen.row(22 + y)[x] = map.row(y)[x];
    }
    // The side panel: the Union's backdrop and the emblem, the organisation and mode buttons.
    Image panel(122, 424);
    Board panelBoard(sprites, panel);
    tile(panelBoard, UnionBackdrop, Box(0, 0, 122, 424));
    panelBoard.blit(Emblem, (122 - panelBoard.sprite(Emblem).width) / 2, 64);
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 122; ++x) screen.row(y)[518 + x] = panel.row(y)[x];
    board.blit(Organisation, 518, 318);
    board.blit(ModeButton, 518, 371);
    board.blit(Zoom, 518, 426);
    board.centred(ExitButton, Box(0, 372, 129, 107));
    board.blit(ClockFace, 129, 372);
    board.atHotSpot(ClockSky + 2, 129 + 65, 372 + 60);
    board.centred(Options, Box(258, 372, 129, 107));
    board.centred(SaveGame, Box(387, 372, 129, 107));
    // The status bar with the victory gauge, as the screen draws it when no text is shown.
    Viewport bar(&screen, Box(0, 0, 518, 22));
    bar.clear(29);
    bar.bevel(0, 0, 517, 21, 31, 80);
    bar.rectangle(29, 5, 460, 12, 240);
    board.blit(UnionVictoryFlag, 10, 5);
    board.blit(ConfederateVictoryFlag, 495, 5);
    bar.fillRect(30, 6, 250, 10, 58);
    bar.fillRect(280, 6, 208, 10, 22);
    bar.vline(30 + 458 * 40 / 256, 7, 8, 255);
    // A formation and a water place on the map.
    board.atHotSpot(FormationMarker, 300, 160);
    board.atHotSpot(FormationMarker + 3, 330, 240);
    board.atHotSpot(WaterPlace, 420, 200);
    return savePng(dir + "/playscrn_full.png", screen.pixels, 640, 480, 1, palette);
}

bool saveEndGame(const std::string& dir, const std::vector<uint8_t>& palette) {
    Image screen(640, 480);
    drawEndGame(screen, painter::Palette(palette));
    if (!savePng(dir + "/endgame.png", screen.pixels, 640, 480, 1, palette)) return false;
    if (fontSet && fontSet->count > 3) {
        Viewport date(&screen, Box(4, 0, 632, 16));
        TextStyle d(&date, 2);
        d.flags = TextTransparent | TextCentreLines | TextWordWrap;
        d.drawText("9 Apr 1865");
        Viewport body(&screen, Box(12, 124, 616, 352));
        TextStyle head(&body, 3);
        head.flags = TextTransparent | TextCentreLines;
        head.drawText("The Union Is Preserved");
        TextStyle text(&body, 2);
        text.flags = TextTransparent | TextWordWrap;
        text.setPen(Point(0, int16_t(head.pen.y + 2 * fontSet->font(3)->height)));
        text.drawText("After four years of war the last armies of the Confederacy have laid down their arms. The colours are "
                      "furled, the muskets stacked, and the men walk home across fields that will be ploughed again this "
                      "spring. Your generals and your soldiers have done all that was asked of them.");
    }
    return savePng(dir + "/endgame_full.png", screen.pixels, 640, 480, 1, palette);
}

// The information line's icons, the regiments and the formations of both sides, four times
// their size on the organisation screen's backdrop.
bool saveTreeIcons(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    using namespace gamesprite;
    Image sheet(360, 96);
    Board board(sprites, sheet);
    tile(board, NeutralBackdrop, Box(0, 0, sheet.width, sheet.height));
    for (int k = 0; k < RatingIconCount; ++k) board.blit(RatingIcon + k, 4 + k * 13, 8);
    for (int k = 0; k < RegimentIconCount; ++k) board.blit(RegimentIcon + k, 120 + k * 30, 4);
    for (int run : {CommandedIcon, UncommandedIcon}) {
        int x = 4, y = run == CommandedIcon ? 32 : 64;
        for (int k = 0; k < CommandedIconCount; ++k) {
            board.blit(run + k, x, y);
            x += board.sprite(run + k).width + 3;
        }
    }
    return savePng(dir + "/tree_icons.png", sheet.pixels, sheet.width, sheet.height, 4, palette);
}

} // namespace

bool saveCampaignPreviews(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette) {
    return saveOrdersScreen(dir, sprites, palette) && saveEndGame(dir, palette) && saveTreeIcons(dir, sprites, palette);
}

} // namespace kit::art
