#include "tools/kit/art/painter/colour_use.h"

#include <algorithm>

namespace kit::painter {

int ColourUse::distinct() const { return int(std::count_if(count.begin(), count.end(), [](long n) { return n > 0; })); }

int ColourUse::distinctIn(const IndexSet& set) const {
    int n = 0;
    for (int i = 0; i < 256; ++i) n += set.has(i) && count[size_t(i)] > 0;
    return n;
}

long ColourUse::pixelsOutside(const IndexSet& set) const {
    long n = 0;
    for (int i = 0; i < 256; ++i)
        if (!set.has(i)) n += count[size_t(i)];
    return n;
}

ColourUse colourUse(const Image& image, Box box) {
    ColourUse use;
    if (box.w == 0) box = Box(0, 0, image.width, image.height);
    int x0 = std::max(0, int(box.x)), y0 = std::max(0, int(box.y));
    int x1 = std::min(int(image.width), box.x + box.w), y1 = std::min(int(image.height), box.y + box.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++use.count[image.row(y)[x]];
    return use;
}

std::string describe(const ColourUse& use) {
    IndexSet pictures;
    pictures.add(Ramp{uint8_t(ramps::PictureFirst), ramps::PictureLast - ramps::PictureFirst + 1});
    return std::to_string(use.distinct()) + " colours, " + std::to_string(use.distinctIn(pictures)) + " of them in the picture ramps";
}

} // namespace kit::painter
