// map_maker GEO_DIR CAMPAIGN_DIR PALETTE.TXT MAPS_DIR [PREVIEW_DIR]: paints the campaign's
// strategic map from the theatre's geography (data/geo) and its railways (data/campaign) on the
// common palette: the full-size map "mapzoom.bm" (the
// raw bitmap the map view reads a window of) and the whole map at one fifth "bigmap.LBM". With
// PREVIEW_DIR it also writes PNGs to look at: the whole map and three full-size windows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/png_writer.h"
#include "tools/kit/art/maps/theatre_map.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/images/raw_bitmap_writer.h"
#include "tools/kit/sources/palette_source.h"

namespace {

bool savePng(const std::string& path, const Image& image, Box box, const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> rgb(size_t(box.w) * box.h * 3);
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x) {
            const uint8_t i = image.row(box.y + y)[box.x + x];
            for (int k = 0; k < 3; ++k) rgb[(size_t(y) * box.w + x) * 3 + k] = palette[size_t(i) * 3 + k];
        }
    return platform::writePng(path, box.w, box.h, rgb.data());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: map_maker GEO_DIR CAMPAIGN_DIR PALETTE.TXT MAPS_DIR [PREVIEW_DIR]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    kit::maps::TheatreSources sources;
    std::vector<uint8_t> palette;
    if (kit::maps::readTheatreSources(argv[1], argv[2], sources, error)) palette = kit::readPaletteSource(argv[3], error);
    if (!error.empty()) {
        fprintf(stderr, "map_maker: %s\n", error.c_str());
        return 1;
    }
    const kit::painter::Palette paints(palette);
    const std::string maps = argv[4];

    Image full(sources.projection.width, sources.projection.height);
    kit::painter::Canvas canvas(full, paints);
    kit::maps::paintTheatreMap(canvas, sources);
    const std::vector<uint8_t> pixels(full.pixels, full.pixels + size_t(full.width) * full.height);
    if (!kit::saveFile(maps + "/mapzoom.bm", kit::writeRawBitmap(uint16_t(full.width), uint16_t(full.height), pixels))) {
        fprintf(stderr, "map_maker: cannot write %s/mapzoom.bm\n", maps.c_str());
        return 1;
    }

    Image whole;
    kit::maps::paintWholeMap(whole, paints, sources);
    kit::LbmPicture lbm;
    lbm.width = whole.width;
    lbm.height = whole.height;
    lbm.palette = palette;
    lbm.pixels.assign(whole.pixels, whole.pixels + size_t(whole.width) * whole.height);
    if (!kit::saveFile(maps + "/bigmap.LBM", kit::writeLbm(lbm))) {
        fprintf(stderr, "map_maker: cannot write %s/bigmap.LBM\n", maps.c_str());
        return 1;
    }

    if (argc == 6) {
        const std::string dir = argv[5];
        struct Window {
            const char* file;
            double lat, lon;
        };
        const Window windows[] = {{"map-washington-richmond.png", 38.25, -77.25},
                                  {"map-vicksburg.png", 32.35, -90.88},
                                  {"map-chattanooga.png", 35.05, -85.31}};
        bool ok = savePng(dir + "/map-whole.png", whole, Box(0, 0, whole.width, whole.height), palette);
        for (const Window& w : windows) {
            const kit::geo::XY at = kit::geo::projectPixels(sources.projection, {w.lat, w.lon});
            const int x = std::clamp(int(at.x) - 320, 0, full.width - 640), y = std::clamp(int(at.y) - 240, 0, full.height - 480);
            ok = savePng(dir + "/" + w.file, full, Box(x, y, 640, 480), palette) && ok;
        }
        if (!ok) fprintf(stderr, "map_maker: cannot write the previews in %s\n", dir.c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("map_maker: the strategic map painted in %.2f s\n", seconds);
    return 0;
}
