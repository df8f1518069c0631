// The colours of the game's engraved-parchment look: indices of data/art/palette.txt.
#pragma once
#include <cstdint>

namespace kit::art {

// The painted light of bevels and plates is the parchment ramp's 30: 242 is the gauges' ground,
// dark enough for white captions.
constexpr uint8_t Ink = 240, Umber = 241, BevelLight = 30, Tan = 244, BevelDark = 250;
constexpr uint8_t Deep = 251, DarkBrown = 249, Parchment = 29, Cream = 31, PanelDark = 80;
constexpr uint8_t Gold = 56, Red = 20, BrightRed = 21, Blue = 58, DarkBlue = 59, Sepia = 24;
constexpr uint8_t White = 255, Grey2 = 22;

} // namespace kit::art
