// The common palette as a painter sees it: colours by index, the ramps that shade a surface
// from dark to light, and the choice of the nearest colour among a set of entries.
#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kit::painter {

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb mix(Rgb a, Rgb b, double t);   // a at t = 0, b at t = 1
double luminance(Rgb c);           // 0 to 255

// A run of entries from dark (first) to light (first + count - 1).
struct Ramp {
    uint8_t first = 0;
    int count = 1;
    uint8_t at(int k) const;         // clamped to the run
    uint8_t at(double t) const;      // t from 0 (darkest) to 1 (lightest), rounded
    bool holds(int index) const { return index >= first && index < first + count; }
};

// The picture ramps of data/art/palette.txt: free for pictures outside a battle, whose
// terrain shades take 112-239 over.
namespace ramps {
constexpr Ramp Sky{112, 16}, Grass{128, 16}, Wheat{144, 16}, Earth{160, 16}, Water{176, 16}, Wood{192, 16},
    Stone{208, 16}, Dusk{224, 16};
// Ramps of the screen's own colours, which every screen may use: the grey ramp, parchment,
// earth, light earth, the field greens below the checked-item green, stone and slate.
constexpr Ramp Grey{0, 16}, Parchment{25, 7}, Brown{32, 6}, LightEarth{40, 3}, Field{64, 6}, Stone2{81, 14},
    Slate{96, 4}, Red{17, 4};
constexpr int PictureFirst = 112, PictureLast = 239;
} // namespace ramps

// Palette entries as a set.
class IndexSet {
public:
    IndexSet() = default;
    IndexSet(std::initializer_list<Ramp> rs);
    IndexSet& add(Ramp r);
    IndexSet& add(int index);
    IndexSet& add(const IndexSet& other);
    bool has(int index) const { return index >= 0 && index < 256 && bits_[size_t(index)]; }
    int size() const { return int(list_.size()); }
    // In ascending order.
    const std::vector<uint8_t>& indices() const { return list_; }

private:
    std::bitset<256> bits_;
    std::vector<uint8_t> list_;   // the same entries, for quick searches
};

class Palette {
public:
    // 768 bytes, r g b for each entry; a shorter table leaves the rest black.
    explicit Palette(const std::vector<uint8_t>& rgb);
    Rgb rgb(int index) const { return colours_[size_t(index & 255)]; }
    // The entry of the set nearest to the colour (weighted by the eye's sensitivity); the
    // first entry of the set on ties. An empty set gives 0.
    uint8_t nearest(Rgb c, const IndexSet& set) const;
    // The picture ramp that holds the entry, or a ramp of that entry alone.
    Ramp rampOf(int index) const;

private:
    Rgb colours_[256];
};

} // namespace kit::painter
