// battle_art LIST.TXT PALETTE.TXT OUT_DIR [PNG_DIR]: paints the battle's sprite library
// "art\battle" as the list says (data/art/battle.txt) and the terrain textures
// "art\texture.spr" into OUT_DIR, on the palette of PALETTE.TXT. With PNG_DIR the sky, the
// front face and the textures are also written as PNGs to look at.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/error.h"
#include "tools/kit/art/battle/battle_art.h"
#include "tools/kit/sources/palette_source.h"
#include "tools/kit/sources/sprite_list.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: %s list.txt palette.txt out-dir [png-dir]\n", argv[0]);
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
    const std::string out = argv[3];
    try {
        std::vector<kit::SpriteSource> sprites = kit::art::drawBattleSprites(list, palette);
        std::vector<kit::SpriteSource> textures = kit::art::drawTerrainTextures();
        std::filesystem::create_directories(out + "/art");
        for (auto [name, library] : {std::pair{"battle.SPR", &sprites}, {"texture.SPR", &textures}}) {
            const std::string path = out + "/art/" + name;
            if (!kit::saveSpriteLibrary(path, *library)) {
                fprintf(stderr, "battle_art: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        if (argc == 5 && !kit::art::saveBattlePreviews(argv[4], list, sprites, textures, palette))
            fprintf(stderr, "battle_art: cannot write the previews in %s\n", argv[4]);
    } catch (const Error& e) {
        fprintf(stderr, "battle_art: %s\n", e.message() ? e.message() : "error");
        return 1;
    }
    return 0;
}
