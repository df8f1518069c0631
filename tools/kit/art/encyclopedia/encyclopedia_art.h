// The encyclopedia's pictures, painted on the common palette: the page backgrounds with their
// framed vignettes and the wells of the six controls, the control icons, the bust portraits,
// the painted scenes of the pictures list, the maps and the animations.
//   look.cpp         the shared surfaces: leather, paper, gilt frames, the control rail
//   backgrounds.cpp  the eleven backgrounds
//   vignettes.cpp    the small framed paintings of the contents and the three menus
//   controls.cpp     "icons_1.spr": the six controls, the two lit arrows and the ornament
//   portraits.cpp    busts from a recipe (side, rank, age, hair, beard, hat)
//   stage.cpp, actors.cpp, craft.cpp, scenes.cpp  the scenes: skies and ground, soldiers at
//                    work, ships, ironclads, trains, camps and forts, composed by recipe
//   maps.cpp         the six maps from the theatre's geography
//   films.cpp        the seven animations
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/image.h"
#include "tools/kit/art/painter/palette.h"
#include "tools/kit/images/spr_writer.h"

namespace kit::encyclopedia_art {

using painter::Palette;

// --- Backgrounds -------------------------------------------------------------------------------
// The pages' pictures by file name in "dbdata" (without ".LBM"), each 640 x 480.
struct BackgroundArt {
    const char* name;
    void (*paint)(Image&, const Palette&);
};
const std::vector<BackgroundArt>& backgrounds();

// The control boxes (x, y, w, h) in the order Exit, Contents, Back, Up, Next, Previous, and the
// picture boxes of the contents page and of the three menus: the vignettes' outer edges.
struct Frame {
    int x, y, w, h;
};
extern const Frame ControlBoxes[6];
extern const Frame ContentsVignettes[8];
extern const Frame WeaponsVignettes[4], HistoryVignettes[4], TacticsVignettes[4];
// The portrait box of the biography page; its gilt frame lies outside it.
constexpr Frame PortraitBox{226, 16, 158, 220};
// The paper a list page's titles are written on (its gilt frame lies outside it): for page
// type 1 (the biographies) and for the lists of types 7, 11, 20 and 28, by column (1-based).
// Every row of a list, its descenders included, lies on it; an empty frame for other types.
Frame listPaper(int pageType, int column);
// The frame of the animation page round the 320 x 200 film, which the game centres in 640 x 440.
constexpr Frame FilmWindow{160, 120, 320, 200};

// --- Icons -------------------------------------------------------------------------------------
// "icons_1.spr": Previous, Next, Up, Back, Contents, Previous lit, Next lit, Exit (each filling
// its 57 x 52 box, Next's 57 x 53, with no key colour, since greying is undone by drawing the icon
// again) and the ornament that fills the end of a feature page's columns.
constexpr int IconCount = 9;
std::vector<SpriteSource> drawIcons(const Palette& palette);

// --- Portraits ---------------------------------------------------------------------------------
struct PortraitRecipe;   // portraits.h
constexpr int PortraitWidth = 158, PortraitHeight = 220;
void paintPortrait(Image& image, const Palette& palette, const PortraitRecipe& recipe);

// --- Scenes ------------------------------------------------------------------------------------
constexpr int SceneWidth = 640, SceneHeight = 480;
struct SceneRecipe;   // scenes.h
void paintScene(Image& image, const Palette& palette, const SceneRecipe& recipe);

// --- Animations --------------------------------------------------------------------------------
constexpr int FilmWidth = 320, FilmHeight = 200;
struct FilmArt {
    const char* file;   // in "anim"
    int frames;
    int speed;          // milliseconds a frame
};
const std::vector<FilmArt>& films();
// The frames of film n (0 to 6), each 320 x 200.
std::vector<std::vector<uint8_t>> paintFilm(int n, const Palette& palette);
// The rank of film n on the frame of its volley (the rifle-musket's and the carbine's films;
// none for the others), nearest man first, in the film's pixels: each man's body (without his
// musket), his muzzle, the flash before it and the line his smoke rolls along.
struct Firer {
    double left, top, right, bottom;
    double muzzleX, muzzleY;
    double flashX, flashY, flashRadius;
    double smokeX0, smokeY0, smokeX1, smokeY1;
};
std::vector<Firer> filmFirers(int n);

// The entries a picture of the encyclopedia never holds: the key colour 0.
constexpr uint8_t KeyColour = 0;

} // namespace kit::encyclopedia_art
