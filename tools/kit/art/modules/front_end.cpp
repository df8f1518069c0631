#include <cmath>
#include <cstdio>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "data/art/game.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/buttons.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/emblems.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

namespace {

const char* const presetNames[5] = {"Recruit", "Volunteer", "Regular", "Veteran", "General"};
const char* const settingNames[9] = {"Supplies",    "Attrition", "Production", "Engineering", "Pace",
                                     "Fatigue", "Movement", "Command",    "Victory"};

std::function<void(const Canvas&)> picture(const char* label, Icon icon, double scale = 1.0) {
    return [=](const Canvas& c) { pictureButton(c.image, c.v, label, icon, scale); };
}

void presetPicture(const Canvas& c) {
    Image& i = c.image;
    Viewport& v = c.v;
    int level = c.sprite.index;
    plate(v, 0, 0, v.w, v.h);
    text(i, Box(6, 6, v.w - 12, 18), 7, Ink, presetNames[level]);
    v.hline(14, 24, v.w - 28, BevelDark);
    diamond(v, v.w / 2, 24, 2, Red);
    v.fillRect(9, 28, 44, 38, Cream);
    v.rectangle(9, 28, 44, 38, BevelDark);
    Viewport iv(&i, Box(10, 29, 42, 36));
    insignia(iv, 21, 18, 0.85, level);
    char buf[32];
    snprintf(buf, sizeof buf, "All at %d", level);
    text(i, Box(56, 30, v.w - 62, 14), 1, Sepia, buf);
    for (int k = 0; k < 5; ++k) {
        star(v, 63 + k * 11, 55, 5.5, Ink);
        star(v, 63 + k * 11, 55, 4.2, k <= level ? Gold : Tan);
    }
}

// The value of a setting, shown under its picture: five stars, as many lit as the level + 1.
void levelPicture(const Canvas& c) {
    Image& i = c.image;
    Viewport& v = c.v;
    int level = c.sprite.index;
    v.fillRect(0, 0, v.w, v.h, Deep);
    parchment(v, 2, 0, v.w - 4, v.h - 2, BevelLight, 243);
    v.rectangle(0, 0, v.w, v.h, Ink);
    v.hline(1, 0, v.w - 2, BevelDark);
    v.bevel(1, 1, v.w - 2, v.h - 2, White, PanelDark);
    for (int k = 0; k < 5; ++k) {
        star(v, 20 + k * 18, 17, 7.5, Ink);
        star(v, 20 + k * 18, 17, 6, k <= level ? Gold : Tan);
    }
    char buf[40];
    snprintf(buf, sizeof buf, "%d  %s", level, presetNames[level]);
    text(i, Box(4, 29, v.w - 8, 18), 7, Ink, buf);
}

void settingPicture(const Canvas& c) {
    Image& i = c.image;
    Viewport& v = c.v;
    int setting = c.sprite.index;
    plate(v, 0, 0, v.w, v.h + 6);   // open at the bottom, where the level joins it
    text(i, Box(6, 5, v.w - 12, 17), 7, Ink, settingNames[setting]);
    v.fillRect(8, 22, v.w - 16, v.h - 24, Cream);
    v.rectangle(8, 22, v.w - 16, v.h - 22, BevelDark);
    for (int side : {-1, 1}) diamond(v, v.w / 2 + side * 40, 37, 2, BevelDark);
    Viewport iv(&i, Box(v.w / 2 - 30, 23, 60, v.h - 23));
    iconSetting(iv, 30, (v.h - 23) / 2.0 + 1, 0.74, setting);
}

} // namespace

void drawMainMenu(Image& image, const painter::Palette& palette) {
    Viewport all(&image, Box());
    wood(all, 0, 0, 640, 480);
    strip(all, 1);
    // The painting: x 6-510, y 12-360.
    Box art(10, 16, 497, 341);
    frameBand(all, art.x - 4, art.y - 4, art.w + 8, art.h + 8);
    painter::Canvas scene(image, palette, art);
    paintBattleScene(scene);
    // The title, lettered on the open sky.
    Viewport v(&image, art);
    text(image, Box(art.x, art.y + 10, art.w, 34), 8, Cream, "The War Between the States", 0, Ink);
    v.hline(art.w / 2 - 110, 50, 220, Cream);
    diamond(v, art.w / 2, 50, 4, Gold);
    diamond(v, art.w / 2, 50, 1, Cream);
    text(image, Box(art.x, art.y + 54, art.w, 30), 8, Gold, "1861 - 1865", 0, Ink);
    // The version strip.
    strip(all, 363);
    // Recesses where the buttons sit, in case any is smaller than its place.
    for (int k = 0; k < 4; ++k) all.fillRect(k * 129, 372, 129, 107, Deep);
    all.fillRect(516, 0, 124, 480, Deep);
    for (int y : {0, 50, 156, 263, 370}) all.hline(516, y, 124, Ink);
    all.vline(516, 0, 480, Ink);
    all.vline(517, 0, 480, BevelDark);
    for (auto [y, h] : {std::pair{2, 48}, {51, 105}, {158, 105}, {265, 105}, {372, 105}}) {
        all.fillRect(518, y, 120, h, Deep);
        all.rectangle(517, y - 1, 122, h + 2, Ink);
    }
}

