/*
 * Keeps a formation's place link and a place's garrison and besieger slots consistent with each
 * other. attachToPlace works on the independent group: it clears whichever slot of the old place
 * names the group, fills the new place's slot, then hands the formation's own fields to
 * setAttachment; forgetPlace clears both slots and the link before a formation goes away.
 */
#include "campaign/world/facility.h"

#include "campaign/army/formation.h"

void setAttachment(Formation* formation, Facility* place, uint8_t mode, bool release) {
    if (formation->attachment == mode && formation->place == place) return;
    Facility* old = formation->place;
    // Only the garrison slot is cleared here, so a besieger slot is left to attachToPlace or
    // forgetPlace.
    if (old && formation->attachment == AttachedGarrison && old->garrison == formation) old->garrison = nullptr;
    formation->place = place;
    formation->attachment = mode;
    if (release)
        formation->flags2 &= uint8_t(~FormationCityMark);
    else
        formation->flags2 |= FormationCityMark;
    if (!place) return;
    // Only the garrison mode moves the formation; other modes just retarget its orders and way
    // point.
    if (mode == AttachedGarrison) formation->position = place->position;
    formation->currentOrder.point = place->position;
    formation->destinationOrder.point = place->position;
    formation->waypoint = place->position;
}

void attachToPlace(Facility* place, Formation* unit, uint8_t mode) {
    if (!unit || unit->level == LevelRegiment) return;
    Formation* group = unit->independentAncestor();
    if (group->attachment == mode && group->place == place) return;
    if (Facility* old = group->place) {
        if (group->attachment == AttachedGarrison && old->garrison == group) old->garrison = nullptr;
        if (group->attachment == AttachedBesieging && old->besieger == group) old->besieger = nullptr;
    }
    if (mode == AttachedNone || !place) {
        // Detaching passes release, which clears the city mark.
        setAttachment(group, nullptr, AttachedNone, true);
        return;
    }
    if (mode == AttachedGarrison) place->garrison = group;
    if (mode == AttachedBesieging) place->besieger = group;
    setAttachment(group, place, mode, false);
}

void forgetPlace(Formation* formation) {
    if (Facility* place = formation->place) {
        if (place->garrison == formation) place->garrison = nullptr;
        if (place->besieger == formation) place->besieger = nullptr;
    }
    formation->place = nullptr;
    formation->attachment = AttachedNone;
}
