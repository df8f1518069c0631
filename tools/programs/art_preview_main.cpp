// art_preview DATA_DIR OUT_DIR: draws what the data tree's fonts and toolkit sprites look like
// with the game's own loaders and text drawing, as PNG pictures for a person to judge:
//   fonts.png    every font with a sample text, plain, shadowed and bold
//   palette.png  the title plate "art\palette.lbm" itself
//   sprites.png  the sprites of "art\mice" and "art\system", enlarged two times
//   ui.png       a mock-up of the toolkit's boxes over the title plate, in the toolkit's colours
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/files/language.h"
#include "framework/media/lbm.h"
#include "framework/media/sprite_library.h"
#include "framework/graphics/viewport.h"
#include "platform/headless/png_writer.h"

namespace {

uint8_t palette[768];

bool savePng(const std::string& path, const Image& image, int scale) {
    int w = image.width * scale, h = image.height * scale;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t p = image.row(y / scale)[x / scale];
            memcpy(&rgb[(size_t(y) * w + x) * 3], palette + p * 3, 3);
        }
    return platform::writePng(path, w, h, rgb.data());
}

const char* const samples[] = {
    "0123456789 12 Apr 61 45% (1,250)",
    "Save Game  Load  Cancel  OK",
    "The Army of the Potomac crossed at dawn.",
    "Fort Sumter, 1861",
    "gettysburg.sav  richmond.sv2",
    "Gen. Lee  III Corps  N",
    "Move the brigade to Manassas Junction",
    "Army of Northern Virginia",
    "The War Between the States",
};

void drawFonts(const std::string& out) {
    Image sheet(640, 480);
    Viewport all(&sheet, Box());
    all.clear(255);
    int y = 4;
    for (int n = 0; n < fontSet->count && y < 470; ++n) {
        Font* f = fontSet->font(n);
        Viewport line(&sheet, Box(0, y, 640, f->height + 2));
        TextStyle style(&line, n);
        style.print("%d ", n);
        style.drawText(samples[n]);
        style.pen.x = short(style.pen.x + 12);
        style.flags = TextTransparent | TextShadow;
        style.secondColour = 250;
        style.drawText("Shadow");
        style.pen.x = short(style.pen.x + 12);
        style.flags = TextTransparent | TextBold;
        style.drawText("Bold");
        y += f->height + 4;
    }
    // The whole character set of font 2.
    Viewport set(&sheet, Box(0, y + 4, 640, 480 - y - 4));
    TextStyle style(&set, 2);
    for (int c = 32; c < 256; ++c) {
        if (c % 64 == 32 && c > 32) style.drawChar(13), style.pen = Point(0, style.pen.y + style.font->height + 1);
        style.drawChar(c);
    }
    savePng(out + "/fonts.png", sheet, 1);
}

void drawSprites(const std::string& out) {
    Image sheet(640, 480);
    Viewport all(&sheet, Box());
    all.clear(250);
    const char* libraries[] = {"art\\mice", "art\\system"};
    int y = 4;
    for (const char* name : libraries) {
        SpriteLibrary library(name);
        TextStyle label(&all, 2);
        label.setPen(Point(4, y));
        label.colour = 255;
        label.drawText(name);
        y += 20;
        int x = 4, rowHeight = 0;
        for (int n = 0; n < library.count(); ++n) {
            Sprite* s = library.get(n);
            if (x + s->width + 8 > 640) {
                x = 4;
                y += rowHeight + 16;
                rowHeight = 0;
            }
            all.fillRect(x - 1, y - 1, s->width + 2, s->height + 2, 248);
            all.drawKeyed(*s, Point(x, y));
            // The hot spot, marked in the frame.
            all.putPixel(Point(x + s->hotSpotX, y - 2), 22);
            all.putPixel(Point(x - 2, y + s->hotSpotY), 22);
            TextStyle number(&all, 0);
            number.colour = 255;
            number.setPen(Point(x, y + s->height + 2));
            number.print("%d", n);
            x += std::max<int>(s->width, 16) + 10;
            if (s->height > rowHeight) rowHeight = s->height;
            s->release();
        }
        y += rowHeight + 24;
    }
    savePng(out + "/sprites.png", sheet, 2);
}

void text(Viewport& v, int font, uint8_t colour, uint8_t flags, Point pen, const char* t) {
    TextStyle style(&v, font);
    style.colour = colour;
    style.flags = flags;
    style.setPen(pen);
    style.drawText(t);
}

