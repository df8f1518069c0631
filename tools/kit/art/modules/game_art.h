// The game's own sprite library "art\game" and the front end's two pictures, drawn in the
// engraved-parchment look of the title plate. The list data/art/game.txt says what the library
// holds (number, name, size, hot spot); the module of each area draws its runs:
//   front_end.cpp  the main menu's and the realism screen's buttons, and the two pictures
//   campaign.cpp   the campaign's buttons, places and map markers
//   panels.cpp     the clock, the side panels and the victory gauge of the game screens
//   ../campaign    the organisation screen's icons, and the campaign's two pictures
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/image.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/art/painter/canvas.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/images/spr_writer.h"
#include "tools/kit/sources/sprite_list.h"

namespace kit::art {

// Where a module draws one listed sprite: a picture of the listed size, all key colour 0.
struct Canvas {
    Image& image;
    Viewport& v;                              // all of the picture
    const ListedSprite& sprite;               // sprite.index: its place in its run
    const std::vector<ListedSprite>& list;    // the whole library, for the sizes of others
};

// A module's drawing of a run: its first number (gamesprite::NAME) and how many sprites the
// drawing knows how to make.
struct RunArt {
    int first;
    int count;
    std::function<void(const Canvas&)> draw;
};

std::vector<RunArt> frontEndArt();
std::vector<RunArt> campaignArt();
std::vector<RunArt> panelArt();
std::vector<RunArt> campaignIconArt();

// Every listed sprite drawn by its run's module, the numbers left out as small empty marks, and
// every colour kept off the battle's ramps. Throws Error when a listed run has no drawing or a
// drawing no run in the list. The texts are set with the global font set.
std::vector<SpriteSource> drawGameSprites(const std::vector<ListedSprite>& list, const std::vector<uint8_t>& palette);

// The front end's 640 x 480 pictures, by file name in "art\screens".
struct PictureArt {
    const char* file;
    void (*draw)(Image&, const painter::Palette&);
};
std::vector<PictureArt> frontEndPictures();
// The campaign's: the play screen's frame "playscrn.lbm", the end of the war "endgame.lbm" and
// the organisation screen "cal_scrn.lbm".
std::vector<PictureArt> campaignPictures();
void drawOrgScreen(Image& image, const painter::Palette& palette);
void drawPlayScreen(Image& image, const painter::Palette& palette);
void drawEndGame(Image& image, const painter::Palette& palette);
void drawMainMenu(Image& image, const painter::Palette& palette);
void drawRealism(Image& image, const painter::Palette& palette);
// A drift of smoke for the paintings: soft billows along a line from (x0, y0) to (x1, y1),
// lighter on the sunny side.
struct SmokeDrift {
    double x0, y0, x1, y1, r, thickness;
    unsigned seed;
    double density(double x, double y) const {
        double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
        double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / l2, 0.0, 1.0);
        double d = std::hypot(x - x0 - t * dx, y - y0 - t * dy) / (r * (0.6 + 0.7 * t));
        double n = painter::fractalNoise(x / (r * 0.8), y / (r * 0.6), seed, 4);
        return std::clamp((1.1 - d + (n - 0.5) * 1.5) * 3.0, 0.0, 1.0) * thickness * (1 - 0.3 * t);
    }
};
// Drifts painted over the picture ramps, lit from the upper left; warmth tints the lit side.
void smoke(painter::Canvas& c, const std::vector<SmokeDrift>& drifts, double warmth);
// The three pictures of the end of a battle: "victoryu.lbm", "victoryc.lbm", "victoryn.lbm".
std::vector<PictureArt> battleEndPictures();

// The battle painted behind the main menu's title, filling the canvas (497 x 341).
void paintBattleScene(painter::Canvas& c);
// The title picture "art\palette.lbm", shown while the game starts.
void drawTitle(Image& image, const painter::Palette& palette);

// For a person to look at, as PNGs in dir: every sprite on sheets, the two screens with their
// buttons in place, the clock at four hours and the small map marks, enlarged. False when a
// file cannot be written.
bool savePreviews(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette);
// The campaign's: the two pictures with the game's buttons and texts in place, and the
// organisation screen's icons enlarged.
bool saveCampaignPreviews(const std::string& dir, const std::vector<SpriteSource>& sprites, const std::vector<uint8_t>& palette);
// One picture as a PNG, each pixel scale x scale, the key colour (when 0 or more) in magenta.
bool savePng(const std::string& path, const uint8_t* pixels, int w, int h, int scale,
             const std::vector<uint8_t>& palette, int key = -1);

} // namespace kit::art
