// game_art LIST.TXT PALETTE.TXT DATA_DIR OUT_DIR [PNG_DIR]: draws the game's own sprite library
// "art\game" as the list says (data/art/game.txt), and the front end's, the campaign's and the
// battle's end pictures in "art\screens", with the palette of PALETTE.TXT and the fonts of
// DATA_DIR. With PNG_DIR every result is also written as PNGs to look at.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "framework/files/language.h"
#include "framework/graphics/font.h"
#include "tools/kit/art/modules/game_art.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"

namespace {

// The game's fonts, read from the data tree, as the global font set while it lives.
struct FontsInUse {
    FontSet fonts;
    FontsInUse() { fontSet = &fonts; }
    ~FontsInUse() { fontSet = nullptr; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: %s list.txt palette.txt data-dir out-dir [png-dir]\n", argv[0]);
        return 2;
    }
    std::string error;
    std::vector<kit::ListedSprite> list = kit::readSpriteList(argv[1], error);
    std::vector<uint8_t> palette;
    if (error.empty()) palette = kit::readPaletteSource(argv[2], error);
    if (!error.empty()) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto absolute = [](std::string p) { return std::filesystem::absolute(p).string(); };
    std::string out = absolute(argv[4]), pngDir = argc == 6 ? absolute(argv[5]) : "";
    if (chdir(argv[3]) != 0) {
        fprintf(stderr, "game_art: cannot enter %s\n", argv[3]);
        return 1;
    }
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    try {
        FontsInUse fonts;
        const kit::painter::Palette paints(palette);
        std::vector<kit::SpriteSource> sprites = kit::art::drawGameSprites(list, palette);
        std::filesystem::create_directories(out + "/art/screens");
        if (!kit::saveSpriteLibrary(out + "/art/game.SPR", sprites)) {
            fprintf(stderr, "game_art: cannot write %s/art/game.SPR\n", out.c_str());
            return 1;
        }
        std::vector<kit::art::PictureArt> pictures = kit::art::frontEndPictures();
        for (const kit::art::PictureArt& p : kit::art::campaignPictures()) pictures.push_back(p);
        for (const kit::art::PictureArt& p : kit::art::battleEndPictures()) pictures.push_back(p);
        for (const kit::art::PictureArt& p : pictures) {
            Image image(640, 480);
            p.draw(image, paints);
            kit::LbmPicture lbm;
            lbm.width = 640;
            lbm.height = 480;
            lbm.palette = palette;
            lbm.pixels.assign(image.pixels, image.pixels + 640 * 480);
            std::string path = out + "/art/screens/" + p.file;
            if (!kit::saveFile(path, kit::writeLbm(lbm))) {
                fprintf(stderr, "game_art: cannot write %s\n", path.c_str());
                return 1;
            }
            std::string name(p.file);
            if (!pngDir.empty() && !kit::art::savePng(pngDir + "/" + name.substr(0, name.size() - 4) + ".png", image.pixels, 640, 480, 1, palette))
                fprintf(stderr, "game_art: cannot write the PNG of %s\n", p.file);
        }
        if (!pngDir.empty() && !(kit::art::savePreviews(pngDir, sprites, palette) && kit::art::saveCampaignPreviews(pngDir, sprites, palette)))
            fprintf(stderr, "game_art: cannot write the previews in %s\n", pngDir.c_str());
    } catch (const Error& e) {
        fprintf(stderr, "game_art: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    return 0;
}
