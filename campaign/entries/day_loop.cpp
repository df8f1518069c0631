#include "campaign/entries/day_loop.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "campaign/game/battle_services.h"
#include "campaign/game/campaign_game.h"
#include "campaign/movement/hourly_movement.h"
#include "campaign/rules/battle_outcome.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/screens/orders_screen.h"
#include "data/texts/names.h"
#include "framework/files/language.h"
#include "shell/program/game_exceptions.h"
#include "shell/screens/clock_widget.h"

BattleServices battleServices;

bool canFightTacticalBattle() {
    // Asked first: a battle that is not ready tells the players why.
    return battleServices.tacticalBattleReady && battleServices.tacticalBattleReady() &&
           battleServices.fightCampaignBattle;
}

namespace {

constexpr size_t DayTextSize = 1000;
constexpr uint32_t ClockStep = 30000;  // five game minutes
constexpr int32_t NearestPlaceLimit = 6144000;  // 93.75 map units

// Appends to a bounded buffer; what does not fit is cut.
void appendf(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void appendf(char* out, size_t size, const char* format, ...) {
    const size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out + used, size - used, format, args);
    va_end(args);
}

const char* formationName(const Formation* f) {
    const char* name = f ? f->name(true) : nullptr;
    return name && *name ? name : "?";
}

// The orders phase: false when the screen closed otherwise than at 07:00 (result in result).
bool runNight(CampaignGame& game, int32_t& result) {
    if (campaignScreenHooks.nightBegins) campaignScreenHooks.nightBegins(game);
    auto screen = std::make_unique<OrdersScreen>();
    game.flags |= CampaignNight;
    screen->drawNow();
    game.firstAdvance = 1;
    while (!screen->closing()) {
        screen->controller.flags &= uint8_t(~ControllerEventSeen);
        screen->step();
        if (!(screen->controller.flags & ControllerEventSeen) && screen->controller.mode)
            screen->controller.mode->idle();
    }
    result = screen->result;
    if (result != OrdersNightOver) return false;
    game.startMorning();
    return true;
}

// Asks whether to fight the battle: 0 fight, 1 resolve.
int32_t askFightOrResolve(CampaignGame& game, MovementScreen& screen, Encounter& encounter) {
    char caption[DayTextSize];
    battleCaption(game, encounter, caption, sizeof caption);
    // The question shows the time of the battle; the day's clock comes back after it.
    const GameTime trueTime = game.clock;
    game.clock.day = encounter.when.day;
    game.clock.timeOfDay = encounter.when.timeOfDay;
    game.refreshDate();
    if (game.clockWidget) game.clockWidget->markForRedraw();
    const int32_t answer = screen.ask(caption, getString(texts::FightButtons), 1, nullptr, nullptr, &encounter);
    game.clock.day = trueTime.day;
    game.clock.timeOfDay = trueTime.timeOfDay;
    game.refreshDate();
    return answer;
}

void fightOrResolve(CampaignGame& game, std::unique_ptr<MovementScreen>& screen, std::unique_ptr<Encounter> encounter) {
    // A battle one side cannot field (its guns stay in their works) would end at once without a
    // shot: it is not offered, but resolved here as every other resolved battle, on both linked
    // machines alike (both see the same world, so neither asks).
    const bool bothField = encounter->sideCanTakeTheField(1) && encounter->sideCanTakeTheField(2);
    const int32_t answer = bothField ? askFightOrResolve(game, *screen, *encounter) : 1;
    // A battle the tactical game cannot fight is resolved here, before anything of the
    // campaign is put away for it.
    if (answer == 0 && canFightTacticalBattle()) {
        screen.reset();
        CampaignWorld* world = game.saveWorkFile(encounter.get());
        if (battleServices.fightCampaignBattle(world, encounter.get()) == BattleLeftCampaign) throw CampaignAborted();
        game.restoreWorkFile();
        game.balance = CampaignGame::balanceOf(game.points);
        screen = std::make_unique<MovementScreen>();
        screen->step();
    } else {
        BattleOutcome outcome;
        outcome.compute(encounter.get(), nullptr, true, &game);
        game.balance = CampaignGame::balanceOf(game.points);
        std::string report = outcome.describeCommanders() + "\r\r" + outcome.describeResult() + "\r\r" +
                             outcome.describeLosses();
        if (report.size() > BattleReportLimit) report.resize(BattleReportLimit);
        char button[100];
        std::snprintf(button, sizeof button, "%s", outcome.reportCaption().c_str());
        if (game.reportSink)
            game.reportSink->showReport(report.c_str(), button);
        else
            game.showBattleReport(report.c_str(), button, 0, nullptr, nullptr, encounter.get());
    }
    if (game.world) raiseBattleCommanderRatings(*game.world, *encounter);
}

void runDayPhase(CampaignGame& game, bool skipToBattles) {
    auto screen = std::make_unique<MovementScreen>();
    screen->step();
    if (!skipToBattles) {
        screen->pinStatusMessage("");
        auto text = std::make_unique<char[]>(DayTextSize);
        std::snprintf(text.get(), DayTextSize, "%s %d, %d", game.date.monthAbbreviation, game.date.dayOfMonth,
                      game.date.year);
        screen->showMessage("%s", text.get());
        screen->step();
        if (game.opponent) {
            appendf(text.get(), DayTextSize, "%s", getString(texts::EnemyConsiders));
            screen->showMessage("%s", text.get());
            screen->step();
            game.opponent->takeTurn(*game.world, &game.clock);
        }
        game.world->prepareDay(
            game.clock, [&game](const char* report, const char* button) { game.showReport(report, button); }, &game);
        appendf(text.get(), DayTextSize, "%s", getString(texts::ArmiesMarch));
        screen->showMessage("%s", text.get());
        screen->step();
        while (game.clock.timeOfDay >= MorningTime && game.clock.timeOfDay < EveningTime) {
            screen->pump(true);
            moveOneHour(*game.world, &game, game.clock, CentisecondsPerHour);
            game.redrawMapView();
            if (game.clockWidget) {
                for (uint32_t done = 0; done < CentisecondsPerHour; done += ClockStep) {
                    game.clock.advance(ClockStep);
                    game.refreshDate();
                    if (game.clockWidget) game.clockWidget->markIfMoved();
                    screen->step();
                }
            } else {
                game.clock.advance(CentisecondsPerHour);
                game.refreshDate();
            }
            screen->step();
        }
        screen->step();
        game.world->dailyPass(game.date.month);
        game.firstAdvance = 1;
        game.flags |= CampaignNight;
    }
    while (std::unique_ptr<Encounter> encounter = game.world->encounters.popEncounter()) {
        if (encounter->kind == EncounterNothingToFight) continue;
        fightOrResolve(game, screen, std::move(encounter));
    }
}

int32_t dayLoop(CampaignGame& game) {
    for (;;) {
        int32_t result = 0;
        if (!runNight(game, result)) return result;
        runDayPhase(game, false);
        if (game.checkEndOfWar()) return 0;
    }
}

} // namespace

