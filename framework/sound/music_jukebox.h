// Background music for the whole run of the game: an idle task that starts a random song
// whenever none plays and Music is on, or repeats a named song until it is released.
#pragma once
#include <cstdint>

#include "framework/core/idle_task.h"
#include "framework/sound/sound_kit.h"

// The songs, ending with a null entry. A song's file is "dbdata\<name>.amf".
extern const char* const jukeboxSongs[];

class MusicJukebox : public IdleTask {
public:
    MusicJukebox();
    // Stops and frees the current module.
    ~MusicJukebox() override;

    // One step; never finishes.
    bool run() override;
    // While paused, while its song plays, and with nothing to play.
    bool waiting() const override;
    // The first pause stops and frees the current module.
    void pause();
    void resume();
    // Plays the song (a name of the table or any other module in "dbdata") until
    // endNamedSong; true when it loaded.
    bool playSong(const char* name);
    // The current song plays to its end and random songs follow.
    void endNamedSong();

    uint8_t pauseCount() const { return pauseCount_; }
    bool namedSongPlaying() const { return namedSong_ != 0; }
    AmfModule* module() const { return module_; }
    uint32_t songCount() const { return songCount_; }

private:
    void dropModule();

    uint8_t pauseCount_ = 0;
    uint8_t finished_ = 0;
    uint8_t namedSong_ = 0;
    AmfModule* module_ = nullptr;
    uint32_t songCount_ = 0;
};
