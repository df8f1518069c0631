// The campaign day by day: the night's orders on the orders screen, then on the movement
// screen the computer's turn, the day's preparations, thirteen hours of movement, the daily
// supply pass and the day's battles, each resolved automatically or fought, and at the end of
// each day the end-of-war test.
#pragma once
#include <cstddef>
#include <cstdint>

class CampaignGame;

// A new campaign, made current and played from its first night. The orders screen's result
// when it closed otherwise than at 07:00 (-2: Exit), else 0 after the end of the war.
int32_t runCampaign();
// The same loop for the current campaign, read from a saved game.
int32_t continueCampaign(CampaignGame& game);
// One day's movement phase without orders and without the end-of-war test; with skipToBattles
// only the battles still pending.
void runCampaignDay(CampaignGame& game, bool skipToBattles);

// The battle question's caption for the encounter into out (size bytes, always ended).
class Encounter;
void battleCaption(const CampaignGame& game, const Encounter& encounter, char* out, size_t size);
