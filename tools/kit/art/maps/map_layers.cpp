#include "tools/kit/art/maps/map_layers.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/art/painter/distance.h"
#include "tools/kit/art/painter/noise.h"
#include "tools/kit/theatre/theatre_sources.h"

namespace kit::maps {

bool readTheatreSources(const std::string& folder, TheatreSources& sources, std::string& error) {
    if (!geo::readProjection(folder + "/projection.txt", sources.projection, error)) return false;
    if (!geo::readTerrainSources(folder, sources.terrain, error)) return false;
    sources.states = geo::readGeoShapes(folder + "/states.txt", {{"state"}, 3}, error);
    if (!error.empty()) return false;
    sources.borders = geo::readGeoShapes(folder + "/borders.txt", {{}, 2}, error);
    if (!error.empty()) return false;
    sources.banks = geo::readGeoShapes(folder + "/banks.txt", {{"bank"}, 2}, error);
    if (!error.empty()) return false;
    // A state's index must fit the raster's byte, short of the mark for none.
    std::vector<std::string> names;
    for (const geo::GeoShape& s : sources.states)
        if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
    if (names.size() >= detail::NoState) {
        error = folder + "/states.txt: more states than the map can tell apart";
        return false;
    }
    return true;
}

bool readTheatreSources(const std::string& folder, const std::string& campaignFolder, TheatreSources& sources,
                        std::string& error) {
    if (!readTheatreSources(folder, sources, error)) return false;
    const kit::TheatreSources history = kit::readTheatreSources(campaignFolder, error);
    if (!error.empty()) return false;
    const std::vector<std::vector<int>> links = kit::railAdjacency(history);
    sources.railways.clear();
    for (size_t a = 0; a < links.size(); ++a)
        for (int b : links[a]) {
            if (size_t(b) <= a) continue;   // each link once
            const kit::PlaceSource& from = history.places[a];
            const kit::PlaceSource& to = history.places[size_t(b)];
            sources.railways.push_back({"rail", from.name + " - " + to.name,
                                        {{from.latitude, from.longitude}, {to.latitude, to.longitude}}});
        }
    return true;
}

painter::Pt placePixel(double x, double y, double scale) {
    // The scenario keeps positions in 16.16 fixed point; the view truncates them to pixels.
    const double fx = std::lround(x * 65536.0) / 65536.0, fy = std::lround(y * 65536.0) / 65536.0;
    return {std::floor(fx * scale) + 0.5, std::floor(fy * scale) + 0.5};
}

const painter::IndexSet& mapColours() {
    static const painter::IndexSet set = [] {
        painter::IndexSet s;
        s.add(painter::Ramp{25, 7}).add(painter::Ramp{44, 4}).add(painter::Ramp{71, 9}).add(painter::Ramp{109, 3});
        s.add(painter::Ramp{uint8_t(painter::ramps::PictureFirst), painter::ramps::PictureLast - painter::ramps::PictureFirst + 1});
        return s;
    }();
    return set;
}

namespace detail {

uint32_t hash(int x, int y, unsigned seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ (seed + 1) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double hash01(int x, int y, unsigned seed) { return (hash(x, y, seed) & 0xffffff) / double(0x1000000); }

double presence(const MapLayers& l, int x, int y, double fade, unsigned seed) {
    const size_t i = l.at(x, y);
    fade = std::max(1.0, std::min(fade, 0.7 * l.deepest[l.region[i]]));
    const double n = painter::fractalNoise(x / (fade * 1.7), y / (fade * 1.7), seed, 3);
    const double t = std::clamp(l.depth[i] / fade * (0.3 + 1.4 * n), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::vector<Ring> project(const geo::MapProjection& projection, const std::vector<geo::GeoShape>& shapes, double scale) {
    std::vector<Ring> rings;
    rings.reserve(shapes.size());
    for (const geo::GeoShape& shape : shapes) {
        Ring ring;
        ring.reserve(shape.points.size());
        for (const geo::LatLon& p : shape.points) {
            geo::XY xy = geo::projectPixels(projection, p);
            ring.push_back({xy.x * scale, xy.y * scale});
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

namespace {

// Sets value on the pixels the rings (even-odd) cover at least half, in one raster or two.
void mark(std::vector<uint8_t>& raster, int w, int h, const std::vector<Ring>& rings, uint8_t value,
          std::vector<uint8_t>* second = nullptr, uint8_t secondValue = 0) {
    painter::PolygonCoverage pc = painter::coverageOf(rings, w, h);
    for (int y = pc.box.y; y < pc.box.y + pc.box.h; ++y)
        for (int x = pc.box.x; x < pc.box.x + pc.box.w; ++x)
            if (pc.at(x, y) >= 0.5) {
                raster[size_t(y) * w + x] = value;
                if (second) (*second)[size_t(y) * w + x] = secondValue;
            }
}

void addCoverage(std::vector<float>& share, int w, int h, const std::vector<Ring>& rings) {
    painter::PolygonCoverage pc = painter::coverageOf(rings, w, h);
    for (int y = pc.box.y; y < pc.box.y + pc.box.h; ++y)
        for (int x = pc.box.x; x < pc.box.x + pc.box.w; ++x) {
            float& s = share[size_t(y) * w + x];
            s = std::min(1.f, s + float(pc.at(x, y)));
        }
}

// Each state's index on the pixels it holds at least half of (all its rings together, so
// that its islands and enclaves count); NoState elsewhere.
std::vector<uint8_t> stateRaster(const TheatreSources& sources, const std::vector<std::string>& names, int w, int h, double scale) {
    std::vector<uint8_t> raster(size_t(w) * h, NoState);
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<geo::GeoShape> rings;
        for (const geo::GeoShape& s : sources.states)
            if (s.name == names[i]) rings.push_back(s);
        mark(raster, w, h, project(sources.projection, rings, scale), uint8_t(i));
    }
    return raster;
}

// The pixels whose centres lie within half of a width of the lines.
std::vector<uint8_t> strips(const std::vector<Ring>& lines, int w, int h, double half) {
    std::vector<uint8_t> raster(size_t(w) * h, 0);
    for (const Ring& line : lines)
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const Pt a = line[k], b = line[k + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = std::max(1e-9, dx * dx + dy * dy);
            const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - half))), x1 = std::min(w - 1, int(std::max(a.x, b.x) + half));
            const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - half))), y1 = std::min(h - 1, int(std::max(a.y, b.y) + half));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                    const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
                    if (std::hypot(px - t * dx, py - t * dy) <= half) raster[size_t(y) * w + x] = 1;
                }
        }
    return raster;
}

// The state nearest to a pixel (by rings of the square around it), NoState when none is within
// reach.
uint8_t nearestState(const MapLayers& l, int x, int y, int reach) {
    for (int r = 1; r <= reach; ++r)
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; i += (j == -r || j == r) ? 1 : 2 * r) {
                if (!l.inside(x + i, y + j)) continue;
                const size_t k = l.at(x + i, y + j);
                if (l.state[k] != NoState && !l.bank[k]) return l.state[k];
            }
    return NoState;
}

} // namespace

