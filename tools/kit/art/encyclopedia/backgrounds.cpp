// The eleven page backgrounds. Every text area of a page type lies on even paper (its text is
// drawn in ink over the picture); pictures and controls keep to their boxes.
#include <algorithm>
#include <cmath>

#include "framework/graphics/viewport.h"
#include "tools/kit/art/encyclopedia/vignettes.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::encyclopedia_art {

using namespace painter;

const Frame ContentsVignettes[8] = {{125, 7, 113, 105},   {125, 114, 113, 105}, {125, 221, 113, 105}, {383, 112, 113, 105},
                                    {383, 5, 113, 105},   {383, 219, 113, 105}, {125, 328, 113, 105}, {383, 326, 113, 105}};
const Frame WeaponsVignettes[4] = {{125, 13, 113, 105}, {126, 262, 113, 105}, {382, 260, 113, 105}, {383, 13, 113, 105}};
const Frame TacticsVignettes[4] = {{125, 13, 113, 105}, {126, 262, 113, 105}, {382, 260, 113, 105}, {383, 13, 113, 105}};
const Frame HistoryVignettes[4] = {{125, 13, 113, 105}, {126, 262, 113, 105}, {383, 260, 113, 105}, {382, 13, 113, 105}};

namespace {

// Controls by bit: Exit, Contents, Back, Up, Next, Previous.
constexpr unsigned AllControls = 0x3F, ListControls = 0x07;

Box box(Frame f) { return Box(f.x, f.y, f.w, f.h); }

// A name tooled in gilt on the leather beside a picture, with a gilt rule under it: lettering,
// not a plate, since only the pictures are chosen.
void gildedName(Image& image, Canvas& c, Box b, const char* name, int font = 7) {
    letter(image, Box(b.x, b.y - 1, b.w, b.h), font, ramps::Wheat.at(0.9), name, Ink);
    const int w = std::min<int>(b.w, kit::art::textWidth(font, name) + 8);
    giltRule(c, b.x + (b.w - w) / 2, b.y + b.h - 2, w);
}

// A paper panel in a thin gilt frame, with a shadow on the leather; rim as for paper().
void paperPanel(Canvas& c, Box b, unsigned seed, double age = 1.0, int rim = 0) {
    dropShadow(c, Box(b.x - 3, b.y - 3, b.w + 6, b.h + 6), 5);
    paper(c, b, seed, age, rim);
    giltFrameAround(c, Frame{b.x, b.y, b.w, b.h}, 3);
}

// The lists' paper reaches down to the control rail: the last rows of a long list sit low (the
// rows begin half a row down their column), and their descenders stay on the page. Its burnt
// edge is kept thin for the same rows.
constexpr Frame ListsPaper[2] = {{36, 12, 262, 388}, {316, 12, 277, 388}};
constexpr Frame BiographiesPaper{88, 66, 512, 334};
constexpr int ListRim = 8;

void laurel(Canvas& c, double cx, double cy, double r, unsigned seed) {
    // Two branches of laurel curving up round a centre, tied at the foot with a red ribbon.
    for (int side : {-1, 1}) {
        Ring stem;
        for (int k = 0; k <= 20; ++k) {
            double a = M_PI / 2 + side * (0.25 + k * 0.12);
            stem.push_back({cx + r * std::cos(a), cy + r * std::sin(a) * 0.95});
        }
        stroke(c, stem, 1.4, rampBrush(ramps::Wood, 0.2));
        for (size_t k = 1; k < stem.size(); k += 1) {
            Pt p = stem[k], q = stem[k - 1];
            double tx = p.x - q.x, ty = p.y - q.y, l = std::hypot(tx, ty);
            tx /= l, ty /= l;
            for (int out : {-1, 1}) {
                double len = 7 - k * 0.15, lx = p.x + (tx * 0.6 + out * -ty) * len, ly = p.y + (ty * 0.6 + out * tx) * len;
                Ring leaf{p, {(p.x + lx) / 2 + out * -ty * 2.2, (p.y + ly) / 2 + out * tx * 2.2}, {lx, ly}, {(p.x + lx) / 2 - out * -ty * 0.5, (p.y + ly) / 2 - out * tx * 0.5}};
                fill(c, smooth(leaf, 3, true), rampBrush(ramps::Grass, 0.35 + 0.3 * valueNoise(k * 1.3, out + side * 3.0, seed) + (out < 0 ? 0.15 : -0.05)));
            }
        }
    }
    Pt knot{cx, cy + r * 0.95};
    for (int side : {-1, 1})
        fill(c, Ring{knot, {knot.x + side * 9, knot.y + 12}, {knot.x + side * 5, knot.y + 13}, {knot.x + side * 2, knot.y + 5}}, rampBrush(Ramp{17, 4}, 0.6));
    softDisc(c, knot.x, knot.y, 3, 0.8, rampBrush(Ramp{17, 4}, 0.8));
}

// --- The contents page ------------------------------------------------------------------------

void datamain(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    leather(c, Box(0, 0, 640, 480), Leather::Green, 11, 4);
    const char* const names[8] = {"Biographies", "Weapons", "Tactics", "History", "Battles", "Features", "Pictures", "Songs"};
    const Vignette subjects[8] = {Vignette::Biographies, Vignette::Weapons, Vignette::Tactics, Vignette::History,
                                  Vignette::Battles,     Vignette::Features, Vignette::Pictures, Vignette::Songs};
    // The pictures stand close in their columns: every shadow goes down before any frame, so
    // that none falls across the frame below it.
    for (const Frame& f : ContentsVignettes) dropShadow(c, box(f), 5);
    for (int i = 0; i < 8; ++i) {
        const Frame& f = ContentsVignettes[i];
        bool left = f.x < 320;
        Box plate(left ? 12 : 506, f.y + f.h / 2 - 10, 104, 20);
        gildedName(image, c, plate, names[i]);
        // A gilt leader from the plate to its picture, under the frame's edge where they meet.
        int y = plate.y + plate.h / 2;
        giltRule(c, left ? plate.x + plate.w + 1 : f.x + f.w + 1, y - 1, left ? f.x - plate.x - plate.w - 2 : plate.x - f.x - f.w - 2);
        paintVignette(image, palette, f, subjects[i]);
    }
    // The title column between the pictures.
    Box title(246, 14, 129, 178);
    paperPanel(c, title, 12, 0.8);
    letter(image, Box(title.x, title.y + 8, title.w, 18), 7, Sepia, "An Encyclopedia");
    letter(image, Box(title.x, title.y + 26, title.w, 18), 7, Sepia, "of the War");
    giltRule(c, title.x + 14, title.y + 50, title.w - 28);
    letter(image, Box(title.x, title.y + 58, title.w, 36), 3, Ink, "1861");
    letter(image, Box(title.x, title.y + 92, title.w, 14), 4, Sepia, "to");
    letter(image, Box(title.x, title.y + 104, title.w, 36), 3, Ink, "1865");
    giltRule(c, title.x + 14, title.y + 146, title.w - 28);
    letter(image, Box(title.x + 4, title.y + 152, title.w - 8, 20), 1, Sepia, "Choose a picture");
    // Crossed colours of both sides over a laurel wreath, and a drum at their foot.
    const double cx = 310, cy = 300;
    laurel(c, cx, cy + 6, 50, 13);
    stroke(c, {{cx - 38, cy + 70}, {cx + 22, cy - 74}}, 2.2, rampBrush(ramps::Earth, 0.3));
    stroke(c, {{cx + 38, cy + 70}, {cx - 22, cy - 74}}, 2.2, rampBrush(ramps::Earth, 0.3));
    flag(c, {cx + 22, cy - 40}, 36, 48, 32, FlagDesign::Union, 0.7, 0.4);
    flag(c, {cx - 22, cy - 40}, 36, 40, 40, FlagDesign::Confederate, 0.7, 1.9);
    for (double x : {cx + 22.0, cx - 22.0}) softDisc(c, x, cy - 76, 3, 1, rampBrush(ramps::Wheat, 0.9));
    // The drum.
    Material shell{ramps::Sky, 0.2, 0.5}, hoop{Ramp{17, 4}, 0.55, 0.4};
    Figure drum;
    drum.parts.push_back({Part::Polygon, {{-0.5, -0.15}, {0.5, -0.15}, {0.5, 0.55}, {-0.5, 0.55}}, 0, shell});
    drum.parts.push_back({Part::Oval, {{0, 0.55}, {0.5, 0.14}}, 0, hoop});
    drum.parts.push_back({Part::Polygon, {{-0.5, -0.15}, {0.5, -0.15}, {0.5, -0.02}, {-0.5, -0.02}}, 0, hoop});
    drum.parts.push_back({Part::Oval, {{0, -0.15}, {0.5, 0.14}}, 0, {ramps::Parchment, 0.8, 0.3}});
    for (int k = 0; k < 6; ++k) {
        double x0 = -0.5 + k * 0.2;
        drum.parts.push_back({Part::Line, {{x0, 0.0}, {x0 + 0.1, 0.5}}, 0.02, {ramps::Wheat, 0.85, 0.2}});
        drum.parts.push_back({Part::Line, {{x0 + 0.1, 0.5}, {x0 + 0.2, 0.0}}, 0.02, {ramps::Wheat, 0.85, 0.2}});
    }
    draw(c, drum, {{cx, cy + 46}, 50, false, 0, ramps::Sky, 0.7, 1, Ink});
    // Only Exit lives on this page.
    Frame exit = ControlBoxes[0];
    exit.y = 412;
    dropShadow(c, Box(exit.x - 4, exit.y - 4, exit.w + 8, exit.h + 8), 4);
    for (int y = exit.y - 4; y < exit.y + exit.h + 4; ++y)
        for (int x = exit.x - 4; x < exit.x + exit.w + 4; ++x) c.set(x, y, 252);
    giltFrameAround(c, ControlBoxes[0], 4);
    drawControlIcons(image, palette, 1);
}

// --- The list pages ----------------------------------------------------------------------------

void battslct(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    leather(c, Box(0, 0, 640, 400), Leather::Wine, 21, 5);
    for (int k = 0; k < 2; ++k) paperPanel(c, box(ListsPaper[k]), 22 + unsigned(k), 1.0, ListRim);
    controlRail(image, c, ListControls);
    drawControlIcons(image, palette, ListControls);
}

void biogslct(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    leather(c, Box(0, 0, 640, 400), Leather::Brown, 31, 5);
    paperPanel(c, box(BiographiesPaper), 32, 1.0, ListRim);
    // The column rule between the two lists.
    giltRule(c, 300, 230, 28);
    stroke(c, {{314.5, 80}, {314.5, 220}}, 0.8, solid(27));
    stroke(c, {{314.5, 240}, {314.5, 390}}, 0.8, solid(27));
    // The title tooled in gilt between laurels, in the largest face that fits between them.
    const char* const heading = "Leaders of the War";
    Box title(184, 10, 320, 44);
    gildedName(image, c, title, heading, kit::art::fittingFont({3, 8, 7}, heading, title.w - 8));
    for (int side : {-1, 1}) {
        double x = 344 + side * 176;
        Ring branch;
        for (int k = 0; k <= 10; ++k) branch.push_back({x + side * k * 3.0, 32 - 8 * std::sin(k * 0.3)});
        stroke(c, branch, 1.3, rampBrush(ramps::Wood, 0.25));
        for (int k = 1; k <= 10; ++k) {
            Pt p = branch[size_t(k)];
            for (int up : {-1, 1}) ellipse(c, p.x + side * 2, p.y + up * 3.5, 3.2, 1.5, rampBrush(ramps::Grass, 0.45 + up * 0.12));
        }
    }
    // Stars of the tooled margins.
    for (int k = 0; k < 6; ++k)
        for (double x : {44.0, 644.0 - 44}) {
            double y = 96 + k * 54;
            Ring s;
            for (int p = 0; p < 10; ++p) {
                double a = -M_PI / 2 + p * M_PI / 5, r = p % 2 ? 3.2 : 8;
                s.push_back({x + r * std::cos(a), y + r * std::sin(a)});
            }
            fill(c, s, rampBrush(ramps::Wheat, [&](double px, double py) { return 0.8 - (px - x) / 30 - (py - y) / 30; }));
        }
    controlRail(image, c, ListControls);
    drawControlIcons(image, palette, ListControls);
}

} // namespace

