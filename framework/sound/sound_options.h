// What the music and the sound effects read of the game's options record. The framework
// cannot see the shell's options; the shell points these at its own fields while the record
// exists and clears them when it goes.
#pragma once
#include <cstdint>

class Random;

struct SoundOptions {
    uint8_t* music = nullptr;   // the Music switch; the jukebox clears it when a song cannot play
    uint8_t* sound = nullptr;   // the Sound switch (effects)
    Random* songs = nullptr;    // the generator the jukebox draws its songs from
};

// All null while no options record exists: both switches then read as off.
extern SoundOptions soundOptions;

inline bool musicSwitchOn() { return soundOptions.music && *soundOptions.music; }
inline bool soundSwitchOn() { return soundOptions.sound && *soundOptions.sound; }