// Hues: neighbours never share one. The states with the most neighbours choose first; each takes
// the first free one of the three warm hues counted from its own index, so the colours spread
// over the map; the pale blue only when those are taken round it (a blue state must not pass
// for water), and the grey after that. The neighbours are found on the whole map's raster whatever the
// scale painted, so that a state keeps its hue on both maps.
std::vector<uint8_t> stateHues(const TheatreSources& sources, const std::vector<std::string>& names) {
    constexpr int Hues = 5, Warm = 3;
    const int w = sources.projection.width / WholeMapShrink, h = sources.projection.height / WholeMapShrink;
    const std::vector<uint8_t> raster = stateRaster(sources, names, w, h, 1.0 / WholeMapShrink);
    std::vector<std::vector<bool>> touches(names.size(), std::vector<bool>(names.size()));
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const uint8_t a = raster[size_t(y) * w + x];
            for (uint8_t b : {raster[size_t(y) * w + x + 1], raster[size_t(y + 1) * w + x]})
                if (a != NoState && b != NoState && a != b) touches[a][b] = touches[b][a] = true;
        }
    std::vector<size_t> order(names.size());
    std::vector<int> degree(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        order[i] = i;
        degree[i] = int(std::count(touches[i].begin(), touches[i].end(), true));
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return degree[a] > degree[b]; });
    std::vector<uint8_t> hue(names.size(), 0);
    std::vector<bool> done(names.size(), false);
    for (size_t i : order) {
        bool used[Hues] = {};
        for (size_t j = 0; j < names.size(); ++j)
            if (done[j] && touches[i][j]) used[hue[j]] = true;
        done[i] = true;
        for (int k = 0; k < Hues; ++k) {
            const int candidate = k < Warm ? int((i + size_t(k)) % Warm) : k;
            if (!used[candidate]) {
                hue[i] = uint8_t(candidate);
                break;
            }
        }
    }
    return hue;
}

