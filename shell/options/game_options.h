// The one record of game-wide settings and shared objects, reached through `gameOptions`, with
// its part of "qfn.ini" and the two ways out of two-player play.
#pragma once
#include <cstdint>

#include "framework/core/random.h"

class Link;
class MusicJukebox;
class SpriteLibrary;

// The nine realism settings, by index.
enum RealismIndex : uint8_t {
    RealismSupplies = 0,
    RealismAttrition = 1,
    RealismProduction = 2,
    RealismEngineering = 3,
    RealismPace = 4,
    RealismFatigue = 5,
    RealismMovement = 6,
    RealismCommand = 7,
    RealismVictory = 8,
};
constexpr int RealismSettingCount = 9;
constexpr uint8_t RealismLevelMax = 4;

// One realism setting, a level 0 to 4.
class RealismSetting {
public:
    RealismSetting() = default;
    // Stores the level; a level over 4 (from a file or the peer) is refused and changes nothing.
    bool set(uint32_t level);
    uint8_t value() const { return value_; }

private:
    uint8_t value_ = 0;
};

constexpr uint8_t OptionQuit = 0x01;

constexpr uint32_t MemoryFlag15Bytes = 1572864;  // 1.5 MiB
constexpr uint32_t MemoryFlag25Bytes = 2621440;  // 2.5 MiB

class GameOptions {
public:
    // The bare record: every default, a new null link, both generators seeded alike from 0.
    // The music and the effects read their switches from it while it exists.
    GameOptions();
    // Destroys the link, the sprite library and the jukebox (taken off the idle tasks).
    ~GameOptions();
    GameOptions(const GameOptions&) = delete;
    GameOptions& operator=(const GameOptions&) = delete;

    // The rest of the start-up: mode, "art\game", the generators seeded from the time, the
    // memory flags and the keys of "qfn.ini". Throws when "art\game" cannot be read.
    void startUp(uint8_t startMode);
    // Both generators from the same seed (and the C library's generator with it).
    void seedGenerators(uint32_t seed);
    void setMemoryFlags(uint32_t largestFreeBlock);
    // "Sound", "Music" and "Realism" from "qfn.ini".
    void readConfig();

    uint8_t flags = 0;
    RealismSetting realism[RealismSettingCount];
    uint8_t mode = 0;     // 0 campaign, 1 stand-alone battle
    uint8_t ownSide = 1;  // 1 USA, 2 CSA
    uint8_t players = 1;
    Link* link = nullptr;  // owned; never null while the record exists
    SpriteLibrary* gameSprites = nullptr;  // owned; "art\game"
    MusicJukebox* jukebox = nullptr;       // owned; an idle task from the start-up on
    Random random1;
    Random random2;  // the jukebox draws its songs from this one
    uint8_t music = 1;
    uint8_t memory15 = 0;
    uint8_t memory25 = 0;
    uint8_t pageSongs = 1;
    uint8_t sound = 1;
    // The player has been told that a setting could not be written to "qfn.ini".
    uint8_t settingNotKeptTold = 0;
};

extern GameOptions* gameOptions;

// Stores the nine settings as "Realism" in "qfn.ini".
void writeRealismKey(GameOptions* options);
// A setting "qfn.ini" could not take (error: ConfigFile's result, 0 when it took it) holds only
// while the game runs: the player is told so, with why, once a run, the first time.
void tellIfSettingNotKept(int error);
// Ends two-player play from this machine: tells the peer with HangUp, then one player again.
void leaveTwoPlayer(GameOptions* options);
// Ends two-player play without telling the peer.
void resetLink(GameOptions* options);
