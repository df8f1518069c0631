// The least data the game's screens start on, written into the current directory: nine copies
// of one block font, plain pointer, system, game and battle sprites, the terrain textures and
// plain full-screen pictures. For programs without the tests' fixtures (fuzz targets,
// benchmarks) that build a screen headless.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/art/battle.h"
#include "data/art/game.h"
#include "data/art/mice.h"
#include "data/art/system.h"
#include "tools/kit/images/font_writer.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/spr_writer.h"

inline void writeBareScreenData() {
    namespace fs = std::filesystem;
    fs::create_directories("art/screens");
    kit::FontSource font;
    font.height = 8;
    font.first = 32;
    for (int c = 32; c < 127; ++c) {
        kit::FontGlyph g;
        g.width = 6;
        g.pixels.assign(48, 1);
        font.glyphs.push_back(g);
    }
    for (const char* f : {"f_tosk_5", "f_tosk08", "f_tosk15", "f_tosk32", "f_urvi14", "f_urvo_8", "f_urvo10", "f_urvo15",
                          "f_urvo32"})
        if (!kit::saveFont(std::string("art/") + f + ".FNT", font)) abort();
    auto library = [](const char* path, int n, int w, int h) {
        kit::SpriteSource s;
        s.width = w;
        s.height = h;
        s.pixels.assign(size_t(w * h), 5);
        if (!kit::saveSpriteLibrary(path, std::vector<kit::SpriteSource>(size_t(n), s))) abort();
    };
    library("art/mice.SPR", mousepointer::LibrarySize, 4, 4);
    library("art/system.SPR", systemsprite::LibrarySize, 8, 8);
    library("art/game.SPR", gamesprite::LibrarySize, 4, 4);
    library("art/battle.SPR", battlesprite::LibrarySize, 2, 2);
    library("art/texture.SPR", 4, 64, 64);
    kit::LbmPicture picture;
    picture.width = 640;
    picture.height = 480;
    picture.pixels.assign(640 * 480, 7);
    picture.palette.assign(768, 0);
    const std::vector<uint8_t> lbm = kit::writeLbm(picture);
    for (const char* p : {"art/palette.lbm", "art/screens/playscrn.lbm"}) {
        FILE* f = fopen(p, "wb");
        if (!f) abort();
        fwrite(lbm.data(), 1, lbm.size(), f);
        fclose(f);
    }
}