void drawUi(const std::string& out, Image& plate) {
    Image screen(640, 480);
    Image::blit(screen, plate, Point(0, 0), Box());
    SpriteLibrary system("art\\system");
    SpriteLibrary mice("art\\mice");
    auto tiled = [&](Box b, int sprite, uint8_t light, uint8_t dark) {
        Viewport v(&screen, b);
        Sprite* s = system.get(sprite);
        v.tile(*s);
        s->release();
        v.bevel(0, 0, b.w, b.h, light, dark);
        return v;
    };
    const uint8_t centred = TextTransparent | TextCentreLines | TextCentreBlock;
    // A message box: panel 13, message on 14, buttons on 17.
    tiled(Box(60, 170, 300, 130), 13, 242, 250);
    Viewport message = tiled(Box(68, 176, 284, 70), 14, 242, 250);
    TextStyle style(&message, 2);
    style.flags = centred | TextWordWrap;
    style.drawText("General Beauregard asks whether the batteries shall open fire on the fort.");
    const char* labels[] = {"Fire", "Wait", "Cancel"};
    for (int i = 0; i < 3; ++i) {
        Viewport b = tiled(Box(76 + i * 94, 260, 80, 28), 17, 242, 250);
        text(b, 1, 240, centred, Point(0, 0), labels[i]);
    }
    // A popup menu: panel 15 framed 240/23, list rows, one highlighted.
    tiled(Box(400, 60, 170, 120), 15, 240, 23);
    Viewport list(&screen, Box(403, 63, 164, 114));
    const char* rows[] = {"Attack", "Defend", "", "Entrench", "Withdraw", "Forced March"};
    for (int i = 0; i < 6; ++i) {
        int y = 2 + i * 18;
        uint8_t colour = 240;
        if (i == 2)
            list.hline(0, y + 9, 164, 240);
        else if (i == 3) {
            list.fillRect(0, y, 164, 18, 20);
            colour = 255;
        }
        text(list, 2, colour, TextTransparent, Point(2, y), rows[i]);
    }
    // A form: canvas 16 framed 48/54, a checked and a plain toggle, a text entry, arrows.
    tiled(Box(400, 220, 200, 200), 13, 48, 54);
    Viewport on(&screen, Box(412, 232, 84, 24));
    on.clear(70);
    on.bevel(0, 0, 84, 24, 48, 54);
    text(on, 1, 255, centred, Point(0, 0), "Realistic");
    Viewport off = tiled(Box(504, 232, 84, 24), 16, 48, 54);
    text(off, 1, 240, centred, Point(0, 0), "Simple");
    Viewport entry(&screen, Box(412, 268, 176, 26));
    entry.clear(255);
    entry.bevel(0, 0, 176, 26, 242, 250);
    entry.bevel(2, 3, 172, 19, 242, 250);
    entry.fillRect(3, 4, 170, 17, 240);
    text(entry, 4, 255, TextTransparent, Point(4, 5), "bull_run.sav");
    Viewport files(&screen, Box(412, 304, 160, 100));
    files.clear(55);
    files.bevel(0, 0, 160, 100, 48, 54);
    const char* names[] = {"antietam.sav", "shiloh.sav", "manassas.sv2", "vicksbrg.sav", "chancel.sav", "fredrick.sav"};
    for (int i = 0; i < 6; ++i) text(files, 4, 240, TextTransparent, Point(2, 2 + i * 15), names[i]);
    for (int i = 0; i < 2; ++i) {
        Viewport arrow(&screen, Box(572, i ? 385 : 304, 16, 19));
        system.drawCentred(arrow, 2 + i);
    }
    // The status line and a gauge.
    Viewport status(&screen, Box(20, 440, 600, 16));
    status.clear(29);
    status.bevel(0, 0, 600, 16, 31, 80);
    text(status, 6, 240, TextTransparent | TextCentreBlock, Point(4, 0), "Click on a city to see what it builds; right-click to close.");
    Viewport gauge(&screen, Box(40, 330, 300, 10));
    gauge.fillRect(0, 0, 150, 10, 100);
    gauge.fillRect(150, 0, 90, 10, 95);
    gauge.fillRect(240, 0, 60, 10, 20);
    text(gauge, 0, 255, TextTransparent | TextCentreBlock, Point(1, 0), "12500");
    Viewport all(&screen, Box());
    mice.drawAtHotSpot(all, Point(330, 282), 0);
    savePng(out + "/ui.png", screen, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s data-dir out-dir\n", argv[0]);
        return 2;
    }
    std::string out = argv[2];
    if (out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
    }
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "art_preview: cannot enter %s\n", argv[1]);
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    try {
        Image plate;
        for (int i = 0; i < 256; ++i) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = uint8_t(i);
        if (fileReadable("art\\palette.lbm")) {
            loadLbm("art\\palette.lbm", &plate, palette, nullptr);
            savePng(out + "/palette.png", plate, 1);
        }
        fontSet = new FontSet();
        drawFonts(out);
        if (fileReadable("art\\mice.SPR") && fileReadable("art\\system.SPR")) {
            drawSprites(out);
            if (!plate.empty()) drawUi(out, plate);
        }
        delete fontSet;
    } catch (const Error& e) {
        fprintf(stderr, "art_preview: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    return 0;
}
