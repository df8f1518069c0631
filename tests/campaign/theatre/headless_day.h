// The day phase as the day loop plays it, without its screens: the day's preparations, the
// thirteen hours, the daily pass and every battle resolved automatically.
#pragma once
#include <memory>

#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/campaign_world.h"

namespace theatre_data {

inline void playRestOfDay(CampaignGame& game) {
    game.world->prepareDay(game.clock, [](const char*, const char*) {}, &game);
    while (game.clock.timeOfDay >= MorningTime && game.clock.timeOfDay < EveningTime) {
        moveOneHour(*game.world, &game, game.clock, CentisecondsPerHour);
        game.clock.advance(CentisecondsPerHour);
    }
    game.refreshDate();
    game.world->dailyPass(game.date.month);
    while (std::unique_ptr<Encounter> e = game.world->encounters.popEncounter())
        if (e->kind != EncounterNothingToFight) BattleOutcome().compute(e.get(), nullptr, true, &game);
}

} // namespace theatre_data
