// The hourly movement of the whole order of battle. Every campaign day from 07:00 to 20:00 the
// day loop moves the world one hour at a time: new and due orders take effect, following
// formations are placed beside or behind their siblings, brigades march at their own speed
// (higher formations move as headquarters to the middle of their following children),
// formations drift away from their parents and rejoin them, formations stranded on ground
// they cannot cross look for a train or a boat, and at the end of the hour the brigades touch
// places and enemy brigades.
#pragma once
#include <cstdint>

#include "campaign/army/orders.h"
#include "campaign/game_time.h"

class CampaignWar;
class CampaignWorld;

// Following siblings stand this far apart side by side, and this far apart in a column.
constexpr int32_t sideBySideSpacing = 491520;   // 7.5
constexpr int32_t columnSpacing = 122880;       // 1.875
// No brigade on the march is slower than this, whatever the ground.
constexpr int32_t minimumBrigadeSpeed = 43;
// The share of its marching speed a brigade makes under each order type, in percent.
extern const uint8_t orderSpeedPercent[OrderTypeCount];
// The walk keeps the side root, army, corps and division whose children it is placing; one
// more level of nesting is an error ("Stack Full").
constexpr int MovementStackDepth = 5;

// One step of dt hundredths starting at now (the day loop passes an hour): trains and fleets
// catch up with now, every formation of every side tree moves, parents before children, then
// every brigade free to act meets the enemy and the places it touches, and formations left
// without children are pruned. Encounters made go to the world's list for the end of the day.
// The war (null for a world on its own) keeps the points, hears the reports and tells its
// computer opponent of formations that cannot go on.
void moveOneHour(CampaignWorld& world, CampaignWar* war, const GameTime& now, uint32_t dt = CentisecondsPerHour);
