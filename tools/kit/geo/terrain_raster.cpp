#include "tools/kit/geo/terrain_raster.h"

#include <algorithm>
#include <cmath>

namespace kit::geo {

namespace {

// Cells are sampled at 4 x 4 points; a ring claims a cell when it holds at least Claim of them.
constexpr int Samples = 4;
constexpr int WaterClaim = 9;    // land wins a cell that is half water
constexpr int RegionClaim = 8;

using Ring = std::vector<XY>;

std::vector<Ring> projectedRings(const MapProjection& projection, const std::vector<GeoShape>& shapes) {
    std::vector<Ring> rings;
    for (const GeoShape& shape : shapes) {
        Ring ring;
        for (const LatLon& p : shape.points) ring.push_back(projectPixels(projection, p));
        rings.push_back(std::move(ring));
    }
    return rings;
}

// How many of each cell's samples the rings hold (even-odd over all of them), scanline by
// scanline.
std::vector<uint8_t> coverage(const std::vector<Ring>& rings, int width, int height) {
    std::vector<uint8_t> counts(size_t(width) * height, 0);
    const double step = double(CellPixels) / Samples;
    std::vector<double> crossings;
    for (int sy = 0; sy < height * Samples; ++sy) {
        const double y = (sy + 0.5) * step;
        crossings.clear();
        for (const Ring& ring : rings)
            for (size_t i = 0, n = ring.size(); i < n; ++i) {
                const XY& a = ring[i];
                const XY& b = ring[(i + 1) % n];
                if ((a.y <= y) != (b.y <= y)) {
                    const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                    // a point at a pole projects to nowhere: held far off the map instead
                    crossings.push_back(std::isfinite(x) ? std::clamp(x, -1e6, 1e6) : 1e6);
                }
            }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // samples whose x lies in [from, to)
            const double first = std::max(0.0, std::ceil(crossings[i] / step - 0.5));
            const double last = std::min(double(width * Samples - 1), std::ceil(crossings[i + 1] / step - 0.5) - 1);
            for (int sx = int(first); sx <= int(last) && first <= last; ++sx) ++counts[size_t(sy / Samples) * width + sx / Samples];
        }
    }
    return counts;
}

} // namespace

const std::vector<std::string>& regionKinds() {
    static const std::vector<std::string> kinds = {"mountains", "hills", "forest", "swamp", "open"};
    return kinds;
}

uint8_t regionCode(const std::string& kind) {
    if (kind == "mountains") return Mountains;
    if (kind == "hills") return Hills;
    if (kind == "forest") return Forest;
    if (kind == "swamp") return Swamp;
    return OpenCountry;
}

bool readTerrainSources(const std::string& folder, TerrainSources& sources, std::string& error) {
    struct File {
        const char* name;
        ShapeRules rules;
        std::vector<GeoShape>* into;
    } files[] = {
        {"sea.txt", {{"sea"}, 3}, &sources.sea},
        {"lakes.txt", {{"lake"}, 3}, &sources.lakes},
        {"rivers.txt", {{"river"}, 2}, &sources.rivers},
        {"regions.txt", {regionKinds(), 3}, &sources.regions},
    };
    for (File& f : files) {
        *f.into = readGeoShapes(folder + "/" + f.name, f.rules, error);
        if (!error.empty()) return false;
    }
    for (const GeoShape& river : sources.rivers)
        if (river.name != "1" && river.name != "2" && river.name != "3") {
            error = folder + "/rivers.txt:" + std::to_string(river.line) + ": a river's class is 1, 2 or 3";
            return false;
        }
    return true;
}

TerrainCells rasteriseTerrain(const MapProjection& projection, const TerrainSources& sources) {
    TerrainCells grid;
    grid.width = projection.width / CellPixels;
    grid.height = projection.height / CellPixels;
    const size_t cells = size_t(grid.width) * grid.height;
    grid.codes.assign(cells, OpenCountry);

    for (const GeoShape& region : sources.regions) {
        std::vector<uint8_t> held = coverage(projectedRings(projection, {region}), grid.width, grid.height);
        const uint8_t code = regionCode(region.kind);
        for (size_t i = 0; i < cells; ++i)
            if (held[i] >= RegionClaim) grid.codes[i] = code;
    }

    // Rivers of classes 1 and 2 (class 3 is for the map's picture only): every cell a line
    // passes through, walked in steps of a quarter pixel. Major rivers go last so that they win
    // where two meet.
    for (const char* wanted : {"2", "1"})
        for (const GeoShape& river : sources.rivers) {
            if (river.name != wanted) continue;
            const uint8_t code = river.name == "1" ? MajorRiver : River;
            Ring line = projectedRings(projection, {river})[0];
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const XY a = line[i], b = line[i + 1];
                const int steps = 1 + int(std::hypot(b.x - a.x, b.y - a.y) * 4);
                for (int s = 0; s <= steps; ++s) {
                    const double x = a.x + (b.x - a.x) * s / steps, y = a.y + (b.y - a.y) * s / steps;
                    if (!(x >= 0 && y >= 0 && x < grid.width * CellPixels && y < grid.height * CellPixels)) continue;
                    grid.codes[size_t(int(y) / CellPixels) * grid.width + int(x) / CellPixels] = code;
                }
            }
        }

    std::vector<uint8_t> sea = coverage(projectedRings(projection, sources.sea), grid.width, grid.height);
    std::vector<uint8_t> lakes = coverage(projectedRings(projection, sources.lakes), grid.width, grid.height);
    std::vector<bool> land(cells);
    for (size_t i = 0; i < cells; ++i) land[i] = sea[i] < WaterClaim && lakes[i] < WaterClaim;
    for (size_t i = 0; i < cells; ++i) {
        if (land[i]) continue;
        if (lakes[i] >= WaterClaim) {
            grid.codes[i] = OpenWater;
            continue;
        }
        // The sea near land is the coast's water: bays, sounds, roads and harbours.
        const int x = int(i % grid.width), y = int(i / grid.width);
        bool nearLand = false;
        for (int dy = -2; dy <= 2 && !nearLand; ++dy)
            for (int dx = -2; dx <= 2 && !nearLand; ++dx) {
                const int nx = x + dx, ny = y + dy;
                nearLand = nx >= 0 && ny >= 0 && nx < grid.width && ny < grid.height && land[size_t(ny) * grid.width + nx];
            }
        grid.codes[i] = nearLand ? CoastalWater : OpenWater;
    }
    for (const LatLon& at : sources.landmarks) {
        const XY p = projectPixels(projection, at);
        if (!(p.x >= 0 && p.y >= 0 && p.x < grid.width * CellPixels && p.y < grid.height * CellPixels)) continue;
        const int cx = int(p.x) / CellPixels, cy = int(p.y) / CellPixels;
        uint8_t& code = grid.codes[size_t(cy) * grid.width + cx];
        if (code == OpenWater || code == CoastalWater) code = OpenCountry;
    }
    return grid;
}

void terrainColour(uint8_t code, uint8_t rgb[3]) {
    static const uint8_t colours[16][3] = {
        {0, 0, 0},       {40, 70, 160},   {90, 140, 210},  {20, 90, 230},  {110, 170, 240}, {90, 110, 60},
        {30, 110, 40},   {200, 210, 150}, {140, 100, 70},  {190, 160, 100}, {255, 0, 255},  {255, 0, 255},
        {255, 0, 255},   {255, 0, 255},   {255, 0, 255},   {255, 0, 255},
    };
    std::copy(colours[code & 15], colours[code & 15] + 3, rgb);
}

} // namespace kit::geo
