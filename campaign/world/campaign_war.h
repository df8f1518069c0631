// The war's side of a running campaign: its world, the campaign clock with its night and
// morning, the victory points of both sides with the early-victory window and the end-of-war
// test, the computer opponent of a one-player game and, while a tactical battle of the campaign
// is fought, the work file that holds the rest of the campaign. The rules and the files work on
// this; what the screens keep is the game's (CampaignGame), built on it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/game_time.h"
#include "campaign/opponent/computer_opponent.h"
#include "campaign/world/campaign_world.h"
#include "shell/screens/calendar_date.h"

class Encounter;
class Facility;
class Formation;

constexpr const char* CampaignStartFile = "gamedata\\start.cam";
constexpr const char* WorkDirectory = "work";

// CampaignGame::flags
constexpr uint8_t CampaignNight = 0x01;  // the orders phase runs

// The day's movement runs from 07:00 to 20:00.
constexpr uint32_t MorningTime = 7 * CentisecondsPerHour;
constexpr uint32_t EveningTime = 20 * CentisecondsPerHour;
// A stall of the orders screen advances the clock by at most this many ticks.
constexpr uint32_t MaxClockStepTicks = 800;

// The early-victory factor of each level of realism setting 8, in percent; the player of a
// one-player game always has the last.
constexpr int EarlyVictoryLevels = 5;
constexpr uint8_t earlyVictoryFactor[EarlyVictoryLevels] = {50, 46, 42, 38, 33};
constexpr uint8_t PlayerEarlyVictoryFactor = 33;

// The war ends on 8 November 1864 at the latest.
constexpr uint16_t LastDayOfWar = 8;
constexpr uint8_t LastMonthOfWar = 10;
constexpr uint16_t LastYearOfWar = 1864;

// How the war ended.
enum WarEndKind : uint8_t {
    WarEndNarrow = 0,    // on the last day, by less than two to one
    WarEndDecisive = 1,  // on the last day, by two to one or more
    WarEndEarly = 2,     // a side's share fell to its bound
};

struct WarEnd {
    uint8_t winner = 0;  // 1 or 2
    uint8_t kind = WarEndNarrow;

    friend bool operator==(const WarEnd&, const WarEnd&) = default;
};

// How a place changed hands (WarObserver::changedHands).
enum class HandsChange : uint8_t {
    Entered,          // a place of nobody's entered
    GarrisonLeaving,  // taken as the enemy's garrison marched out
    Stormed,          // taken by an assault
    FromTheWater,     // taken by a fleet's bombardment
};

// Told what the rules did as they do it, for a check that watches the war: it reads and changes
// nothing, and nothing it hears is saved or hashed.
class WarObserver {
public:
    virtual ~WarObserver() = default;
    // The group stormed the place; held: the place stood.
    virtual void assaulted(const Formation& group, const Facility& place, bool held) {}
    // The place passed from side `from` to its owner now; lost: the garrison it had when the
    // rule began, if any.
    virtual void changedHands(const Facility& place, uint8_t from, HandsChange how, const Formation* lost) {}
    // The formation stops where it stands on ground it cannot cross: no boat or train serves it.
    virtual void stoppedStranded(const Formation& formation) {}
};

class CampaignWar {
public:
    // Night at 20:00 on 12 April 1861, the first clock step to come, no world yet.
    CampaignWar();
    // The work file goes, then the opponent and the world.
    virtual ~CampaignWar();
    CampaignWar(const CampaignWar&) = delete;
    CampaignWar& operator=(const CampaignWar&) = delete;

    // A new campaign: a new world with its terrain and the whole scenario, the computer
    // opponent of a one-player game set up for a new game, and the victory shares.
    void createNewWorld();
    // For a saved battle of a campaign: a new world with its terrain and, in a one-player
    // game, a new opponent; the rest comes from the saved game's work file.
    void createWorld();
    // For a saved campaign: as createWorld, with the scenario's fixed parts read before the
    // opponent is made; the saved game supplies the rest.
    void createWorldFromStartFile();
    // After a saved campaign was read: the date from the clock read, the opponent set up again
    // without new draws, the shares computed when the USA has no points, the balance
    // recomputed when it is 0. Returns the balance.
    uint8_t resumeAfterLoad();

    // The night ends: 07:00, the next day when it is later already.
    void startMorning();
    // The clock broken down into the date.
    void refreshDate();

