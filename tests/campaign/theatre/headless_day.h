// The night and the day as the game plays them for a player who gives no orders and answers
// nothing: the night's clock runs out at 07:00, then the game's own day (campaign_day.h), every
// battle question left to its time-out. The idle player keeps count of the day's battles and of
// the formations that fought in them.
#pragma once
#include <set>
#include <utility>
#include <vector>

#include "campaign/game/campaign_day.h"
#include "campaign/game/campaign_game.h"
#include "campaign/world/encounter.h"

namespace theatre_data {

class IdlePlayer : public DayScreen {
public:
    void encounterDone(const Encounter& encounter) override {
        ++(encounter.kind == EncounterNothingToFight ? assaults : battles);
        for (const EncounterParticipant* p = encounter.firstParticipant.get(); p; p = p->next.get())
            fought.insert(p->formation);
    }

    int battles = 0;   // encounters fought or resolved
    int assaults = 0;  // with both sides present, resolved on the spot
    std::set<const Formation*> fought;  // since whoever reads it last cleared it
};

// The day shown to several screens at once (the watches of one war), each in turn.
class SharedDay : public DayScreen {
public:
    explicit SharedDay(std::vector<DayScreen*> screens) : screens_(std::move(screens)) {}
    void turnTaken() override {
        for (DayScreen* s : screens_) s->turnTaken();
    }
    void hourMoved() override {
        for (DayScreen* s : screens_) s->hourMoved();
    }
    void encounterDone(const Encounter& encounter) override {
        for (DayScreen* s : screens_) s->encounterDone(encounter);
    }

private:
    std::vector<DayScreen*> screens_;
};

inline void playNightAndDay(CampaignGame& game, DayScreen& screen) {
    game.startMorning();
    playCampaignDay(game, screen, false);
}

} // namespace theatre_data
