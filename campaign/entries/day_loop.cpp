#include "campaign/entries/day_loop.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "campaign/game/campaign_day.h"
#include "campaign/game/campaign_game.h"
#include "campaign/screens/map_controller.h"
#include "campaign/screens/map_view.h"
#include "campaign/screens/movement_screen.h"
#include "campaign/screens/orders_screen.h"
#include "data/texts/names.h"
#include "framework/files/language.h"
#include "platform/machine.h"
#include "shell/screens/clock_widget.h"

namespace {

constexpr size_t DayTextSize = 1000;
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
        // Headless, a night nobody touches runs on without its idle passes.
        if (!screen->closing() && screen->atRest())
            platform::restUntil([](void* s) { return static_cast<OrdersScreen*>(s)->restTick(); }, screen.get());
    }
    result = screen->result;
    if (result != OrdersNightOver) return false;
    game.startMorning();
    return true;
}

// The day on the movement screen: the rules' progress shown in its message panel, a pass of the
// screen between them, the clock shown in five-minute steps, and the battle question asked
// there; the screen gives way to a fought battle and is built anew after it.
class MovementDay : public DayScreen {
public:
    explicit MovementDay(CampaignGame& game) : game_(game), screen_(std::make_unique<MovementScreen>()) {
        screen_->step();
    }

    MovementScreen& screen() { return *screen_; }

    void progress(const char* text) override {
        screen_->showMessage("%s", text);
        screen_->step();
    }
    void pass() override { screen_->step(); }
    void hourBegins() override { screen_->pump(true); }
    void hourMoved() override { game_.redrawMapView(); }
    void clockStepped() override {
        if (!game_.clockWidget) return;
        game_.clockWidget->markIfMoved();
        screen_->step();
    }
    int32_t askBattle(Encounter& encounter) override {
        char caption[DayTextSize];
        battleCaption(game_, encounter, caption, sizeof caption);
        // The question shows the time of the battle; the day's clock comes back after it.
        const GameTime trueTime = game_.clock;
        game_.clock.day = encounter.when.day;
        game_.clock.timeOfDay = encounter.when.timeOfDay;
        game_.refreshDate();
        if (game_.clockWidget) game_.clockWidget->markForRedraw();
        const int32_t answer =
            screen_->ask(caption, getString(texts::FightButtons), ResolveBattle, nullptr, nullptr, &encounter);
        game_.clock.day = trueTime.day;
        game_.clock.timeOfDay = trueTime.timeOfDay;
        game_.refreshDate();
        return answer;
    }
    bool everyMachineCanFight(bool thisOneCan) override { return screen_->bothCanFight(thisOneCan); }
    void battleBegins() override { screen_.reset(); }
    void battleEnded() override {
        screen_ = std::make_unique<MovementScreen>();
        screen_->step();
    }

private:
    CampaignGame& game_;
    std::unique_ptr<MovementScreen> screen_;
};

void runDayPhase(CampaignGame& game, bool skipToBattles) {
    MovementDay day(game);
    if (!skipToBattles) day.screen().pinStatusMessage("");
    playCampaignDay(game, day, skipToBattles);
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
