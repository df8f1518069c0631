// The painter's tools on small canvases in a palette of known ramps: dithering keeps to the
// ramp and averages to the tone, soft edges blend only between the shape and what lies under it,
// strokes and hatching have their widths and spacings, and figures stay in their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/kit/art/painter/colour_use.h"
#include "tools/kit/art/painter/dither.h"
#include "tools/kit/art/painter/figures.h"
#include "tools/kit/sources/palette_source.h"

namespace {

using namespace kit::painter;

std::vector<uint8_t> paletteOfTheGame() {
    std::string error;
    std::vector<uint8_t> p = kit::readPaletteSource(MRK_SOURCE_DIR "/data/art/palette.txt", error);
    EXPECT_EQ(error, "");
    return p;
}

struct Board {
    Palette palette{paletteOfTheGame()};
    Image image;
    Board(int w, int h, uint8_t ground) : image(w, h) { memset(image.pixels, ground, size_t(w) * h); }
    Canvas canvas() { return Canvas(image, palette); }
    ColourUse use() const { return colourUse(image); }
};

// A picture ramp that no longer runs from dark to light would shade every painting wrongly.
TEST(Palette, NamedRampsRunFromDarkToLight) {
    Palette p(paletteOfTheGame());
    for (Ramp r : {ramps::Sky, ramps::Grass, ramps::Wheat, ramps::Earth, ramps::Water, ramps::Wood, ramps::Stone, ramps::Dusk,
                   ramps::Grey, ramps::Parchment, ramps::Brown, ramps::Field, ramps::Stone2, ramps::Slate, ramps::Red})
        for (int k = 1; k < r.count; ++k) EXPECT_GT(luminance(p.rgb(r.at(k))), luminance(p.rgb(r.at(k - 1)))) << int(r.first) << "+" << k;
    EXPECT_EQ(ramps::Sky.at(-3), 112);
    EXPECT_EQ(ramps::Sky.at(99), 127);
    EXPECT_EQ(ramps::Sky.at(0.5), 120);
    // Nearest keeps to its set even when another entry is closer.
    EXPECT_EQ(p.nearest({0, 0, 0}, IndexSet{ramps::Sky}), 112);
    EXPECT_EQ(p.nearest({0, 0, 0}, IndexSet{}), 0);
    EXPECT_EQ(p.rampOf(140).first, 128);
    EXPECT_EQ(p.rampOf(20).first, 17);
    EXPECT_EQ(p.rampOf(255).count, 1);
}

TEST(Dither, ToneBetweenTwoEntriesMixesExactlyThoseTwo) {
    Ramp r = ramps::Grass;
    double tone = (3 + 0.25) / (r.count - 1);   // a quarter of the way from entry 3 to 4
    for (int mode = 0; mode < 2; ++mode) {
        Board b(64, 64, 0);
        Canvas c = b.canvas();
        if (mode == 0) diffuseTone(c, Box(0, 0, 64, 64), r, [&](double, double) { return tone; });
        else fill(c, Ring{{0, 0}, {64, 0}, {64, 64}, {0, 64}}, rampBrush(r, tone));
        ColourUse u = b.use();
        EXPECT_EQ(u.distinct(), 2) << mode;
        EXPECT_NEAR(double(u.count[size_t(r.at(4))]) / (64 * 64), 0.25, 0.02) << mode;
    }
}

TEST(Dither, MasksAndBoxesKeepTheRestUntouched) {
    Board b(40, 30, 7);
    Canvas c = b.canvas();
    diffuseField(c, Box(5, 5, 20, 10), IndexSet{ramps::Sky, ramps::Dusk}, [](double x, double) { return Rgb{x * 6, 80, 160}; },
                 [](int x, int y) { return (x + y) % 2 == 0; });
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool painted = x >= 5 && x < 25 && y >= 5 && y < 15 && (x + y) % 2 == 0;
            uint8_t v = b.image.row(y)[x];
            if (painted) {
                EXPECT_TRUE(ramps::Sky.holds(v) || ramps::Dusk.holds(v)) << x << "," << y;
            } else {
                EXPECT_EQ(v, 7) << x << "," << y;
            }
        }
    // A glaze of no density leaves everything as it was; a full one takes the colour.
    Board g(16, 16, ramps::Sky.at(0));
    Canvas gc = g.canvas();
    glaze(gc, Box(0, 0, 16, 16), IndexSet{ramps::Sky}, [](double x, double) { return x < 8 ? 0.0 : 1.0; },
          [&](double, double) { return g.palette.rgb(ramps::Sky.at(15)); });
    EXPECT_EQ(g.use().count[ramps::Sky.at(0)], 8 * 16);
    EXPECT_EQ(g.use().count[ramps::Sky.at(15)], 8 * 16);
}

