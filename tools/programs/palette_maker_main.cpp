// palette_maker PALETTE.TXT DATA_DIR OUTPUT.LBM: the first picture of the game, shown while the
// program starts: the painted title picture. Its colour map is the palette every later picture
// shares. The fonts are read from DATA_DIR.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/core/error.h"
#include "framework/graphics/font.h"
#include "framework/files/language.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/sources/palette_source.h"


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
        kit::art::drawTitle(image, kit::painter::Palette(palette));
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
