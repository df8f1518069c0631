// What the map's painting works from: the shapes projected to the canvas, and rasters of water,
// states and regions at the canvas's scale. Shared by the steps of theatre_map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/art/maps/theatre_map.h"
#include "tools/kit/art/painter/shapes.h"

namespace kit::maps::detail {

using painter::Pt;
using painter::Ring;

constexpr uint8_t NoState = 255;

struct MapLayers {
    int w = 0, h = 0;
    double scale = 1;                 // canvas pixels a map pixel
    std::vector<float> water;         // the share of each pixel under the sea or a lake
    std::vector<uint8_t> state;       // index into states for land of a state, else NoState
    std::vector<uint8_t> kind;        // the region's terrain code on land, else 0
    std::vector<uint8_t> region;      // 1 + the index of the region on land, else 0
    std::vector<uint8_t> bank;        // 1 on the strip of land drawn for a barrier island
    std::vector<float> depth;         // how far a pixel lies inside its region's kind, from the
                                      // nearest land of another kind (the sea is no edge)
    std::vector<float> deepest;       // of each region (by 1 + its index), the most depth it has
    std::vector<std::string> regionNames;
    std::vector<std::string> states;  // in the order of states.txt
    std::vector<uint8_t> hue;         // of each state: no two neighbours share one
    size_t at(int x, int y) const { return size_t(y) * w + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool wet(int x, int y) const { return water[at(x, y)] >= 0.5f; }
};

// The shapes' points in canvas pixels.
std::vector<Ring> project(const geo::MapProjection& projection, const std::vector<geo::GeoShape>& shapes, double scale);
MapLayers buildLayers(const TheatreSources& sources, int w, int h);
// Hues for the states of names, in their order: no two neighbours share one.
std::vector<uint8_t> stateHues(const TheatreSources& sources, const std::vector<std::string>& names);

// A well-mixed number for a lattice point, the same on every machine.
uint32_t hash(int x, int y, unsigned seed);
double hash01(int x, int y, unsigned seed);

// How much of a region's marks stand at a pixel: none at the region's edge, all of them about
// fade pixels inside (less in a narrow region, whose middle is never empty), the line between
// wandering with noise so that no polygon shows.
double presence(const MapLayers& l, int x, int y, double fade, unsigned seed);

// The steps, in the order they are painted.
void paintGround(painter::Canvas& c, const MapLayers& layers);   // washes, ribbons, water-lining
void paintRelief(painter::Canvas& c, const MapLayers& layers);   // swamps, forests, hills, mountains
void paintLines(painter::Canvas& c, const MapLayers& layers, const TheatreSources& sources);   // rivers, shores, borders, frame
void paintRailways(painter::Canvas& c, const MapLayers& layers, const TheatreSources& sources);

} // namespace kit::maps::detail
