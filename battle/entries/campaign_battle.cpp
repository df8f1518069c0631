#include "battle/entries/campaign_battle.h"

#include <memory>

#include "battle/game/battle_game.h"
#include "battle/ground/terrain.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/campaign_world.h"
#include "campaign/world/encounter.h"
#include "data/texts/names.h"
#include "framework/dialogs/info_popup.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "shell/options/game_options.h"

namespace {

constexpr int32_t FieldWindow = 3;

} // namespace

int32_t fightBattle(BattleGame& battle, Encounter* encounter, uint8_t aiFlag, const BattleLoopRunner& run,
                    const BattleTotals* before, BattleOutcome* outcome) {
    if (before) {
        battle.startTotals = *before;
    } else {
        battle.startTotals = BattleTotals();
        battle.startTotals.collect(encounter);
    }
    battle.encounter = encounter;
    const int32_t result = run(battle, aiFlag);
    if (result >= 1 && result <= 3) {
        BattleOutcome decided;
        // A running campaign takes the orders and the victory points.
        decided.compute(encounter, &battle.startTotals, result == 2, currentCampaign);
        if (outcome) *outcome = decided;
    }
    return result;
}

int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter, const CampaignBattleSteps& steps) {
    CurrentBattle battle(&world->sides);
    uint8_t codes[FieldWindow * FieldWindow];
    terrainWindow(&world->terrain, codes, encounter->point, FieldWindow);
    battle->clock.day = encounter->when.day;
    battle->clock.timeOfDay = encounter->when.timeOfDay;
    {
        std::unique_ptr<InfoPopup> popup;
        if (::currentScreen) popup = std::make_unique<InfoPopup>(getString(texts::PreparingBattlefield));
        battle->terrain->generate(codes, gameOptions->random1, *battle->fieldObjects);
        battle->clock.toDate(battle->date);
        if (steps.openView) steps.openView(*battle);
        // The light and the camera as a new battle has them.
        if (battle->scene) battle->scene->startView();
    }
    battle->deployCampaignUnits(&world->sides, encounter);
    return steps.fight(*battle, encounter);
}

int32_t fightCampaignBattle(CampaignWorld* world, Encounter* encounter, const BattleLoopRunner& run,
                            BattleOutcome* outcome) {
    CampaignBattleSteps steps;
    steps.fight = [&](BattleGame& battle, Encounter* e) { return fightBattle(battle, e, 0, run, nullptr, outcome); };
    return fightCampaignBattle(world, encounter, steps);
}
