// The emblems of the realism presets and settings.
#pragma once

#include "framework/graphics/viewport.h"

namespace kit::art {

// The rank of a preset level (0 to 4): one to three chevrons, with a rocker, a general's strap.
void insignia(Viewport& v, double cx, double cy, double s, int level);
// The emblem of a realism setting (0 to 8, in screen order).
void iconSetting(Viewport& v, double cx, double cy, double s, int setting);

} // namespace kit::art
