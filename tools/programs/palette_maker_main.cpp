// palette_maker PALETTE.TXT DATA_DIR OUTPUT.LBM: the first picture of the game, shown while the
// program starts: a title plate in the game's colours with a chart of the whole palette. Its
// colour map is the palette every later picture shares. The fonts are read from DATA_DIR.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/files/language.h"
#include "framework/graphics/viewport.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/sources/palette_source.h"

namespace {

// A small diamond, the plate's ornament.
void diamond(Viewport& v, int cx, int cy, int r, uint8_t colour) {
    for (int d = 0; d <= r; ++d) v.hline(cx - (r - d), cy - d, 2 * (r - d) + 1, colour), v.hline(cx - (r - d), cy + d, 2 * (r - d) + 1, colour);
}

void centredText(Image& image, int y, int h, int font, uint8_t colour, const char* text, uint8_t shadow = 0) {
    Viewport line(&image, Box(0, y, 640, h));
    TextStyle style(&line, font);
    style.colour = colour;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    if (shadow) {
        style.flags |= TextShadow;
        style.secondColour = shadow;
    }
    style.drawText(text);
}

// A rule across the plate with a diamond at its middle.
void rule(Viewport& v, int y, int half) {
    v.hline(320 - half, y, half * 2, 250);
    v.hline(320 - half + 6, y + 3, half * 2 - 12, 250);
    diamond(v, 320, y + 1, 5, 20);
    diamond(v, 320, y + 1, 2, 31);
}

void drawPlate(Image& image) {
    Viewport all(&image, Box());
    // Parchment, darkening toward the edges in bands, with a faint even grain.
    all.clear(29);
    for (int band = 0; band < 4; ++band) {
        int inset = 28 - band * 7;
        all.rectangle(inset, inset, 640 - 2 * inset, 480 - 2 * inset, uint8_t(28 - band));
    }
    for (int y = 0; y < 480; ++y)
        for (int x = (y * 7) % 5; x < 640; x += 5)
            if (((x * 31 + y * 17) % 23) == 0) all.putPixel(Point(x, y), 28);

    // Double frame with corner ornaments.
    all.rectangle(8, 8, 624, 464, 250);
    all.rectangle(9, 9, 622, 462, 250);
    all.rectangle(14, 14, 612, 452, 24);
    for (int cx : {14, 625})
        for (int cy : {14, 465}) {
            diamond(all, cx, cy, 6, 250);
            diamond(all, cx, cy, 3, 31);
        }

    centredText(image, 40, 40, 3, 240, "The War Between the States", 27);
    rule(all, 92, 200);
    centredText(image, 102, 36, 8, 20, "1861 - 1865");
    centredText(image, 142, 20, 2, 240, "A Game of Strategy in Two Theatres: the Campaign and the Field");

    // The two sides and the ground between them.
    struct Side {
        int x;
        uint8_t field;
        const char* name;
    } sides[] = {{96, 58, "The Union"}, {384, 22, "The Confederacy"}};
    for (const Side& s : sides) {
        all.fillRect(s.x, 178, 160, 70, s.field);
        all.bevel(s.x, 178, 160, 70, 31, 250);
        all.rectangle(s.x - 2, 176, 164, 74, 240);
        for (int i = 0; i < 5; ++i) diamond(all, s.x + 32 + i * 24, 196, 3, 255);
        Viewport label(&image, Box(s.x, 206, 160, 40));
        TextStyle style(&label, 7);
        style.colour = 255;
        style.secondColour = 240;
        style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextShadow;
        style.drawText(s.name);
    }
    all.fillRect(296, 194, 48, 38, 38);
    all.bevel(296, 194, 48, 38, 31, 250);
    Viewport contested(&image, Box(280, 234, 80, 12));
    TextStyle small(&contested, 5);
    small.flags = TextTransparent | TextCentreLines | TextCentreBlock;
    small.drawText("contested");

    rule(all, 262, 260);

    // The palette chart: 32 columns of 8 rows, every index in its place.
    const int cw = 15, ch = 14, left = (640 - 32 * cw) / 2, top = 290;
    all.fillRect(left - 6, top - 6, 32 * cw + 12, 8 * ch + 12, 242);
    all.bevel(left - 6, top - 6, 32 * cw + 12, 8 * ch + 12, 31, 250);
    all.rectangle(left - 1, top - 1, 32 * cw + 2, 8 * ch + 2, 240);
    for (int i = 0; i < 256; ++i) {
        int x = left + (i % 32) * cw, y = top + (i / 32) * ch;
        all.fillRect(x, y, cw, ch, uint8_t(i));
    }
    for (int row = 0; row < 8; ++row) {
        Viewport label(&image, Box(left - 30, top + row * ch, 22, ch));
        TextStyle style(&label, 0);
        style.flags = TextTransparent | TextCentreBlock;
        style.print("%3d", row * 32);
    }
    centredText(image, top + 8 * ch + 10, 16, 4, 240, "The Colours of the Game");
    centredText(image, 444, 14, 6, 250, "April 1861: the guns open on Fort Sumter");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s palette.txt data-dir output.lbm\n", argv[0]);
        return 2;
    }
    std::string error;
    std::vector<uint8_t> palette = kit::readPaletteSource(argv[1], error);
    if (!error.empty()) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string out = argv[3];
    if (!out.empty() && out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
    }
    if (chdir(argv[2]) != 0) {
        fprintf(stderr, "palette_maker: cannot enter %s\n", argv[2]);
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    kit::LbmPicture picture;
    picture.width = 640;
    picture.height = 480;
    picture.palette = palette;
    try {
        fontSet = new FontSet();
        Image image(640, 480);
        drawPlate(image);
        picture.pixels.assign(image.pixels, image.pixels + 640 * 480);
        delete fontSet;
        fontSet = nullptr;
    } catch (const Error& e) {
        fprintf(stderr, "palette_maker: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    if (!kit::saveFile(out, kit::writeLbm(picture))) {
        fprintf(stderr, "palette_maker: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