void drawRealism(Image& image, const painter::Palette&) {
    Viewport all(&image, Box());
    wood(all, 0, 0, 640, 480);
    strip(all, 1);
    Box area(6, 11, 505, 350);
    frameBand(all, area.x - 3, area.y - 1, area.w + 6, area.h + 3);
    Viewport v(&image, area);
    parchment(v, 2, 2, area.w - 4, area.h - 4);
    v.bevel(2, 2, area.w - 4, area.h - 4, Cream, PanelDark);
    // The nine places of the settings, each a recess with a caption for the battle form's
    // empty ones (the buttons cover them when shown).
    const int xs[3] = {18, 206, 386}, ys[3] = {13, 133, 253};
    for (int k = 0; k < 9; ++k) {
        int x = xs[k % 3] - area.x, y = ys[k / 3] - area.y;
        v.fillRect(x - 4, y - 3, 121, 112, BevelDark);
        v.rectangle(x - 4, y - 3, 121, 112, Ink);
        v.fillRect(x - 1, y, 115, 106, 244);
        hatch(v, x - 1, y, 115, 106, 244, Tan, 3, k);
        if (k == 0 || k == 3 || k == 8) {   // shown in the campaign only
            text(image, Box(xs[k % 3], ys[k / 3] + 22, 113, 20), 7, Umber, settingNames[k]);
            text(image, Box(xs[k % 3], ys[k / 3] + 48, 113, 30), 6, Umber, "in the campaign\ronly");
        }
    }
    // Between the columns: engraved pillars, a star on each.
    for (int gx : {131, 319}) {
        int x = gx - area.x + 8, w = (gx == 131 ? 206 : 386) - gx - 16;
        for (int y = 8; y < area.h - 8; ++y) {
            v.hline(x, y, w, 30);
            if (y % 2 == 0) v.hline(x + w - 6, y, 6, 28);
            v.putPixel(Point(x, y), BevelDark);
            v.putPixel(Point(x + w - 1, y), BevelDark);
        }
        for (int r = 0; r < 3; ++r) {
            int cy = ys[r] - area.y + 53;
            star(v, x + w / 2.0, cy, 14, Ink);
            star(v, x + w / 2.0, cy, 11.5, r == 1 ? Red : Blue);
            diamond(v, x + w / 2, cy - 38, 3, BevelDark);
            diamond(v, x + w / 2, cy + 38, 3, BevelDark);
        }
    }
    // Right edge of the settings area, and the preset column and bottom row recesses.
    all.fillRect(516, 0, 124, 372, Deep);
    all.vline(516, 0, 372, Ink);
    for (int k = 0; k < 5; ++k) all.rectangle(516, 74 * k, 124, 77, Ink);
    // The hint strip, below the settings.
    strip(all, 363);
    text(image, Box(7, 363, 503, 8), 0, Ink, "Left click raises a setting, right click lowers it; the column at the right sets all at once");
    for (int k = 0; k < 5; ++k) all.fillRect(k * 129, 372, k == 4 ? 124 : 129, 107, Deep);
}

std::vector<RunArt> frontEndArt() {
    using namespace gamesprite;
    auto flag = [](bool confederate) {
        return [confederate](Viewport& v, double cx, double cy, double) { staffFlag(v, cx - 22, cy - 17, 44, 28, confederate); };
    };
    auto ledger = [](bool save) {
        return [save](Viewport& v, double x, double y, double s) { iconLedger(v, x, y, s, save); };
    };
    return {
        {NewCampaign, 1, picture("Campaign", iconCampaign, 1.2)},
        {NewBattle, 1, picture("Battle", iconSabres, 1.15)},
        {OnePlayer, 1, picture("One Player", iconOnePlayer, 1.2)},
        {TwoPlayers, 1, picture("Two Players", iconTwoPlayers, 1.1)},
        {UnionSide, 1, picture("The Union", flag(false))},
        {ConfederateSide, 1, picture("Confederacy", flag(true))},
        {LoadGame, 1, picture("Load Game", ledger(false), 1.15)},
        {SaveGame, 1, picture("Save Game", ledger(true), 1.15)},
        {Encyclopedia, 1, picture("Encyclopedia", iconBooks, 1.15)},
        {Quit, 1, picture("Quit", iconDoor, 1.2)},
        {ExitButton, 1, picture("Back", iconBackArrow, 1.2)},
        {Options, 1, picture("Options", iconMusic, 1.2)},
        // The realism screen's go-ahead and the organisation screen's close: "Done" reads
        // right on both.
        {Start, 1,
         picture("Done",
                 [](Viewport& v, double cx, double cy, double s) {
                     const std::vector<Vertex> tick = {{cx - 20 * s, cy}, {cx - 6 * s, cy + 14 * s}, {cx + 22 * s, cy - 16 * s}};
                     for (size_t k = 0; k + 1 < tick.size(); ++k) thickLine(v, tick[k], tick[k + 1], 9 * s, Ink);
                     for (size_t k = 0; k + 1 < tick.size(); ++k) thickLine(v, tick[k], tick[k + 1], 5.5 * s, 70);
                 },
                 1.0)},
        // The battle's, drawn with the other picture buttons.
        {ConfirmOrders, 1, picture("Confirm", iconDrum, 1.15)},
        {ExitButtonGerman, 1, picture("Zur\xFC" "ck", iconBackArrow, 1.2)},
        {Info, 1,
         [](const Canvas& c) {
             plate(c.v, 0, 0, c.v.w, c.v.h);
             iconInfo(c.v, 24, c.v.h / 2.0, 1.0);
             text(c.image, Box(40, 6, c.v.w - 46, c.v.h - 12), 7, Ink, "About\rthe Game");
         }},
        {Preset, int(std::size(presetNames)), presetPicture},
        {SettingLevel, int(std::size(presetNames)), levelPicture},
        {Setting, int(std::size(settingNames)), settingPicture},
    };
}

std::vector<PictureArt> frontEndPictures() { return {{"mn_menu.lbm", drawMainMenu}, {"realism.lbm", drawRealism}}; }

} // namespace kit::art
