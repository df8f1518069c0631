#include "tools/kit/art/maps/theatre_map.h"

#include <algorithm>
#include <cstring>

#include "tools/kit/art/maps/map_layers.h"

namespace kit::maps {

void paintTheatreMap(painter::Canvas& c, const TheatreSources& sources) { paintTheatreMap(c, sources, StateHues()); }

void paintTheatreMap(painter::Canvas& c, const TheatreSources& sources, const StateHues& hues) {
    detail::MapLayers layers = detail::buildLayers(sources, c.width(), c.height());
    for (size_t i = 0; i < layers.states.size(); ++i) {
        auto it = hues.find(layers.states[i]);
        if (it != hues.end()) layers.hue[i] = it->second;
    }
    detail::paintGround(c, layers);
    detail::paintRelief(c, layers);
    detail::paintLines(c, layers, sources);
    detail::paintRailways(c, layers, sources);
}

StateHues stateHueTable(const TheatreSources& sources) {
    std::vector<std::string> names;
    for (const geo::GeoShape& s : sources.states)
        if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
    const std::vector<uint8_t> hue = detail::stateHues(sources, names);
    StateHues table;
    for (size_t i = 0; i < names.size(); ++i) table[names[i]] = hue[i];
    return table;
}

void paintWholeMap(Image& image, const painter::Palette& palette, const TheatreSources& sources) {
    image.resize(WholeMapWidth, WholeMapHeight);
    memset(image.pixels, 30, size_t(WholeMapWidth) * WholeMapHeight);   // the margin's paper
    painter::Canvas map(image, palette,
                        Box(0, 0, sources.projection.width / WholeMapShrink, sources.projection.height / WholeMapShrink));
    paintTheatreMap(map, sources);
}

} // namespace kit::maps
