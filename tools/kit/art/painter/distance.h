// Distances over a grid: how far each cell lies from the nearest marked cell, in cells. The
// engraver's measure for lines that follow a shore, bands of colour along a border and the
// rows of hachures down a slope.
#pragma once
#include <cstdint>
#include <vector>

namespace kit::painter {

// The exact Euclidean distance from every cell of a w x h grid to the nearest cell whose mark
// is not 0 (0 on a marked cell; a large value everywhere when nothing is marked), in linear
// time (two passes of lower envelopes of parabolas).
std::vector<float> distanceToMarked(const std::vector<uint8_t>& marks, int w, int h);

} // namespace kit::painter
