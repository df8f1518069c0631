// font_maker TABLE GLYPHS FACE_DIR OUTPUT_DIR: renders the game's bitmap fonts from outline
// faces (the table and the hand-drawn glyphs are described in tools/kit/fonts/outline_font.h).
// Every glyph is checked against its advance; any problem names the font and the glyph, and
// nothing is written.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/kit/fonts/outline_font.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s table glyphs face-dir output-dir\n", argv[0]);
        return 2;
    }
    std::vector<kit::fonts::FontRecipe> recipes;
    std::vector<kit::fonts::HandGlyph> hand;
    try {
        recipes = kit::fonts::readFontTable(argv[1]);
        hand = kit::fonts::readHandGlyphs(argv[2]);
    } catch (const std::runtime_error& e) {
        fprintf(stderr, "font_maker: %s\n", e.what());
        return 1;
    }
    std::vector<kit::fonts::RenderedFont> fonts;
    bool ok = true;
    for (const kit::fonts::FontRecipe& r : recipes) {
        fonts.push_back(kit::fonts::renderFont(argv[3], r, hand));
        for (const std::string& p : fonts.back().problems) fprintf(stderr, "%s:%d: %s: %s\n", argv[1], r.line, r.file.c_str(), p.c_str());
        ok = ok && fonts.back().problems.empty();
    }
    if (!ok) return 1;
    for (size_t i = 0; i < recipes.size(); ++i) {
        std::string path = std::string(argv[4]) + "/" + recipes[i].file;
        if (!kit::saveFont(path, fonts[i].font)) {
            fprintf(stderr, "font_maker: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
