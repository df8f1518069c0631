// The small paintings in gilt frames that the contents page and the three menus offer as their
// choices, each inside a picture box of the page.
#pragma once
#include "tools/kit/art/encyclopedia/look.h"

namespace kit::encyclopedia_art {

enum class Vignette {
    // The contents page's.
    Biographies, Weapons, Tactics, Pictures, Battles, History, Features, Songs,
    // The weapons menu's.
    InfantryWeapons, CavalryWeapons, NavalWeapons, ArtilleryWeapons,
    // The history menu's.
    Chronology, BriefHistory, Year1863, Year1861,
    // The tactics menu's.
    InfantryTactics, CavalryTactics, NavalTactics, ArtilleryTactics,
};

// The painting inside the frame whose outer edge is the box, and the frame.
void paintVignette(Image& image, const Palette& palette, Frame box, Vignette subject);
// The frame's width: the painting starts this far inside the box.
constexpr int VignetteFrame = 5;

} // namespace kit::encyclopedia_art