TEST(Shapes, EdgesBlendOnlyBetweenTheShapeAndTheGround) {
    const uint8_t ground = ramps::Sky.at(2), ink = ramps::Wheat.at(13);
    Board b(40, 40, ground);
    Canvas c = b.canvas();
    // Whole-pixel corners: no blending at all.
    fill(c, Ring{{4, 4}, {12, 4}, {12, 10}, {4, 10}}, solid(ink));
    EXPECT_EQ(b.use().count[ink], 8 * 6);
    EXPECT_EQ(b.use().distinct(), 2);
    // A slanted edge: the pixels between come from the two ramps only.
    ellipse(c, 26, 26, 9.3, 6.7, solid(ink));
    ColourUse u = b.use();
    EXPECT_GT(u.distinct(), 2);
    EXPECT_EQ(u.pixelsOutside(IndexSet{ramps::Sky, ramps::Wheat}), 0);
    // Two halves of a square drawn along a shared slanted edge leave no ground inside it.
    Board h(20, 20, ground);
    Canvas hc = h.canvas();
    fill(hc, Ring{{2, 2}, {18, 2}, {2, 18}}, solid(ink));
    fill(hc, Ring{{18, 2}, {18, 18}, {2, 18}}, solid(ink));
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 17; ++x) EXPECT_NE(h.image.row(y)[x], ground) << x << "," << y;
}

TEST(Shapes, StrokesAndHatchingHaveTheirWidthAndSpacing) {
    const uint8_t ground = ramps::Grey.at(15), ink = ramps::Grey.at(0);
    Board b(60, 40, ground);
    Canvas c = b.canvas();
    stroke(c, {{5, 10.5}, {55, 10.5}}, 3, solid(ink));
    int rows = 0;
    for (int y = 0; y < 40; ++y) rows += b.image.row(y)[30] == ink;
    EXPECT_EQ(rows, 3);
    // Horizontal hatching 5 apart, 1 wide, over a 40-high square: 8 lines of ink.
    Board hb(40, 40, ground);
    Canvas hc = hb.canvas();
    hatch(hc, {Ring{{0, 0}, {40, 0}, {40, 40}, {0, 40}}}, 0, 5, 1, solid(ink));
    int lines = 0;
    for (int y = 0; y < 40; ++y) lines += hb.image.row(y)[20] == ink;
    EXPECT_EQ(lines, 8);
    // Hachures down a ridge running to the right: the lit side above, the shade below, none
    // beyond their length, and none before the ridge starts.
    Board mb(80, 40, ground);
    Canvas mc = mb.canvas();
    const uint8_t litInk = ramps::Grey.at(6);
    hachures(mc, {{10, 20}, {70, 20}}, 4, 10, 1, solid(litInk), solid(ink));
    int above = 0, below = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t v = mb.image.row(y)[x];
            if (v == ground) continue;
            EXPECT_GE(x, 9) << x << "," << y;
            EXPECT_LE(x, 71) << x << "," << y;
            EXPECT_LE(std::abs(y - 20), 11) << x << "," << y;
            above += y < 19;
            below += y > 21;
        }
    EXPECT_GT(above, 30);
    EXPECT_GT(below, above);   // the shaded slope's strokes are the longer
    // Shapes off the canvas and points in odd places draw nothing and do not fail.
    Board e(8, 8, ground);
    Canvas ec = e.canvas();
    stroke(ec, {{-50, -50}, {-20, -30}}, 4, solid(ink));
    fill(ec, Ring{{100, 100}, {120, 100}, {110, 130}}, solid(ink));
    stroke(ec, {{4, 4}}, 3, solid(ink));   // a dot
    ellipse(ec, 4, 4, 0, 0, solid(ink));
    // Only the dot: a few pixels round the corner at (4, 4).
    EXPECT_GE(e.use().pixelsOutside(IndexSet{}.add(ground)), 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool near = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            if (!near) {
                EXPECT_EQ(e.image.row(y)[x], ground) << x << "," << y;
            }
        }
}

