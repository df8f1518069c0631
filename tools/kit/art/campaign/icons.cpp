// The organisation screen's small pictures: the icons of the information line, the regiments
// of the unit tree and the formations above them. They are a few pixels tall, so they are cut
// pixel by pixel from maps rather than painted: at this size every pixel is chosen.
#include <cstring>
#include <utility>
#include <vector>

#include "data/art/game.h"
#include "framework/core/error.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

namespace {

// A pixel map: one string a row, '.' leaves the pixel as it is; the other letters are colours.
struct Pixmap {
    std::vector<const char*> rows;
};

// Colours of the maps; 'b' is the coat, chosen by the caller.
uint8_t letterColour(char c, uint8_t coat) {
    switch (c) {
    case 'K': return Ink;
    case 'b': return coat;
    case 'f': return 43;           // flesh
    case 'g': return Gold;
    case 'G': return 39;           // dark bronze
    case 'w': return White;
    case 'c': return Cream;
    case 'r': return BrightRed;
    case 'R': return Red;
    case 'n': return 35;           // dark brown
    case 'N': return 37;           // brown
    case 's': return 12;           // steel
    case 'l': return 61;           // light blue
    case 'u': return 246;          // warm grey
    default: throw Error::format("art\\game: no colour for '%c' in a pixel map", c);
    }
}

// ghost: the map's shape alone, outline and fill in two pale tones (an empty place).
void put(Viewport& v, int x, int y, const Pixmap& p, uint8_t coat = Blue, bool ghost = false) {
    size_t width = std::strlen(p.rows.front());
    for (size_t r = 0; r < p.rows.size(); ++r) {
        if (std::strlen(p.rows[r]) != width) throw Error::format("art\\game: pixel map row %zu is not %zu wide", r, width);
        for (size_t k = 0; k < width; ++k)
            if (p.rows[r][k] != '.')
                v.putPixel(Point(x + int(k), y + int(r)), ghost ? (p.rows[r][k] == 'K' ? 26 : 28) : letterColour(p.rows[r][k], coat));
    }
}

// The information line: men, morale, fatigue, supply, experience, and a general's daring,
// steadiness and skill.
const Pixmap ratingIcons[8] = {
    {{".KK...KK.",
      "KffK.KffK",
      ".KK...KK.",
      "KbbK.KbbK",
      "KbbbKbbbK",
      "KbbK.KbbK",
      ".KK...KK.",
      ".KKK..KKK",
      ".K.K..K.K"}},
    {{"Krrrrr...",
      "Kwwwrrrr.",
      "Kwwwrrrrr",
      "Krrrrrrr.",
      "Kwwwwww..",
      "Krrrr....",
      "K........",
      "K........",
      "KK......."}},
    {{".KKKKK...",
      ".KNnnK...",
      ".KNnnK...",
      ".KNnnK...",
      ".KNnnK...",
      ".KNnnnKK.",
      ".KNnnnnnK",
      ".KnnnnnnK",
      ".KKKKKKKK"}},
    {{"..KKKKK..",
      ".KNNNNNK.",
      "KKKKKKKKK",
      "KNNNNNNNK",
      "KNnNNNnNK",
      "KNNNNNNNK",
      "KKKKKKKKK",
      ".KNNNNNK.",
      "..KKKKK.."}},
    {{"K.......K",
      "gK.....Kg",
      "KgK...KgK",
      ".KgK.KgK.",
      "K.KgKgK.K",
      "gK.KgK.Kg",
      "KgK.K.KgK",
      ".KgK.KgK.",
      "..KgKgK.."}},
    {{"....K....",
      "...KsK...",
      "...KsK...",
      "...KsK...",
      "...KsK...",
      ".KKKKKKK.",
      ".KgggggK.",
      "...KnK...",
      "...KgK..."}},
    {{"KKKKKKKKK",
      "KbbbbbbbK",
      "KbwbbbwbK",
      "KrwrwrwrK",
      "KwrwrwrwK",
      "KrwrwrwrK",
      ".KwrwrwK.",
      "..KrwrK..",
      "...KKK..."}},
    {{"....K....",
      "...KgK...",
      "KKKKgKKKK",
      "KgggggggK",
      ".KgggggK.",
      "..KgggK..",
      ".KgKKKgK.",
      ".KKK.KKK.",
      ".K.....K."}},
};

// The regiments, on a small card of 24 x 18: a soldier, a trooper, a gun.
const Pixmap regimentFigures[3] = {
    {{"........K.............",
      ".........K..KKK.......",
      "..........KKbbbK......",
      "...........KffK.......",
      "...........KffK.......",
      "..........KbbbbK......",
      ".........KbbbbbbK.....",
      ".........KbbbbbbfK....",
      ".........KccccccK.....",
      ".........KbbbbbbK.....",
      ".........KllKllK......",
      "........KllK.KllK.....",
      "........KlK...KlK.....",
      ".......KKK.....KKK....",
      "......................",
      "......................"}},
    {{"................s.....",
      "...........KKK.s......",
      "..........KbbbKs......",
      "...........KfK.s......",
      "..........KbbbKKK..KK.",
      "..........KbbbK...KnnK",
      "....KKK...KbbbK..KnnnK",
      "...KnnnKKKKbbbKKKnnKK.",
      "..KnKnnnnKllllKnnnK...",
      "..KnKnnnnnKllKnnnnK...",
      "..K..KnnnnnnnnnnnK....",
      ".....KnK.KnK.KnKnK....",
      ".....KnK.KnK.KnK.KnK..",
      "....KnK...KnK.KnK..KK.",
      "....KK.....KK..KK.....",
      "......................"}},
    {{"......................",
      "......................",
      "......................",
      "......................",
      "..............KKKKKK..",
      ".........KKKKKggggggK.",
      "......KKKggggggggKKK..",
      ".....KggggggggKKK.....",
      "....KGgggKKKKKK.......",
      "...KKKKK.KKKKK........",
      "..KnnnnnKKnnnnK.......",
      ".KnnK...KnKnKnnK......",
      "KnK.....KnnKnnnK......",
      "KK......KnKnKnnK......",
      ".........KnnnnK.......",
      "..........KKKK........"}},
};

void ratingIcon(const Canvas& c) { put(c.v, 0, 0, ratingIcons[c.sprite.index], Blue); }

// The unit panel's ground. The game writes the men of each arm at (30, 96), (30, 121) and
// (30, 146) and draws the gauges from x 22 at y 184, 200 and 216: each gets its picture at its
// left.
void infoPanel(const Canvas& c) {
    Viewport& v = c.v;
    parchment(v, 0, 0, v.w, v.h);
    v.bevel(0, 0, v.w, v.h, Cream, PanelDark);
    v.rectangle(3, 3, v.w - 6, v.h - 6, BevelDark);
    for (int y : {57, 226, 283}) v.hline(8, y, v.w - 16, BevelDark);
    for (int y : {57, 226, 283}) diamond(v, v.w / 2, y, 2, Red);
    for (int arm = 0; arm < 3; ++arm) {
        const int y = 94 + 25 * arm;
        v.fillRect(5, y, 24, 18, Ink);
        v.fillRect(6, y + 1, 22, 16, Cream);
        put(v, 6, y + 1, regimentFigures[arm], 99);
    }
    for (int k = 0; k < 3; ++k) put(v, 9, 183 + 16 * k, ratingIcons[1 + k], Blue);
}

void regimentIcon(const Canvas& c) {
    Viewport& v = c.v;
    v.fillRect(0, 0, v.w, v.h, Ink);
    v.fillRect(1, 1, v.w - 2, v.h - 2, Cream);
    v.hline(1, v.h - 2, v.w - 2, 28);
    v.vline(v.w - 2, 1, v.h - 2, 28);
    put(v, 1, 1, regimentFigures[c.sprite.index], 99);
}

// A general's bust in his dress coat: small for divisions and brigades, large for armies and
// corps. 'b' takes the side's coat.
const Pixmap smallBust{{"..KKKKK..",
                        ".KbbbbbK.",
                        ".KKKKKKK.",
                        "..KfffK..",
                        "..KnnnK..",
                        "...KnK...",
                        ".KKKbKKK.",
                        "KggbgbggK",
                        "KbbbgbbbK"}};
const Pixmap largeBust{{"....KKKKKKK....",
                        "...KbbbbbbbK...",
                        "...KbbbbbbbK...",
                        "..KKKKKKKKKKK..",
                        "...KfffffffK...",
                        "...KfKfffKfK...",
                        "...KfffffffK...",
                        "...KfnnnnnfK...",
                        "....KnnnnnK....",
                        ".....KnnnK.....",
                        "..KKKKbbbKKKK..",
                        ".KggKbbgbbKggK.",
                        "KgggbbbgbbbgggK",
                        "KbbbbbbgbbbbbbK",
                        "KbbbbbbgbbbbbbK"}};

// A formation of the tree: a plaque with the commander's medallion at the left and the side's
// colour with the stars of the level at the right (army three, corps two, division one, a
// brigade a bar). Without a commander the medallion stands empty, the bust's shape in it pale.
void formationIcon(const Canvas& c, bool commanded) {
    Viewport& v = c.v;
    const int level = c.sprite.index / 2;          // 0 army ... 3 brigade
    const bool union_ = c.sprite.index % 2 == 1;   // the Confederacy first
    const uint8_t field = union_ ? Blue : 22, fieldLight = union_ ? 57 : BrightRed, coat = union_ ? DarkBlue : 245;
    const int w = v.w, h = v.h, cell = h;          // the medallion's cell is square
    v.fillRect(0, 0, w, h, Ink);
    v.fillRect(1, 1, w - 2, h - 2, field);
    v.hline(1, 1, w - 2, fieldLight);
    v.vline(cell, 1, h - 2, Ink);
    // The medallion: cream with a gold rim.
    v.fillRect(1, 1, cell - 1, h - 2, Gold);
    v.fillRect(2, 2, cell - 3, h - 4, commanded ? Cream : 30);
    // The commander's bust; without one, only the pale shape of the place he would fill.
    const Pixmap& bust = level < 2 ? largeBust : smallBust;
    int bw = int(std::strlen(bust.rows.front())), bh = int(bust.rows.size());
    put(v, 1 + (cell - 1 - bw) / 2, h - 2 - bh, bust, coat, !commanded);
    // The stars of the level on the field.
    const int fx = cell + 1, fw = w - cell - 2, cy = h / 2;
    const int stars = 3 - level;
    if (stars == 0) {
        v.fillRect(fx + 3, cy - 1, fw - 6, 3, Ink);
        v.fillRect(fx + 4, cy, fw - 8, 1, White);
        return;
    }
    const double r = level == 0 ? 4.6 : level == 1 ? 4.2 : 3.6;
    const double step = fw / double(stars);
    for (int k = 0; k < stars; ++k) {
        double sx = fx + step * (k + 0.5);
        star(v, sx, cy + 0.5, r + 0.9, Ink);
        star(v, sx, cy + 0.5, r, White);
    }
}

} // namespace

std::vector<RunArt> campaignIconArt() {
    using namespace gamesprite;
    return {
        {RatingIcon, 8, ratingIcon},
        {InfoPanel, 1, infoPanel},
        {RegimentIcon, 3, regimentIcon},
        {CommandedIcon, 8, [](const Canvas& c) { formationIcon(c, true); }},
        {UncommandedIcon, 8, [](const Canvas& c) { formationIcon(c, false); }},
    };
}

} // namespace kit::art