Frame listPaper(int pageType, int column) {
    if (pageType == 1) return column == 1 || column == 2 ? BiographiesPaper : Frame{0, 0, 0, 0};
    if (pageType == 7 || pageType == 11 || pageType == 20) return column == 1 ? ListsPaper[1] : Frame{0, 0, 0, 0};
    if (pageType == 28 && (column == 1 || column == 2)) return ListsPaper[column - 1];
    return Frame{0, 0, 0, 0};
}

namespace {

// --- The menus ---------------------------------------------------------------------------------

void menu(Image& image, const Palette& palette, const Frame* boxes, const Vignette* subjects, const char* const* names,
          const char* title, unsigned seed, Leather hue) {
    Canvas c(image, palette);
    leather(c, Box(0, 0, 640, 400), hue, seed, 5);
    for (int i = 0; i < 4; ++i) {
        const Frame& f = boxes[i];
        dropShadow(c, box(f), 5);
        paintVignette(image, palette, f, subjects[i]);
        gildedName(image, c, Box(f.x - 6, f.y + f.h + 6, f.w + 12, 20), names[i]);
    }
    Box plate(208, 168, 224, 50);
    paperPanel(c, plate, seed + 1, 0.7);
    letter(image, plate, 3, Ink, title);
    giltRule(c, plate.x + 40, plate.y + plate.h - 7, plate.w - 80);
    // Gilt flourishes at the plate's corners and the page's.
    for (int k = 0; k < 4; ++k) {
        int dx = k % 2 ? -1 : 1, dy = k / 2 ? -1 : 1;
        giltCorner(c, dx > 0 ? plate.x - 14 : plate.x + plate.w + 13, dy > 0 ? plate.y - 12 : plate.y + plate.h + 11, dx, dy, 16);
    }
    controlRail(image, c, ListControls);
    drawControlIcons(image, palette, ListControls);
}

void weapslct(Image& image, const Palette& palette) {
    const Vignette s[4] = {Vignette::InfantryWeapons, Vignette::CavalryWeapons, Vignette::NavalWeapons, Vignette::ArtilleryWeapons};
    const char* const n[4] = {"Infantry", "Cavalry", "Navy", "Artillery"};
    menu(image, palette, WeaponsVignettes, s, n, "Weapons", 41, Leather::Brown);
}

void histslct(Image& image, const Palette& palette) {
    const Vignette s[4] = {Vignette::Chronology, Vignette::BriefHistory, Vignette::Year1863, Vignette::Year1861};
    const char* const n[4] = {"Chronology", "Brief History", "1863", "1861"};
    menu(image, palette, HistoryVignettes, s, n, "History", 51, Leather::Wine);
}

void tcatslct(Image& image, const Palette& palette) {
    const Vignette s[4] = {Vignette::InfantryTactics, Vignette::CavalryTactics, Vignette::NavalTactics, Vignette::ArtilleryTactics};
    const char* const n[4] = {"Infantry", "Cavalry", "Navy", "Artillery"};
    menu(image, palette, TacticsVignettes, s, n, "Tactics", 61, Leather::Green);
}

// --- The text pages ----------------------------------------------------------------------------

void tacttext(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    leather(c, Box(0, 0, 640, 400), Leather::Wine, 71, 0);
    paperPanel(c, Box(28, 12, 584, 385), 72);
    for (int k = 0; k < 4; ++k) {
        int dx = k % 2 ? -1 : 1, dy = k / 2 ? -1 : 1;
        giltCorner(c, dx > 0 ? 31 : 608, dy > 0 ? 15 : 393, dx, dy, 12);
    }
    controlRail(image, c, AllControls);
    drawControlIcons(image, palette, AllControls);
}

void biogtext(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    // An album's page: the portrait in its frame, the name at its left, a trophy at its right.
    paper(c, Box(0, 0, 640, 400), 81, 0.8);
    giltFrameAround(c, PortraitBox, 7);
    // The frame's inside, seen before a portrait is hung in it.
    diffuseField(c, box(Frame{PortraitBox.x, PortraitBox.y, PortraitBox.w, PortraitBox.h}), leatherColours(),
                 [](double x, double y) { return mix(Rgb{70, 22, 26}, Rgb{30, 10, 14}, std::hypot(x - 305, y - 126) / 160); });
    // Rules round the name's box and under the portrait.
    stroke(c, Ring{{4.5, 40.5}, {213.5, 40.5}, {213.5, 216.5}, {4.5, 216.5}}, 0.8, solid(26), true);
    giltRule(c, 40, 250, 565);
    // The trophy: the two sides' colours crossed behind a laurel wreath, a sabre through it.
    const double cx = 512, cy = 126;
    laurel(c, cx, cy, 58, 82);
    stroke(c, {{cx - 44, cy + 80}, {cx + 30, cy - 78}}, 2.2, rampBrush(ramps::Earth, 0.3));
    stroke(c, {{cx + 44, cy + 80}, {cx - 30, cy - 78}}, 2.2, rampBrush(ramps::Earth, 0.3));
    flag(c, {cx + 30, cy - 40}, 40, 60, 38, FlagDesign::Union, 0.8, 0.6);
    flag(c, {cx - 30, cy - 40}, 40, 46, 46, FlagDesign::Confederate, 0.8, 2.2);
    stroke(c, {{cx - 40, cy - 40}, {cx + 40, cy + 46}}, 2.4, rampBrush(ramps::Stone, 0.85));
    stroke(c, {{cx - 46, cy + 52}, {cx - 30, cy + 36}}, 3.5, rampBrush(ramps::Wheat, 0.6));
    controlRail(image, c, AllControls);
    drawControlIcons(image, palette, AllControls);
}

void candle(Canvas& c, double x, double base) {
    // A brass candlestick, the candle burning down, its light pooling round it.
    glaze(c, Box(int(x) - 60, int(base) - 160, 120, 170), pictureRamps(),
          [&](double px, double py) { return 0.45 * std::exp(-std::pow(std::hypot(px - x, (py - (base - 110)) * 0.8) / 55, 2)); },
          [](double, double) { return Rgb{250, 200, 120}; });
    Material brass{ramps::Wheat, 0.6, 0.6};
    Figure stick;
    stick.parts.push_back({Part::Oval, {{0, -0.02}, {0.3, 0.06}}, 0, brass});
    stick.parts.push_back({Part::Polygon, {{-0.05, -0.05}, {0.05, -0.05}, {0.04, -0.55}, {-0.04, -0.55}}, 0, brass});
    stick.parts.push_back({Part::Oval, {{0, -0.56}, {0.14, 0.035}}, 0, brass});
    stick.parts.push_back({Part::Polygon, {{-0.06, -0.57}, {0.06, -0.57}, {0.06, -0.95}, {-0.06, -0.95}}, 0, {ramps::Parchment, 0.85, 0.5}});
    draw(c, stick, {{x, base}, 110, false, 0, ramps::Sky, 0.7, 1, Ink});
    stroke(c, {{x, base - 104}, {x, base - 108}}, 1.2, solid(Ink));
    softDisc(c, x, base - 114, 7, 5, rampBrush(ramps::Dusk, 0.95));
    fill(c, Ring{{x - 3, base - 109}, {x, base - 124}, {x + 3, base - 109}, {x, base - 106}}, rampBrush(ramps::Wheat, 1.0));
}

void quill(Canvas& c, double x, double base) {
    // An inkwell of cut glass and a goose quill standing in it.
    Figure well;
    well.parts.push_back({Part::Polygon, {{-0.45, 0}, {0.45, 0}, {0.35, -0.5}, {-0.35, -0.5}}, 0, {ramps::Stone, 0.3, 0.8}});
    well.parts.push_back({Part::Oval, {{0, -0.5}, {0.35, 0.09}}, 0, {ramps::Stone, 0.6, 0.5}});
    well.parts.push_back({Part::Oval, {{0, -0.52}, {0.17, 0.05}}, 0, {ramps::Grey, 0.05, 0.1}});
    draw(c, well, {{x, base}, 60, false, 0, ramps::Sky, 0.7, 1, Ink});
    Ring vane;
    Pt nib{x - 2, base - 32}, tip{x + 26, base - 200};
    for (int k = 0; k <= 12; ++k) {
        double t = k / 12.0;
        vane.push_back({nib.x + (tip.x - nib.x) * t + 14 * std::sin(t * M_PI) * (0.3 + t), nib.y + (tip.y - nib.y) * t});
    }
    for (int k = 12; k >= 0; --k) {
        double t = k / 12.0;
        vane.push_back({nib.x + (tip.x - nib.x) * t - 6 * std::sin(t * M_PI) * t, nib.y + (tip.y - nib.y) * t});
    }
    fill(c, smooth(vane, 3, true), rampBrush(ramps::Parchment, [&](double px, double) { return 0.95 - (px - x) / 60; }));
    for (int k = 2; k < 12; ++k) {
        double t = k / 12.0;
        Pt p{nib.x + (tip.x - nib.x) * t, nib.y + (tip.y - nib.y) * t};
        stroke(c, {p, {p.x + 10 * std::sin(t * M_PI) * (0.3 + t), p.y + 6}}, 0.6, solid(26));
    }
    stroke(c, {nib, tip}, 1.2, solid(29));
}

void history(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    // An open book on green baize by candlelight.
    IndexSet baize{Ramp{192, 10}, Ramp{64, 6}, Ramp{128, 6}};
    diffuseField(c, Box(0, 0, 640, 400), baize, [](double x, double y) {
        double n = fractalNoise(x / 3, y / 3, 91, 2) - 0.5, glow = std::exp(-std::pow(std::hypot(x - 40, y - 250) / 260, 2));
        return mix(mix(Rgb{14, 24, 12}, Rgb{44, 66, 36}, glow * 0.9 + n * 0.25), Rgb{84, 84, 40}, glow * 0.25);
    });
    // The covers under the pages, then the two pages curving into the gutter.
    dropShadow(c, Box(78, 2, 486, 398), 8);
    fill(c, Ring{{78, 2}, {564, 2}, {564, 400}, {78, 400}}, rampBrush(Ramp{224, 4}, 0.5));
    for (int side : {0, 1}) {
        Box page = side ? Box(320, 4, 238, 396) : Box(84, 4, 238, 396);
        paper(c, page, 92 + side, 0.9);
        // The page's curve: shade into the gutter, a little light at the outer edge.
        glaze(c, page, paperColours(),
              [&](double x, double) {
                  double g = side ? (x - page.x) : (page.x + page.w - x);
                  return 0.55 * std::exp(-g / 9);
              },
              [](double, double) { return Rgb{120, 96, 66}; });
    }
    stroke(c, {{320, 4}, {320, 400}}, 1.2, solid(27));
    // Page edges below the leaves.
    for (int k = 0; k < 3; ++k) {
        stroke(c, {{84.0 - k * 2, 6.0 + k}, {84.0 - k * 2, 398}}, 0.7, solid(uint8_t(28 - k)));
        stroke(c, {{558.0 + k * 2, 6.0 + k}, {558.0 + k * 2, 398}}, 0.7, solid(uint8_t(28 - k)));
    }
    candle(c, 40, 330);
    quill(c, 596, 300);
    controlRail(image, c, AllControls);
    drawControlIcons(image, palette, AllControls);
}

void features(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    // An illustrated weekly's page: the masthead, the date line, three columns with rules.
    paper(c, Box(0, 0, 640, 400), 101, 0.9);
    letter(image, Box(0, 10, 640, 40), 3, Ink, "The Illustrated War Weekly");
    stroke(c, {{20, 58.5}, {620, 58.5}}, 1.6, solid(Ink));
    stroke(c, {{20, 62.5}, {620, 62.5}}, 0.7, solid(Ink));
    letter(image, Box(20, 64, 200, 14), 6, Sepia, "Features of the War");
    letter(image, Box(220, 64, 200, 14), 6, Sepia, "Camp, Field and Home");
    letter(image, Box(420, 64, 200, 14), 6, Sepia, "1861 - 1865");
    stroke(c, {{20, 80.5}, {620, 80.5}}, 0.7, solid(Ink));
    // Two engraved medallions beside the title: a drum and a field gun.
    for (int side : {-1, 1}) {
        double mx = 320 + side * 296, my = 32;
        ellipse(c, mx, my, 18, 22, solid(Ink));
        ellipse(c, mx, my, 16.5, 20.5, rampBrush(ramps::Parchment, 0.9));
        Canvas m = c.part(int(mx - 16), int(my - 20), 33, 41);
        if (side < 0) {
            draw(m, fieldGun({ramps::Stone, 0.2, 0.3}, {ramps::Stone, 0.15, 0.3}), {{17, 30}, 30, false, 0, ramps::Sky, 0.7, 0, Ink});
        } else {
            draw(m, soldier(unionDress(), Pose::Standing), {{16, 38}, 32, false, 0, ramps::Sky, 0.7, 0, Ink});
        }
    }
    stroke(c, {{20, 94.5}, {620, 94.5}}, 0.7, solid(Ink));
    stroke(c, {{20, 117.5}, {620, 117.5}}, 0.7, solid(Ink));
    for (double x : {213.5, 427.5}) stroke(c, {{x, 122}, {x, 398}}, 0.8, solid(Ink));
    controlRail(image, c, AllControls);
    drawControlIcons(image, palette, AllControls);
}

// --- The animations' theatre -------------------------------------------------------------------

void flictext(Image& image, const Palette& palette) {
    Canvas c(image, palette);
    // A darkened stage: velvet curtains drawn back from a gilt screen, footlights below.
    IndexSet velvet{Ramp{17, 4}, Ramp{224, 6}};
    velvet.add(240).add(1).add(2);
    diffuseField(c, Box(0, 0, 640, 400), velvet, [](double x, double y) {
        // Folds hang in vertical waves, gathered toward the tie-backs.
        double gather = x < 320 ? std::clamp((x - 40) / 100.0, 0.0, 1.0) : std::clamp((600 - x) / 100.0, 0.0, 1.0);
        double folds = std::sin(x / (5 + 6 * gather) + std::sin(y / 60) * 1.5);
        double v = 0.45 + 0.35 * folds - 0.25 * std::pow(y / 400, 2) + (fractalNoise(x / 20, y / 40, 111, 2) - 0.5) * 0.2;
        return mix(Rgb{24, 6, 8}, Rgb{168, 40, 34}, std::clamp(v, 0.0, 1.0));
    });
    // The valance across the top, fringed in gold.
    diffuseField(c, Box(0, 0, 640, 70), velvet, [](double x, double y) {
        double swag = 40 + 22 * std::abs(std::sin(x * M_PI / 160));
        if (y > swag) return Rgb{};
        double v = 0.6 - 0.5 * std::pow(y / swag, 2) + 0.2 * std::cos(x * M_PI / 80);
        return mix(Rgb{40, 8, 10}, Rgb{186, 50, 40}, std::clamp(v, 0.0, 1.0));
    }, [](int x, int y) { return y < 40 + 22 * std::abs(std::sin(x * M_PI / 160)); });
    for (int x = 0; x < 640; ++x) {
        double swag = 40 + 22 * std::abs(std::sin(x * M_PI / 160));
        for (int k = 0; k < 5; ++k) c.set(x, int(swag) + k, ramps::Wheat.at(0.85 - k * 0.12 - ((x % 3) == 0 ? 0.3 : 0)));
    }
    // The stage floor.
    diffuseField(c, Box(0, 352, 640, 48), pictureRamps(), [](double x, double y) {
        double board = std::fmod((x - 320) / (1 + (y - 352) / 30) + 1000, 40);
        double v = 0.35 + 0.25 * (y - 352) / 48 + (board < 1.5 ? -0.2 : 0) + (fractalNoise(x / 30, y / 3, 112, 2) - 0.5) * 0.2;
        return mix(Rgb{40, 26, 16}, Rgb{150, 110, 70}, std::clamp(v, 0.0, 1.0));
    });
    // The screen: a black window in a gilt frame, lit by the footlights.
    Frame screenBox{FilmWindow.x - 8, FilmWindow.y - 8, FilmWindow.w + 16, FilmWindow.h + 16};
    dropShadow(c, Box(screenBox.x - 8, screenBox.y - 8, screenBox.w + 16, screenBox.h + 16), 8);
    for (int y = screenBox.y; y < screenBox.y + screenBox.h; ++y)
        for (int x = screenBox.x; x < screenBox.x + screenBox.w; ++x) c.set(x, y, 1);
    giltFrameAround(c, FilmWindow, 8);
    giltFrameAround(c, Frame{FilmWindow.x - 8, FilmWindow.y - 8, FilmWindow.w + 16, FilmWindow.h + 16}, 3);
    for (int k = 0; k < 9; ++k) {
        double x = 96 + k * 56;
        glaze(c, Box(int(x) - 30, 330, 60, 40), pictureRamps(), [&](double px, double py) { return 0.5 * std::exp(-std::pow(std::hypot(px - x, (py - 362) * 1.6) / 22, 2)); },
              [](double, double) { return Rgb{252, 214, 140}; });
        ellipse(c, x, 366, 9, 4, rampBrush(ramps::Wheat, 0.5));
        ellipse(c, x, 364, 5, 3, rampBrush(ramps::Wheat, 1.0));
    }
    // Tie-backs of gold cord.
    for (double x : {40.0, 600.0}) {
        stroke(c, {{x - 24, 226}, {x, 238}, {x + 24, 226}}, 4, rampBrush(ramps::Wheat, 0.7));
        softDisc(c, x, 240, 6, 1.5, rampBrush(ramps::Wheat, 0.8));
        for (int k = -3; k <= 3; ++k) stroke(c, {{x + k * 1.5, 244}, {x + k * 2.5, 266}}, 1, rampBrush(ramps::Wheat, 0.6 + k * 0.05));
    }
    controlRail(image, c, AllControls);
    drawControlIcons(image, palette, AllControls);
}

} // namespace

const std::vector<BackgroundArt>& backgrounds() {
    static const std::vector<BackgroundArt> list = {
        {"datamain", datamain}, {"biogslct", biogslct}, {"biogtext", biogtext}, {"weapslct", weapslct},
        {"tacttext", tacttext}, {"battslct", battslct}, {"history", history},   {"features", features},
        {"histslct", histslct}, {"tcatslct", tcatslct}, {"flictext", flictext},
    };
    return list;
}

} // namespace kit::encyclopedia_art
