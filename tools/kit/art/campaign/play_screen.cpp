// The campaign's play screen "art\screens\playscrn.lbm": a walnut cabinet with brass fittings,
// and empty recesses where the two campaign screens put the status bar (0, 0) 518 x 22, the map
// (0, 22) 518 x 350, the side panel (518, 0) 122 x 424, the zoom button (518, 426) 122 x 53 and
// the bottom row of 129 x 107 buttons from (0, 372). Of all this the player sees the column
// right of the map pane (486 to 518; its left half is the detail view's scroll bar) and the
// seams between the buttons, so those carry the finest work.
#include <cmath>

#include "tools/kit/art/campaign/fittings.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/shapes.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

using namespace painter;

namespace {

constexpr int StatusW = 518, StatusH = 22;
constexpr int MapY = 22, PaneW = 486, MapW = 518, MapH = 350;
constexpr int PanelX = 518, PanelH = 424, ZoomY = 426;
constexpr int RowY = 372, ButtonW = 129, ButtonH = 107;
constexpr int ScrollBarW = 16;   // the detail view's vertical bar, at the pane's right

// The plain status bar the text panel draws: light parchment in a cream and umber bevel, so the
// screen's colour at (10, 1) is the ground of the status line.
void statusBar(Image& image) {
    Viewport v(&image, Box(0, 0, StatusW, StatusH));
    v.clear(Parchment);
    v.bevel(0, 0, StatusW - 1, StatusH - 1, Cream, PanelDark);
}

// The column between the map pane and the side panel: walnut, a brass scale of miles in the
// part the scroll bar never covers, and studs.
void mapColumn(painter::Canvas& c) {
    const int x0 = PaneW, x1 = MapW, y0 = MapY, y1 = MapY + MapH;
    walnut(c, Box(x0, y0, x1 - x0, y1 - y0), true, 5);
    const int sx = x0 + ScrollBarW + 2, sw = x1 - sx - 2;   // 504, 12 wide
    brassBar(c, Box(sx, y0 + 14, sw, y1 - y0 - 28), true);
    // Ticks of the scale: a short one every 6 pixels, a long one every 30, engraved.
    for (int y = y0 + 20, k = 0; y < y1 - 18; y += 6, ++k) {
        int len = k % 5 == 0 ? sw - 4 : 4;
        for (int x = sx + 2; x < sx + 2 + len; ++x) c.set(x, y, Ink);
        if (k % 5 == 0) c.set(sx + sw - 3, y + 1, Gold);
    }
    for (int y : {y0 + 7, y1 - 8}) stud(c, sx + sw / 2.0, y, 3.6);
    // The half the scroll bar covers in the detail view: studs down the board.
    for (int y = y0 + 24; y < y1 - 16; y += 54) stud(c, x0 + ScrollBarW / 2.0, y, 2.6);
    // A thin brass lip on the side panel's edge.
    for (int y = y0; y < y1; ++y) c.set(x1 - 1, y, Ink);
}

void sidePanel(painter::Canvas& c) {
    leather(c, Box(PanelX, 0, 640 - PanelX, PanelH), 9);
    for (double x : {PanelX + 12.0, 628.0})
        for (double y : {12.0, PanelH - 13.0}) stud(c, x, y, 3.2);
    // The seam under the panel, above the zoom button: brass.
    brassBar(c, Box(PanelX, PanelH, 640 - PanelX, ZoomY - PanelH), false);
}

} // namespace

void drawPlayScreen(Image& image, const Palette& palette) {
    painter::Canvas all(image, palette);
    walnut(all, Box(0, 0, 640, 480), false, 1);
    statusBar(image);
    recess(all, Box(0, MapY, PaneW, MapH));
    mapColumn(all);
    sidePanel(all);
    recess(all, Box(PanelX, ZoomY, 640 - PanelX, 480 - ZoomY));
    for (int k = 0; k < 4; ++k) recess(all, Box(k * ButtonW, RowY, ButtonW, ButtonH));
    // The seam right of the bottom row, and the cabinet's bottom edge.
    brassBar(all, Box(4 * ButtonW, RowY, PanelX - 4 * ButtonW, 480 - RowY), true);
    Viewport(&image, Box()).hline(0, 479, 640, Ink);
}

std::vector<PictureArt> campaignPictures() { return {{"playscrn.lbm", drawPlayScreen}, {"endgame.lbm", drawEndGame}, {"cal_scrn.lbm", drawOrgScreen}}; }

} // namespace kit::art
