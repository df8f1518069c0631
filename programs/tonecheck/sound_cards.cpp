#include "programs/tonecheck/sound_cards.h"

#include "framework/sound/sound_system.h"

const SoundCardEntry soundCards[SoundCardCount] = {
    {"None", NoCard, 0, 1, 0, 0},
    {"Gravis Ultra Sound", UltraSound, 1, 1, 19293, 44100},
    {"Sound Blaster", SoundBlaster, 0, 1, 3000, 21000},
    {"Sound Blaster Pro", SoundBlasterPro, 1, 1, 3000, 22050},
    {"Sound Blaster 16", SoundBlaster16, 1, 2, 4000, 44100},
    {"Pro Audio Spectrum", 3, 1, 1, 4000, 44100},
    {"Pro Audio Spectrum+", 4, 1, 1, 4000, 44100},
    {"Pro Audio Spectrum 16", 5, 1, 2, 4000, 44100},
    {"Windows Sound System", WindowsSoundSystem, 1, 2, 5000, 48000},
};

void takeCardEntry(SoundSetup& setup, const SoundCardEntry& card) {
    setup.cardId = card.cardId;
    setSetupName(setup, card.name);
    setup.stereo = card.stereo;
    setup.sampleSize = card.sampleSize;
    setup.minRate = card.minRate;
    setup.maxRate = card.maxRate;
    setup.mixer = 0;
}
