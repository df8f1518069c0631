#include "battle/entries/battle_scenario.h"

#include <cstring>
#include <memory>
#include <string>

#include "battle/entries/battle_entries.h"
#include "battle/files/battle_chunks.h"
#include "battle/game/battle_game.h"
#include "campaign/game/campaign_game.h"
#include "campaign/entries/saved_games.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/world/encounter.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "shell/program/game_main.h"

namespace {

// The reader's error without the file's name before it: the box names the file once.
std::string withoutName(const char* name, const Error& e) {
    const char* why = e.message() ? e.message() : "";
    const size_t named = std::strlen(name);
    if (std::strncmp(why, name, named) == 0 && std::strncmp(why + named, ": ", 2) == 0) why += named + 2;
    return why;
}

} // namespace

std::string unreadableBattleScenario(const char* path) {
    CurrentBattle battle(nullptr);
    try {
        readBattleScenario(path, *battle);
    } catch (const Error& e) {
        const std::string why = withoutName(path, e);
        return why.empty() ? std::string("?") : why;
    }
    return {};
}

bool chooseBattleScenario(char (&name)[SelectFileNameSize]) {
    name[0] = 0;
    std::string unreadable;
    // Linked, a copy that does not read on either machine is a choice that came to nothing on
    // both: the machine that holds it says why, the other is told by the choice.
    if (selectFile(name, getString(texts::ChooseBattle), BattleScenarioPattern, true, sizeof name, unreadableBattleScenario,
                   &unreadable))
        return true;
    if (!unreadable.empty()) tellCannotLoad(name, unreadable.c_str());
    return false;
}

int playBattleScenario(const char* path, Arena& arena) {
    // A campaign played before stays current until replaced: this battle is no campaign's, so
    // its outcome must not move that one's points nor its save carry that one's work file.
    makeCurrentCampaign(nullptr);
    // Declared in this order so that the encounter goes before the battle whose formations it
    // names, and the pointer is cleared last.
    CurrentBattle battle(nullptr);
    try {
        readBattleScenario(path, *battle);
    } catch (const Error& e) {
        throw UnreadableScenario(e);
    }
    std::unique_ptr<Encounter> encounter = makeEncounterFromSides(*battle->sides);
    BattleTotals before;
    before.collect(encounter.get());
    battle->openView(arena);
    return fightBattle(encounter.get(), 1, &before);
}

void runBattleScenario() {
    char name[SelectFileNameSize];
    if (!chooseBattleScenario(name)) return;
    if (!workArena) throw Error::format("No work arena for the battle's view");
    try {
        playBattleScenario(name, *workArena);
    } catch (const UnreadableScenario& e) {
        // The player chose the file: a damaged one is said, as a damaged save is, and the game
        // goes back to the menu.
        tellCannotLoad(name, withoutName(name, e).c_str());
    }
}
