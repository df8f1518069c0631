// The day of a campaign as its rules follow one another: the computer's turn, the day's
// preparations, thirteen hours of movement, the daily pass and the day's battles, each fought
// or resolved. The movement screen plays it with its screen; a war without screens plays the
// same day with a player who answers nothing. What a screen does between the rules (the
// progress texts, its passes, the battle question, giving way to a tactical battle) is the
// DayScreen's; the rules' reports go to the campaign's report sink.
#pragma once
#include <cstdint>

class CampaignGame;
class Encounter;

// The battle question's answers; a question left unanswered takes ResolveBattle.
constexpr int32_t FightBattle = 0;
constexpr int32_t ResolveBattle = 1;

class DayScreen {
public:
    virtual ~DayScreen() = default;
    // The day's progress so far (the date, then a line for each step), shown until the next.
    virtual void progress(const char* text) {}
    // A pass of the screen between two rules.
    virtual void pass() {}
    // The computer has given its orders of the day.
    virtual void turnTaken() {}
    // Before each hour's movement (linked machines meet here), and after it.
    virtual void hourBegins() {}
    virtual void hourMoved() {}
    // The clock has run five minutes of the hour.
    virtual void clockStepped() {}
    // The battle question: FightBattle, or anything else to resolve it. Nobody at the screen
    // resolves it, as the question's time-out does.
    virtual int32_t askBattle(Encounter& encounter) { return ResolveBattle; }
    // A battle chosen to be fought is fought only where every machine of the game can fight
    // it: told whether this one can (its work file written), true when all can.
    virtual bool everyMachineCanFight(bool thisOneCan) { return thisOneCan; }
    // The screen gives way to a tactical battle, and comes back after it.
    virtual void battleBegins() {}
    virtual void battleEnded() {}
    // An encounter of the day has been done with: fought, resolved, or one with nothing left
    // to fight (an assault resolved on the spot).
    virtual void encounterDone(const Encounter& encounter) {}
};

// The day from the morning on; with skipToBattles only the battles still pending. A battle
// the player leaves the campaign from throws CampaignAborted.
void playCampaignDay(CampaignGame& game, DayScreen& screen, bool skipToBattles);
