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
    auto library = [](const char* path, int n, int w, int h, uint8_t colour = 5) {
        kit::SpriteSource s;
        s.width = w;
        s.height = h;
        s.pixels.assign(size_t(w * h), colour);
        if (!kit::saveSpriteLibrary(path, std::vector<kit::SpriteSource>(size_t(n), s))) abort();
    };
    library("art/mice.SPR", mousepointer::LibrarySize, 4, 4);
    library("art/system.SPR", systemsprite::LibrarySize, 8, 8);
    library("art/game.SPR", gamesprite::LibrarySize, 4, 4);
    {
        // The sky band's face (16) and sky (17) at the sizes it draws.
        kit::SpriteSource s;
        s.width = s.height = 2;
        s.pixels.assign(4, 5);
        std::vector<kit::SpriteSource> battle(size_t(battlesprite::LibrarySize), s);
        auto banded = [](int w, int h, uint8_t base) {
            kit::SpriteSource b;
            b.width = w;
            b.height = h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) b.pixels.push_back(uint8_t(base + y * 8 / h));
            return b;
        };
        battle[16] = banded(32, 32, 32);
        battle[17] = banded(64, 320, 96);
        if (!kit::saveSpriteLibrary("art/battle.SPR", battle)) abort();
    }
    library("art/texture.SPR", 4, 64, 64, 1);  // texels are 0-2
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
