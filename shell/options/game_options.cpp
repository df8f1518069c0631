/*
 * GameOptions holds the session's settings: the link, the random generators, the sound and music
 * flags, memory flags and realism levels. The constructor starts with a NullLink and seed 0.
 * startUp reseeds from the clock, creates the sprite library and a jukebox registered as an idle
 * task, then reads sound, music and realism from qfn.ini. writeRealismKey writes realism back, and
 * a failed write is reported once through tellIfSettingNotKept. leaveTwoPlayer and resetLink
 * return a two-player session to a NullLink.
 */
#include "shell/options/game_options.h"

#include <cstdio>
#include <cstring>

#include "data/texts/names.h"
#include "framework/dialogs/message_box.h"
#include "framework/display/screen.h"
#include "framework/files/config_file.h"
#include "framework/files/language.h"
#include "framework/core/idle_task.h"
#include "framework/sound/music_jukebox.h"
#include "framework/sound/sound_options.h"
#include "framework/media/sprite_library.h"
#include "platform/date_time.h"
#include "platform/machine.h"
#include "shell/link/null_link.h"

GameOptions* gameOptions = nullptr;

namespace {

const char* const ConfigName = "qfn.ini";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool RealismSetting::set(uint32_t level) {
    if (level > RealismLevelMax) return false;
    value_ = uint8_t(level);
    return true;
}

// Seed 0 gives a fixed sequence until startUp reseeds; soundOptions points at this object's own
// flags and second generator.
GameOptions::GameOptions() : link(new NullLink) {
    seedGenerators(0);
    soundOptions = SoundOptions{&music, &sound, &random2};
}

GameOptions::~GameOptions() {
    if (jukebox) {
        idleTaskList.remove(jukebox);
        delete jukebox;
    }
    // soundOptions is cleared only while it still points into this object, so nothing keeps the
    // address of deleted flags.
    if (soundOptions.music == &music) soundOptions = SoundOptions{};
    delete link;
    delete gameSprites;
}

void GameOptions::startUp(uint8_t startMode) {
    ownSide = 1;
    players = 1;
    mode = startMode;
    flags &= uint8_t(~OptionQuit);
    gameSprites = new SpriteLibrary("art\\game");
    seedGenerators(uint32_t(platform::secondsSince1970()));
    music = 1;
    pageSongs = 1;
    sound = 1;
    setMemoryFlags(platform::largestFreeBlock());
    // The jukebox is made and registered once, however often startUp runs.
    if (!jukebox) {
        jukebox = new MusicJukebox;
        idleTaskList.add(jukebox);
    }
    readConfig();
}

void GameOptions::seedGenerators(uint32_t seed) {
    seedLibraryRandom(seed);
    random1.seed(seed);
    random2.seed(seed);
}

void GameOptions::setMemoryFlags(uint32_t largestFreeBlock) {
    memory15 = largestFreeBlock >= MemoryFlag15Bytes;
    memory25 = largestFreeBlock >= MemoryFlag25Bytes;
}

void GameOptions::readConfig() {
    {
        ConfigFile config(ConfigName);
        sound = config.getBool("Sound", sound);
        music = config.getBool("Music", music);
    }
    ConfigFile config(ConfigName);
    std::unique_ptr<char[]> value = config.getValue("Realism");
    if (!value) return;
    // Commas separate; runs of them count as one and none make an empty entry.
    char* p = value.get();
    // "12,,x,300" sets setting 0 to 12, leaves setting 1 alone because of x, and passes 300 to
    // setting 2, where set refuses anything above RealismLevelMax.
    for (int k = 0; k < RealismSettingCount; ++k) {
        while (*p == ',') ++p;
        if (!*p) break;
        char* token = p;
        while (*p && *p != ',') ++p;
        if (!isDigit(*token)) continue;
        // Leading digits only; a long run saturates so that it stays out of range.
        uint32_t level = 0;
        // "4000000000" stops at 400: level 40 still allows one more digit, then 400 exceeds 255.
        for (char* d = token; d < p && isDigit(*d) && level <= 255; ++d) level = level * 10 + uint32_t(*d - '0');
        realism[k].set(level);
    }
}

void writeRealismKey(GameOptions* options) {
    // Each value is a uint8_t of at most three digits, plus a comma and the terminator: values 3,
    // 0 and 12 give "3,0,12".
    char text[RealismSettingCount * 4 + 1];
    int used = 0;
    for (int k = 0; k < RealismSettingCount; ++k)
        used += std::snprintf(text + used, sizeof text - size_t(used), k ? ",%d" : "%d",
                              int(options->realism[k].value()));
    tellIfSettingNotKept(ConfigFile(ConfigName).setValue("Realism", text));
}

void tellIfSettingNotKept(int error) {
    // An error of 0 means success. The message appears once per options object, and only when
    // there is a screen to show it on.
    if (!error || !gameOptions || gameOptions->settingNotKeptTold || !::currentScreen) return;
    gameOptions->settingNotKeptTold = 1;
    char text[400];
    std::snprintf(text, sizeof text,
                  checkedFormat(texts::SettingNotKept, "%s", "The settings could not be written to qfn.ini:\r%s"),
                  std::strerror(error));
    runMessageBox(nullptr, text, getString(texts::Ok));
}

void leaveTwoPlayer(GameOptions* options) {
    if (!options->link) return;
    // The hang-up is sent and flushed whatever the player count; only a session with more than one
    // player gets a fresh NullLink.
    options->link->sendMessage(HangUp, nullptr, 0);
    options->link->flush();
    if (options->players > 1) {
        delete options->link;
        options->link = new NullLink;
        options->players = 1;
    }
}

void resetLink(GameOptions* options) {
    // Unlike leaveTwoPlayer, this sends no hang-up, so the peer is not told.
    if (options->players <= 1) return;
    delete options->link;
    options->link = new NullLink;
    options->players = 1;
}
