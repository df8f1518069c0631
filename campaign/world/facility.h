// A place on the strategic map, as far as the order of battle needs it: the formation that
// holds it as garrison and the one that besieges it, and the rules by which formations attach
// to places and leave them. The rest of a place (name, owner, state, rail and water fields,
// stores) comes with the world.
#pragma once
#include <cstdint>

#include "campaign/world/map_item.h"

class Formation;

// Formation::attachment
enum Attachment : uint8_t {
    AttachedNone = 0,
    AttachedGarrison = 1,
    AttachedBesieging = 2,
    AttachedHalted = 3,
};

class Facility : public MapItem {
public:
    Facility() : MapItem(MapItemPlace) {}

    Formation* garrison = nullptr;   // not owned
    Formation* besieger = nullptr;   // not owned
};

// The low-level change of a formation's attachment: the garrison slot it held is given up (only
// when it names the formation), the place and mode are stored, the city mark is cleared when
// release is set and set otherwise, and a given place becomes the point of the formation's
// orders and way point (and in mode 1 its position). Nothing when place and mode are unchanged.
void setAttachment(Formation* formation, Facility* place, uint8_t mode, bool release);

// Attaches the formation's independent group to a place in a mode; mode 0 detaches it from the
// place it holds. A regiment is never attached. The group first gives up the slot its old
// attachment held (only a slot that names it). Capturing an enemy place (points, stations,
// stores, owner) belongs to the contact rules and is not done here.
void attachToPlace(Facility* place, Formation* unit, uint8_t mode);

// A formation about to be deleted gives up every slot of its place that names it and its place
// link, so no place keeps a pointer to it.
void forgetPlace(Formation* formation);
