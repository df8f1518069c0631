// "sndsetup.dat", as the set-up program writes it for every program of the game to read.
#pragma once
#include <string>

class SoundSystem;

// The file's text, lines ended by CR LF.
std::string soundSetupText(const SoundSystem& sound);

// Writes "sndsetup.dat" in the current directory from the sound system's set-up, RATE and
// QUALITY, through a temporary file renamed over the old one. False, the old file as it was,
// when it cannot be written whole.
bool writeSoundSetup(const SoundSystem& sound);
