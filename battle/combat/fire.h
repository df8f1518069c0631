// Fire and losses: volleys by distance band and the firer's quality, the losses of close
// combat and its end, and how losses become killed and wounded, routs, destroyed units and
// casualty markers.
#pragma once
#include <cstdint>

class RegimentUnit;

// Fires at the target (whose unit lives): the reload starts again and the target loses men.
void fireVolley(RegimentUnit& regiment);
// The men a regiment's hand-to-hand fighting costs its enemy.
uint32_t meleeLosses(const RegimentUnit& regiment);
// The close combat ends at its minute.
void endMeleeIfDue(RegimentUnit& regiment);
// Casualties taken: killed and absent, a rout below 50 men, the unit and every ancestor left
// without live units destroyed at 0, and markers for each completed figure.
void applyLosses(RegimentUnit& regiment, uint32_t casualties);
