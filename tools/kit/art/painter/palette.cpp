#include "tools/kit/art/painter/palette.h"

#include <algorithm>
#include <cmath>

namespace kit::painter {

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

double luminance(Rgb c) { return c.r * 0.299 + c.g * 0.587 + c.b * 0.114; }

uint8_t Ramp::at(int k) const { return uint8_t(first + std::clamp(k, 0, count - 1)); }

uint8_t Ramp::at(double t) const { return at(int(std::lround(std::clamp(t, 0.0, 1.0) * (count - 1)))); }

IndexSet::IndexSet(std::initializer_list<Ramp> rs) {
    for (Ramp r : rs) add(r);
}

IndexSet& IndexSet::add(Ramp r) {
    for (int k = 0; k < r.count; ++k) add(r.first + k);
    return *this;
}

IndexSet& IndexSet::add(int index) {
    if (index < 0 || index > 255 || bits_[size_t(index)]) return *this;
    bits_.set(size_t(index));
    list_.insert(std::upper_bound(list_.begin(), list_.end(), uint8_t(index)), uint8_t(index));
    return *this;
}

IndexSet& IndexSet::add(const IndexSet& other) {
    for (uint8_t i : other.list_) add(i);
    return *this;
}

Palette::Palette(const std::vector<uint8_t>& rgb) {
    for (size_t i = 0; i < 256; ++i)
        if (3 * i + 2 < rgb.size()) colours_[i] = {double(rgb[3 * i]), double(rgb[3 * i + 1]), double(rgb[3 * i + 2])};
}

uint8_t Palette::nearest(Rgb c, const IndexSet& set) const {
    double best = 1e30;
    uint8_t pick = 0;
    for (uint8_t i : set.indices()) {
        const Rgb& p = colours_[i];
        double dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
        double d = dr * dr * 0.30 + dg * dg * 0.59 + db * db * 0.11;
        if (d < best) best = d, pick = i;
    }
    return pick;
}

Ramp Palette::rampOf(int index) const {
    for (Ramp r : {ramps::Sky, ramps::Grass, ramps::Wheat, ramps::Earth, ramps::Water, ramps::Wood, ramps::Stone,
                   ramps::Dusk, ramps::Grey, ramps::Parchment, ramps::Brown, ramps::Field, ramps::Stone2, ramps::Slate,
                   ramps::Red})
        if (r.holds(index)) return r;
    return Ramp{uint8_t(index), 1};
}

} // namespace kit::painter