MapLayers buildLayers(const TheatreSources& sources, int w, int h) {
    MapLayers l;
    l.w = w, l.h = h;
    l.scale = double(w) / sources.projection.width;
    const size_t n = size_t(w) * h;
    l.water.assign(n, 0.f);
    addCoverage(l.water, w, h, project(sources.projection, sources.terrain.sea, l.scale));
    addCoverage(l.water, w, h, project(sources.projection, sources.terrain.lakes, l.scale));
    // Barrier islands are land, drawn wider than life (about 2.5 km on the full-size map, a
    // pixel or two at one fifth) so that the sounds behind them read as sounds.
    l.bank = strips(project(sources.projection, sources.banks, l.scale), w, h, std::max(0.75, 1.3 * l.scale));
    for (size_t i = 0; i < n; ++i)
        if (l.bank[i]) l.water[i] = 0;

    for (const geo::GeoShape& s : sources.states)
        if (std::find(l.states.begin(), l.states.end(), s.name) == l.states.end()) l.states.push_back(s.name);
    l.state = stateRaster(sources, l.states, w, h, l.scale);
    for (size_t i = 0; i < n; ++i)
        if (l.water[i] >= 0.5f) l.state[i] = NoState;
    // The shorelines and the state outlines come from different surveys: land the outlines miss
    // along a coast takes the state next to it; land far from any state (Canada) stays foreign.
    const int reach = std::max(1, int(std::lround(4 * l.scale)));
    for (int pass = 0; pass < reach; ++pass) {
        std::vector<uint8_t> next = l.state;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = l.at(x, y);
                if (l.state[i] != NoState || l.water[i] >= 0.5f) continue;
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    if (l.inside(x + dx, y + dy) && l.state[l.at(x + dx, y + dy)] != NoState) {
                        next[i] = l.state[l.at(x + dx, y + dy)];
                        break;
                    }
            }
        l.state.swap(next);
    }
    // A barrier island belongs to the state of the nearest shore.
    const int across = int(std::lround(90 * l.scale)) + 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (l.bank[l.at(x, y)] && l.state[l.at(x, y)] == NoState) l.state[l.at(x, y)] = nearestState(l, x, y, across);

    l.hue = stateHues(sources, l.states);

    // Regions in their order, later ones over earlier ones, on land only.
    l.kind.assign(n, 0);
    l.region.assign(n, 0);
    for (size_t k = 0; k < sources.terrain.regions.size() && k < 254; ++k) {
        const geo::GeoShape& r = sources.terrain.regions[k];
        l.regionNames.push_back(r.name);
        mark(l.kind, w, h, project(sources.projection, {r}, l.scale), geo::regionCode(r.kind), &l.region, uint8_t(k + 1));
    }
    for (size_t i = 0; i < n; ++i)
        if (l.water[i] >= 0.5f || l.bank[i]) l.kind[i] = l.region[i] = 0;   // sand, not woods
    // The edges between kinds of ground, from which the marks of each fade in.
    std::vector<uint8_t> edge(n, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = l.at(x, y);
            if (l.wet(x, y)) continue;
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
                if (l.inside(x + dx, y + dy) && !l.wet(x + dx, y + dy) && l.kind[l.at(x + dx, y + dy)] != l.kind[i]) edge[i] = 1;
        }
    l.depth = painter::distanceToMarked(edge, w, h);
    l.deepest.assign(l.regionNames.size() + 1, 0.f);
    for (size_t i = 0; i < n; ++i) l.deepest[l.region[i]] = std::max(l.deepest[l.region[i]], l.depth[i]);
    return l;
}

} // namespace detail
} // namespace kit::maps
