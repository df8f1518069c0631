// The organisation screen "art\screens\cal_scrn.lbm": the walnut cabinet of the play screen
// with recesses where the screen puts its information line (5, 5) 630 x 38, the tree (5, 47)
// 630 x 321, the unit pool (8, 377) 288 x 97, the general pool (300, 377) 215 x 97 and the done
// button (519, 373) 113 x 105. The game tiles its own ground over the recesses; the player
// sees the frame and the seams between them, so those carry the brass.
#include "tools/kit/art/campaign/fittings.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/colours.h"

namespace kit::art {

using namespace painter;

void drawOrgScreen(Image& image, const Palette& palette) {
    painter::Canvas all(image, palette);
    walnut(all, Box(0, 0, 640, 480), false, 3);
    // The seam between the line and the tree, and the one above the bottom row.
    brassBar(all, Box(4, 43, 632, 4), false);
    brassBar(all, Box(4, 369, 632, 5), false);
    // The seams between the pools and the button.
    brassBar(all, Box(296, 377, 4, 97), true);
    brassBar(all, Box(515, 374, 4, 104), true);
    recess(all, Box(5, 5, 630, 38));
    recess(all, Box(5, 47, 630, 321));
    recess(all, Box(8, 377, 288, 97));
    recess(all, Box(300, 377, 215, 97));
    recess(all, Box(519, 373, 113, 105));
    for (double x : {2.5, 637.0})
        for (double y : {2.5, 45.0, 371.0, 477.0}) stud(all, x, y, 2.0);
    Viewport(&image, Box()).hline(0, 479, 640, Ink);
}

} // namespace kit::art
