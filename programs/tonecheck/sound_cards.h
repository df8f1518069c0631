// The cards the set-up offers, in the order of its menu.
#pragma once
#include <cstdint>

struct SoundSetup;

struct SoundCardEntry {
    const char* name;
    uint8_t cardId;
    uint8_t stereo;
    uint8_t sampleSize;
    uint16_t minRate;
    uint16_t maxRate;
};

constexpr int SoundCardCount = 9;
extern const SoundCardEntry soundCards[SoundCardCount];

// The card of the entry into the set-up: id, name, stereo, sample size and rates; mixer 0.
// Port, IRQ, DMA, version and the extra values stay.
void takeCardEntry(SoundSetup& setup, const SoundCardEntry& card);