void battleCaption(const CampaignGame& game, const Encounter& encounter, char* out, size_t size) {
    if (!size) return;
    out[0] = 0;
    CalendarDate when;
    encounter.when.toDate(when);
    const Facility* place = game.world ? nearestFacility(game.world->places, encounter.point, NearestPlaceLimit) : nullptr;
    if (place) {
        const UsState* state = game.world->states.find(place->stateId);
        const char* stateName = state && !state->name.empty() ? state->name.c_str() : "";
        std::snprintf(out, size, "%s %d:%02d\r%s, %s\r%s", getString(texts::ContactAt), when.hour, when.minute,
                      place->name(), stateName, getString(texts::FightQuestion));
    } else {
        std::snprintf(out, size, "%s %d:%02d\r%s", getString(texts::ContactAt), when.hour, when.minute,
                      getString(texts::FightQuestion));
    }
    for (uint8_t side = 1; side <= 2; ++side)
        if (const Formation* lead = encounter.leadParticipant(side))
            appendf(out, size, side == 1 ? "\rUSA %s (%ld)" : "\rCSA %s (%ld)", formationName(lead),
                    long(encounter.sideStrength(side)));
}

int32_t runCampaign() {
    makeCurrentCampaign(std::make_unique<CampaignGame>());
    currentCampaign->createNewWorld();
    return dayLoop(*currentCampaign);
}

int32_t continueCampaign(CampaignGame& game) { return dayLoop(game); }

void runCampaignDay(CampaignGame& game, bool skipToBattles) { runDayPhase(game, skipToBattles); }
