#include "tools/kit/art/painter/canvas.h"

#include <algorithm>

namespace kit::painter {

Canvas::Canvas(Image& image, const Palette& palette, Box box) : image_(image), palette_(palette) {
    if (box.w == 0) box = Box(0, 0, image.width, image.height);
    x0_ = std::clamp(int(box.x), 0, int(image.width));
    y0_ = std::clamp(int(box.y), 0, int(image.height));
    w_ = std::max(0, std::min(int(box.x) + int(box.w), int(image.width)) - x0_);
    h_ = std::max(0, std::min(int(box.y) + int(box.h), int(image.height)) - y0_);
}

Canvas Canvas::part(int x, int y, int w, int h) const {
    int nx = std::clamp(x, 0, w_), ny = std::clamp(y, 0, h_);
    int nw = std::max(0, std::min(x + w, w_) - nx), nh = std::max(0, std::min(y + h, h_) - ny);
    Canvas c(image_, palette_, Box(0, 0, 1, 1));
    c.x0_ = x0_ + nx, c.y0_ = y0_ + ny, c.w_ = nw, c.h_ = nh;
    return c;
}

Brush solid(uint8_t index) {
    return [index](int, int) { return index; };
}

} // namespace kit::painter
