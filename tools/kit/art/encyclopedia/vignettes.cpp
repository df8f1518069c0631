#include "tools/kit/art/encyclopedia/vignettes.h"

#include "tools/kit/art/encyclopedia/stage.h"

namespace kit::encyclopedia_art {

void paintVignette(Image& image, const Palette& palette, Frame box, Vignette subject) {
    Canvas all(image, palette);
    Canvas c = all.part(box.x + VignetteFrame, box.y + VignetteFrame, box.w - 2 * VignetteFrame, box.h - 2 * VignetteFrame);
    Landscape land;
    Stage s(c, Time::Noon, Season::Summer, Weather::Clouded, land, unsigned(subject) + 3);
    paintBackdrop(s);
    giltFrame(all, box, VignetteFrame);
}

} // namespace kit::encyclopedia_art
