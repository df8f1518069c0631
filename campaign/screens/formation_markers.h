// The formations on the strategic map (the drawing slots of Army, Corps, Division and Brigade
// are defined here too): the marker of every army, corps, division and brigade
// that may be seen, and, for the selected independent formation of the player's own side, the
// way to where it is going, with its rail or water route.
#pragma once
#include <cstdint>

#include "data/art/game.h"
#include "framework/graphics/rect.h"

class Formation;
class MapView;
class Viewport;

// The first sprite of each level's markers in "art\game", four a level (army, corps, division,
// brigade): + 1 selected, + 2 for side 2.
constexpr int32_t ArmyMarkerBase = gamesprite::FormationMarker;
constexpr int32_t CorpsMarkerBase = ArmyMarkerBase + 4;
constexpr int32_t DivisionMarkerBase = ArmyMarkerBase + 8;
constexpr int32_t BrigadeMarkerBase = ArmyMarkerBase + 12;

// The layer of a formation's marker: spotted formations only, in the overlay pass only, on top
// when selected, else at the level's own layer; with detailOnly only in the detail view.
int8_t formationMarkerLayer(const Formation& formation, const MapView& view, int8_t layer, bool detailOnly);

// The marker of the formation with its hot spot at the screen point, after its way line when
// it is selected, of the player's side and independent; a formation in transit gets the
// train's or the boat's icon over it. A destination place or water node outside its table is
// an error.
void drawFormationMarker(Formation& formation, MapView& view, Viewport& viewport, Point screen, int32_t base);
