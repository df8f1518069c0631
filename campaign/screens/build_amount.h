// The question of how many to build, asked when the player orders a build at a place.
#pragma once
#include <cstdint>

class CampaignWorld;
class Dialog;
class Facility;

// Asks how many to build at the place (the amounts 1, 2, 5, 10, 20, 50 up to what it can
// pay and, for regiments, its side's pool can take, and only 1 where several are not
// allowed); 0 when the player cancels, the place cannot pay for one or the pool is full, which
// is then said in a box on the parent when one is given.
uint8_t chooseBuildAmount(const CampaignWorld& world, uint8_t kind, Facility* place, Dialog* parent);
