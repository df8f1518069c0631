#include "tools/kit/art/maps/theatre_map.h"

#include <cstring>

#include "tools/kit/art/maps/map_layers.h"

namespace kit::maps {

void paintTheatreMap(painter::Canvas& c, const TheatreSources& sources) {
    const detail::MapLayers layers = detail::buildLayers(sources, c.width(), c.height());
    detail::paintGround(c, layers);
    detail::paintRelief(c, layers);
    detail::paintLines(c, layers, sources);
}

void paintWholeMap(Image& image, const painter::Palette& palette, const TheatreSources& sources) {
    image.resize(WholeMapWidth, WholeMapHeight);
    memset(image.pixels, 30, size_t(WholeMapWidth) * WholeMapHeight);   // the margin's paper
    painter::Canvas map(image, palette,
                        Box(0, 0, sources.projection.width / WholeMapShrink, sources.projection.height / WholeMapShrink));
    paintTheatreMap(map, sources);
}

} // namespace kit::maps