// Every recipe at three sizes stays in the ramps of its materials, the outline and the
// ground, inside the canvas, and is the same each time it is drawn.
TEST(Figures, RecipesKeepToTheirColoursAtEverySize) {
    const uint8_t ground = ramps::Grass.at(8), outline = ramps::Wood.at(0);
    Dress blue = unionDress(), grey = confederateDress();
    Material bay{ramps::Earth, 0.35, 0.3}, bronze{ramps::Wheat, 0.4, 0.5}, olive{ramps::Wood, 0.4, 0.3};
    struct Case {
        Figure figure;
        IndexSet colours;
    } cases[] = {
        {soldier(blue, Pose::Marching, 0.5), IndexSet{ramps::Sky, ramps::Earth, ramps::Stone, ramps::Dusk}},
        {soldier(grey, Pose::Kneeling), IndexSet{ramps::Stone, ramps::Wheat, ramps::Earth, ramps::Dusk}},
        {soldier(blue, Pose::Charging), IndexSet{ramps::Sky, ramps::Earth, ramps::Stone, ramps::Dusk}},
        {horse(bay, &grey, 0.5), IndexSet{ramps::Earth, ramps::Stone, ramps::Wheat, ramps::Dusk}},
        {fieldGun(bronze, olive), IndexSet{ramps::Wheat, ramps::Wood, ramps::Stone}},
        {building(Building::Church, {ramps::Stone, 0.8, 0.2}, {ramps::Stone, 0.3, 0.2}), IndexSet{ramps::Stone}},
        {tree(Tree::Broadleaf, {ramps::Wood, 0.5, 0.4}, {ramps::Earth, 0.2, 0.2}, 3), IndexSet{ramps::Wood, ramps::Earth}},
        {tree(Tree::Conifer, {ramps::Wood, 0.5, 0.4}, {ramps::Earth, 0.2, 0.2}, 4), IndexSet{ramps::Wood, ramps::Earth}},
    };
    for (size_t n = 0; n < std::size(cases); ++n)
        for (double size : {8.0, 24.0, 60.0}) {
            Board b(120, 100, ground), again(120, 100, ground);
            Canvas c = b.canvas(), ca = again.canvas();
            Placement at{{50, 90}, size, n % 2 == 1, 0, ramps::Sky, 0.7, size > 20 ? 0.6 : 0, outline};
            draw(c, cases[n].figure, at);
            draw(ca, cases[n].figure, at);
            IndexSet allowed = cases[n].colours;
            allowed.add(ramps::Grass).add(ramps::Wood);
            ColourUse u = b.use();
            EXPECT_GT(u.pixelsOutside(IndexSet{}.add(ground)), long(size * size * 0.02)) << n << " at " << size;
            EXPECT_EQ(u.pixelsOutside(allowed), 0) << n << " at " << size;
            EXPECT_EQ(memcmp(b.image.pixels, again.image.pixels, 120 * 100), 0) << n << " at " << size;
        }
    // Haze draws a figure toward the air's ramp.
    Board b(60, 60, ground);
    Canvas c = b.canvas();
    draw(c, soldier(grey, Pose::Firing), {{30, 55}, 40, false, 0.8, ramps::Sky, 0.7});
    EXPECT_GT(b.use().distinctIn(IndexSet{ramps::Sky}), 2);
}

TEST(Figures, FlagsShowTheirColours) {
    Board b(80, 60, ramps::Sky.at(10));
    Canvas c = b.canvas();
    flag(c, {10, 55}, 50, 40, 26, FlagDesign::Union, 1, 0);
    ColourUse u = b.use();
    EXPECT_GT(u.distinctIn(IndexSet{ramps::Red}.add(21).add(22)), 0);
    EXPECT_GT(u.distinctIn(IndexSet{}.add(57).add(58).add(59)), 0);
}

TEST(ColourUse, CountsByEntryAndRange) {
    Image image(10, 10);
    memset(image.pixels, 5, 100);
    image.row(2)[3] = 120;
    image.row(9)[9] = 250;
    ColourUse all = colourUse(image);
    EXPECT_EQ(all.distinct(), 3);
    EXPECT_EQ(all.count[5], 98);
    EXPECT_EQ(all.pixelsOutside(IndexSet{Ramp{0, 112}}), 2);
    EXPECT_EQ(all.distinctIn(IndexSet{Ramp{112, 128}}), 1);
    EXPECT_EQ(colourUse(image, Box(0, 0, 5, 5)).distinct(), 2);
    EXPECT_EQ(colourUse(image, Box(8, 8, 50, 50)).count[250], 1);   // clipped to the image
    EXPECT_EQ(describe(all), "3 colours, 1 of them in the picture ramps");
}

} // namespace
