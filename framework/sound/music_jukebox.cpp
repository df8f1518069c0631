/*
 * Plays background music as an idle task. Each run leaves a playing module alone, or else starts
 * one: a random song from the table when no named song is set, or the named song again. Pausing is
 * counted, and only the first pause stops the module.
 */
#include "framework/sound/music_jukebox.h"

#include <cstdio>

#include "framework/core/random.h"
#include "framework/sound/sound_options.h"
#include "framework/sound/sound_system.h"

const char* const jukeboxSongs[] = {
    "batlcry", "batlhymn", "batlmthr", "bonblufl", "cleartrk", "cumbrlnd", "dixie", "homeward",
    "ballad",  "maryland", "richmond", "rollalab", "tenting",  "tramp",    "ylorose",  nullptr,
};

namespace {

AmfModule* loadSong(const char* name) {
    char path[160];
    snprintf(path, sizeof path, "%s\\%s.amf", "dbdata", name);
    return soundSystem.loadMusic(path);
}

} // namespace

// Counts the table up to its null entry: 15 songs.
MusicJukebox::MusicJukebox() {
    while (jukeboxSongs[songCount_]) ++songCount_;
}

MusicJukebox::~MusicJukebox() { dropModule(); }

void MusicJukebox::dropModule() {
    if (!module_) return;
    soundSystem.stopMusic(module_);
    soundSystem.freeMusic(module_);
    module_ = nullptr;
}

bool MusicJukebox::run() {
    if (pauseCount_ > 0) return finished_ != 0;
    if ((ampStatus() & 1) && module_) return finished_ != 0;
    // With no named song, a module that stopped playing is freed so a new random song is chosen.
    if (!namedSong_ && module_) dropModule();   // it has ended
    if (!module_ && !namedSong_ && musicSwitchOn()) {
        uint32_t index = 0;
        // Without a song generator, index 0 is played.
        if (songCount_ && soundOptions.songs) index = soundOptions.songs->next() % songCount_;
        if (songCount_) module_ = loadSong(jukeboxSongs[index]);
    }
    if (module_) {
        // A named song's module is kept, so it starts again here each time it ends.
        soundSystem.playMusic(module_, 0);
        if (!(ampStatus() & 1)) {
            // A card that cannot play must not be retried every pass.
            dropModule();
            if (soundOptions.music) *soundOptions.music = 0;
        }
    }
    return finished_ != 0;
}

bool MusicJukebox::waiting() const {
    if (finished_) return false;
    if (pauseCount_ > 0) return true;
    if (module_) return ampStatus() & 1;
    return namedSong_ || !musicSwitchOn();
}

void MusicJukebox::pause() {
    if (pauseCount_++ == 0) dropModule();
}

void MusicJukebox::resume() {
    if (pauseCount_ > 0) --pauseCount_;
}

bool MusicJukebox::playSong(const char* name) {
    dropModule();
    // Set even when the load fails, which keeps random songs from starting until endNamedSong.
    namedSong_ = 1;
    module_ = loadSong(name);
    if (!module_) return false;
    soundSystem.playMusic(module_, 0);
    return true;
}

void MusicJukebox::endNamedSong() { namedSong_ = 0; }
