// terrain_maker GEO_DIR CAMPAIGN_DIR TERRAIN_FILE [PNG]: makes the campaign terrain grid
// "art\terrmap.ter" from the theatre's geography (data/geo: projection, sea, lakes, rivers and
// the hand-drawn regions), with the cell of every place of the campaign's history
// (data/campaign) on land, however the coarse cells cut its spit or island. With PNG it also
// draws the grid, two pixels a cell coloured by code, with the state outlines over it, for a
// person to look at.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/png_writer.h"
#include "tools/kit/files/terrain_writer.h"
#include "tools/kit/geo/map_projection.h"
#include "tools/kit/geo/terrain_raster.h"
#include "tools/kit/images/lbm_writer.h"
#include "tools/kit/theatre/theatre_statics.h"

namespace {

using namespace kit::geo;

constexpr int Zoom = 2;

void plot(std::vector<uint8_t>& rgb, int w, int h, double x, double y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
    p[0] = p[1] = p[2] = 40;
}

bool savePreview(const std::string& path, const TerrainCells& grid, const MapProjection& projection,
                 const std::vector<GeoShape>& states) {
    const int w = grid.width * Zoom, h = grid.height * Zoom;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) terrainColour(grid.at(x / Zoom, y / Zoom), &rgb[(size_t(y) * w + x) * 3]);
    const double scale = double(Zoom) / CellPixels;
    for (const GeoShape& state : states)
        for (size_t i = 0, n = state.points.size(); i < n; ++i) {
            XY a = projectPixels(projection, state.points[i]), b = projectPixels(projection, state.points[(i + 1) % n]);
            for (int s = 0; s <= 8; ++s)
                plot(rgb, w, h, (a.x + (b.x - a.x) * s / 8) * scale, (a.y + (b.y - a.y) * s / 8) * scale);
        }
    return platform::writePng(path, w, h, rgb.data());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: terrain_maker GEO_DIR CAMPAIGN_DIR TERRAIN_FILE [PNG]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    MapProjection projection;
    TerrainSources sources;
    if (!readProjection(folder + "/projection.txt", projection, error) || !readTerrainSources(folder, sources, error)) {
        fprintf(stderr, "terrain_maker: %s\n", error.c_str());
        return 1;
    }
    const kit::TheatreSources history = kit::readTheatreSources(argv[2], error);
    if (!error.empty()) {
        fprintf(stderr, "terrain_maker: %s\n", error.c_str());
        return 1;
    }
    sources.landmarks = kit::placeLandmarks(history);
    TerrainCells grid = rasteriseTerrain(projection, sources);
    if (!kit::saveFile(argv[3], kit::writeTerrainFile(kit::encodeTerrain(uint16_t(grid.width), uint16_t(grid.height), grid.codes)))) {
        fprintf(stderr, "terrain_maker: cannot write %s\n", argv[3]);
        return 1;
    }
    if (argc == 5) {
        std::vector<GeoShape> states = readGeoShapes(folder + "/states.txt", {{"state"}, 3}, error);
        if (!error.empty() || !savePreview(argv[4], grid, projection, states)) {
            fprintf(stderr, "terrain_maker: cannot draw %s %s\n", argv[4], error.c_str());
            return 1;
        }
    }
    return 0;
}
