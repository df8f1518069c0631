#include "tools/kit/art/primitives/buttons.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/font.h"
#include "tools/kit/art/primitives/colours.h"
#include "tools/kit/art/primitives/lettering.h"
#include "tools/kit/art/primitives/shapes.h"
#include "tools/kit/art/primitives/surfaces.h"

namespace kit::art {

void pictureButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale, int labelRoom) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    int iconH = h - labelRoom - 10;
    // The vignette: an oval window in cream, hatched at its rim like an engraving.
    double cx = w / 2.0, cy = 7 + iconH / 2.0, rx = w / 2.0 - 12, ry = iconH / 2.0 - 1;
    std::vector<Vertex> oval;
    for (int a = 0; a < 48; ++a) oval.push_back({cx + (rx + 1) * std::cos(a * M_PI / 24), cy + (ry + 1) * std::sin(a * M_PI / 24)});
    fillPolygon(v, oval, BevelDark);
    oval.clear();
    for (int a = 0; a < 48; ++a) oval.push_back({cx + rx * std::cos(a * M_PI / 24), cy + ry * std::sin(a * M_PI / 24)});
    fillPolygon(v, oval, Cream);
    for (int y = int(cy - ry); y <= int(cy + ry); ++y)
        for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry, d = dx * dx + dy * dy;
            if (d < 1 && d > 0.62 && (y % 3) == 0 && dy < 0.4) v.putPixel(Point(x, y), 30);
            if (d < 1 && d > 0.75 && (y % 2) == 0 && dy >= 0.4) v.putPixel(Point(x, y), 28);
        }
    icon(v, cx, cy, scale);
    // The label on a small ribbon.
    int ly = h - labelRoom - 5;
    v.fillRect(8, ly, w - 16, labelRoom - 2, BevelLight);
    v.bevel(8, ly, w - 16, labelRoom - 2, White, Tan);
    v.hline(12, ly + labelRoom - 5, w - 24, Tan);
    int font = fittingFont({7, 4, 1}, label, w - 20);
    text(image, Box(8, ly, w - 16, labelRoom - 3), font, Ink, label);
}

void panelButton(Image& image, Viewport& v, const char* label, const Icon& icon, double scale) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    int iconW = icon ? std::min(34, w / 2 - 4) : 0;
    if (icon) {
        v.fillRect(7, 7, iconW, h - 14, Cream);
        v.rectangle(7, 7, iconW, h - 14, BevelDark);
        Viewport iv(&image, Box(8, 8, iconW - 2, h - 16));
        icon(iv, (iconW - 2) / 2.0, (h - 16) / 2.0, scale);
    }
    int tx = 8 + iconW, tw = w - tx - 7;
    int font = fittingWrappedFont({7, 4, 1, 5}, label, tw - 2, h - 14);
    Viewport tv(&image, Box(tx, 7, tw, h - 14));
    TextStyle style(&tv, font);
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextWordWrap;
    style.drawText(label);
}

void iconButton(Image& image, Viewport& v, const char* caption, const Icon& icon, double scale) {
    int w = v.w, h = v.h;
    plate(v, 0, 0, w, h);
    v.fillRect(7, 7, w - 14, h - 24, Cream);
    v.rectangle(7, 7, w - 14, h - 24, BevelDark);
    if (icon) {
        Viewport iv(&image, Box(8, 8, w - 16, h - 26));
        icon(iv, (w - 16) / 2.0, (h - 26) / 2.0, scale);
    }
    int font = fittingFont({5, 0}, caption, w - 12);
    text(image, Box(6, h - 17, w - 12, 11), font, Ink, caption);
}

} // namespace kit::art