    // The points of both sides from the places' owners and values, the early-victory bounds
    // and the balance.
    void computeVictoryShares();
    // The verdict of the end-of-war test on today's date and points, none while the war goes
    // on.
    std::optional<WarEnd> endOfWar() const;
    // The USA share of all points in 1/256, rounded, held within 0 to 255; half when there are
    // no points (or only negative ones).
    static uint8_t balanceOf(const VictoryPoints& points);

    // A formation found no way on: the opponent forgets its plan for it. Its answer, else 0.
    uint8_t reportStuckUnit(Formation* formation);
    // Rules outside the opponent replaced the formation's orders: the opponent of a one-player
    // game plans its group afresh, with forgetWhereSent (a battle beat it or held it to a draw)
    // not going by where it last sent it. False without an opponent or when it had no plan to
    // drop.
    bool releaseComputerUnit(Formation* formation, bool forgetWhereSent = false);
    // A battle's winners beat a force of the computer: it no longer reads them as engaged.
    void computerBeatenBy(Formation* winners);
    // The battle beat the computer's group or held it to a draw: by a place of the enemy's, it
    // remembers the place.
    void computerHeldOff(Formation* group, const Encounter& battle);

    // Where the rules tell the players what happened: a report with its button, and a
    // battle's, an assault's or a bombardment's report with its caption, the place concerned
    // (or null), a second object and the encounter. A war without screens tells nobody; the
    // game shows them on its open screen.
    virtual void showReport(const char* text, const char* button) {}
    virtual void showBattleReport(const char* text, const char* caption, uint8_t flag, Facility* place,
                                  void* second, Encounter* encounter) {}
    // Told of each formation the side trees delete, before it goes: whatever the game's screens
    // point at lets it go (a war without screens points at nothing).
    virtual void formationGoes(const Formation& formation) {}

    // "work\workfile.tmp", with the directory made when it is missing; kept as the path.
    const char* makeWorkFilePath();
    // Before a tactical battle: the campaign's changing parts to the work file, the place
    // links of the formations saved as ids, and everything of the world but its side trees,
    // terrain and encounters freed. Returns the world the battle uses.
    CampaignWorld* saveWorkFile(Encounter* encounter);
    // saveWorkFile in two steps. The first writes the file; when it throws (a full disk) no
    // file is left and nothing of the campaign has changed. The second puts the rest of the
    // world away for the battle.
    void writeWorkFile();
    CampaignWorld* putAwayForBattle();
    // A work file written for a battle that is not fought after all.
    void dropWorkFile();
    // After the battle: the scenario's fixed parts and the work file read back, the file
    // deleted and the place links restored. Points the battle moved are kept. Nothing without
    // a work file.
    void restoreWorkFile();

    uint32_t lastTick = 0;
    std::string workFilePath;  // empty: none
    uint8_t flags = CampaignNight;
    std::unique_ptr<CampaignWorld> world;
    std::unique_ptr<ComputerOpponent> opponent;  // null in a two-player game
    GameClock clock;
    CalendarDate date;
    uint8_t firstAdvance = 1;
    VictoryPoints points;
    uint8_t usaLowerBound = 0;
    uint8_t usaUpperBound = 0;
    uint8_t balance = 0;
    WarObserver* observer = nullptr;  // a check's, while one watches; not part of the war

private:
    void makeOpponent(bool restoring);
    // A new world's side trees tell the war what the players are to hear of them, and which
    // formations go.
    void listenToSides();
    // The points when the campaign went into the work file.
    VictoryPoints pointsAtBattle_;
    // Each place's garrison and besieger when the campaign went into the work file, by place
    // id: the file does not keep them, and the rule that relinks them may pick another
    // formation. Compared, never followed: the battle may free a formation.
    struct PlaceSlots {
        const Formation* garrison = nullptr;
        const Formation* besieger = nullptr;
    };
    std::vector<PlaceSlots> slotsAtBattle_;
    void restorePlaceSlots();
};

// The formations' place links become place ids, for every side tree.
void saveFormationLinks(CampaignWorld& world);
// Back from ids, for every side tree, parents first; a formation above regiment level holding
// or besieging a place becomes its garrison or besieger again unless a higher echelon holds it.
void restoreFormationLinks(CampaignWorld& world);

// A digest of the campaign: its world, clock, points, bounds, balance and the opponent's
// personality and army mask.
uint64_t campaignHash(const CampaignWar& war);
