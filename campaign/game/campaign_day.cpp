#include "campaign/game/campaign_day.h"

#include <cstdio>
#include <memory>
#include <string>

#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/battle_outcome.h"
#include "data/texts/names.h"
#include "framework/core/error.h"
#include "framework/files/language.h"
#include "shell/program/game_exceptions.h"

namespace {

constexpr size_t ProgressTextSize = 1000;
constexpr size_t WorkFileTextSize = 600;
constexpr uint32_t FiveMinutes = 30000;  // in hundredths of a second

void moveTheDay(CampaignGame& game, DayScreen& screen) {
    char date[40];
    std::snprintf(date, sizeof date, "%s %d, %d", game.date.monthAbbreviation, game.date.dayOfMonth, game.date.year);
    std::string text = date;
    // Each step adds its line to what the day showed so far, within the panel's bound.
    auto show = [&](int16_t line) {
        if (line >= 0) text += getString(line);
        if (text.size() >= ProgressTextSize) text.resize(ProgressTextSize - 1);
        screen.progress(text.c_str());
    };
    show(-1);
    if (game.opponent) {
        show(texts::EnemyConsiders);
        game.opponent->takeTurn(*game.world, &game.clock);
        screen.turnTaken();
    }
    game.world->prepareDay(
        game.clock, [&game](const char* report, const char* button) { game.showReport(report, button); }, &game);
    show(texts::ArmiesMarch);
    while (game.clock.timeOfDay >= MorningTime && game.clock.timeOfDay < EveningTime) {
        screen.hourBegins();
        moveOneHour(*game.world, &game, game.clock, CentisecondsPerHour);
        screen.hourMoved();
        for (uint32_t done = 0; done < CentisecondsPerHour; done += FiveMinutes) {
            game.clock.advance(FiveMinutes);
            game.refreshDate();
            screen.clockStepped();
        }
        screen.pass();
    }
    screen.pass();
    game.world->dailyPass(game.date.month);
    game.firstAdvance = 1;
    game.flags |= CampaignNight;
}

// The campaign written to its work file before a battle: "" when it was, else what tells the
// player why not. A disk that cannot take it (full, or gone) costs the battle its field, not
// the war: it is resolved.
std::string writeWorkFile(CampaignGame& game) {
    try {
        game.writeWorkFile();
        return {};
    } catch (const Error& e) {
        char text[WorkFileTextSize];
        std::snprintf(text, sizeof text, checkedFormat(texts::WorkFileFailed, "%s", "The battle cannot be fought:\r%s"),
                      e.message() ? e.message() : "");
        return text;
    }
}

void fightOrResolve(CampaignGame& game, DayScreen& screen, Encounter& encounter) {
    // A battle one side cannot field (its guns stay in their works) would end at once without a
    // shot: it is not offered, but resolved here as every other resolved battle, on both linked
    // machines alike (both see the same world, so neither asks).
    const bool bothField = encounter.sideCanTakeTheField(1) && encounter.sideCanTakeTheField(2);
    const int32_t answer = bothField ? screen.askBattle(encounter) : ResolveBattle;
    // A battle the tactical game cannot fight, or one the campaign could not be written away
    // for (on either linked machine), is resolved here, before anything of the campaign is put
    // away for it.
    bool fight = false;
    if (answer == FightBattle) {
        const bool ready = canFightTacticalBattle();
        const std::string whyNot = ready ? writeWorkFile(game) : std::string();
        const bool canHere = ready && whyNot.empty();
        fight = screen.everyMachineCanFight(canHere);
        // Told once the other machine knows too: a box before would keep it waiting.
        if (!fight) {
            game.dropWorkFile();
            if (!whyNot.empty()) game.showReport(whyNot.c_str(), getString(texts::Ok));
            else if (canHere) game.showReport(getString(texts::PeerCannotFight), getString(texts::Ok));
        }
    }
    if (fight) {
        screen.battleBegins();
        CampaignWorld* world = game.putAwayForBattle();
        if (battleServices.fightCampaignBattle(world, &encounter) == BattleLeftCampaign) throw CampaignAborted();
        game.restoreWorkFile();
        game.balance = CampaignGame::balanceOf(game.points);
        screen.battleEnded();
    } else {
        BattleOutcome outcome;
        outcome.compute(&encounter, nullptr, true, &game);
        game.balance = CampaignGame::balanceOf(game.points);
        std::string report = outcome.describeCommanders() + "\r\r" + outcome.describeResult() + "\r\r" +
                             outcome.describeLosses();
        if (report.size() > BattleReportLimit) report.resize(BattleReportLimit);
        char button[100];
        std::snprintf(button, sizeof button, "%s", outcome.reportCaption().c_str());
        if (game.reportSink)
            game.reportSink->showReport(report.c_str(), button);
        else
            game.showBattleReport(report.c_str(), button, 0, nullptr, nullptr, &encounter);
    }
    if (game.world) raiseBattleCommanderRatings(*game.world, encounter);
}

} // namespace

void playCampaignDay(CampaignGame& game, DayScreen& screen, bool skipToBattles) {
    if (!skipToBattles) moveTheDay(game, screen);
    while (std::unique_ptr<Encounter> encounter = game.world->encounters.popEncounter()) {
        if (encounter->kind != EncounterNothingToFight) fightOrResolve(game, screen, *encounter);
        screen.encounterDone(*encounter);
    }
}
