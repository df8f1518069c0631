// The traces losses leave: each time a regiment's casualties complete another figure, a set of
// markers is scattered over the ground it covers. They are objects of the battle's effect grid
// and stay until the battle ends.
#pragma once
#include <cstdint>

#include "battle/ground/scenery_grid.h"

class RegimentUnit;

// Marker types: one per set by side, one more for cavalry and artillery, a third for
// artillery.
constexpr uint8_t MarkerSide1 = 20;
constexpr uint8_t MarkerSide2 = 21;
constexpr uint8_t MarkerMounted = 18;
constexpr uint8_t MarkerGuns = 19;

class CasualtyMarker : public SceneryObject {
public:
    CasualtyMarker(uint8_t type, GroundPoint position, uint8_t facing) : SceneryObject(type, position, facing) {}
    ~CasualtyMarker() override;
};

// One set of markers beside the regiment's unit, from the shared generator.
void spawnCasualtyMarkers(RegimentUnit& regiment);
