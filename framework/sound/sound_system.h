// The sound start-up: the card description in "sndsetup.dat", the kit started for that card
// (or silently), and the music operations the jukebox uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/sound/sound_kit.h"

// The card description handed to the kit (54 bytes in the kit's own layout).
struct SoundSetup {
    uint8_t cardId = 255;       // 255: no set-up read yet
    uint16_t version = 0;       // major * 256 + minor
    char name[32] = {};         // NUL-padded; a 32-character name has no terminator
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
    uint16_t minRate = 0;
    uint16_t maxRate = 0;
    uint8_t stereo = 0;
    uint8_t mixer = 0;
    uint8_t sampleSize = 0;
    uint8_t extra[8] = {};
};

// Puts the name into the record, NUL-padded, at most `limit` characters (32 at most).
void setSetupName(SoundSetup& setup, const char* name, size_t limit = sizeof(SoundSetup::name));
// The record's name as text (a 32-character name has no terminator in the record).
std::string setupName(const SoundSetup& setup);

// Card ids of "sndsetup.dat".
enum : uint8_t {
    NoCard = 0,
    SoundBlaster = 1,
    SoundBlasterPro = 2,
    SoundBlaster16 = 6,
    WindowsSoundSystem = 9,
    UltraSound = 10,
    NoSetupRead = 255,
};

constexpr uint32_t GusServiceDivisor = 11813;
constexpr int SetupLinePiece = 78;

// The index (0..13) of the key the line begins with, case-sensitively, in the order ID,
// VERSION, NAME, I/O, DMA, IRQ, MINRATE, MAXRATE, STEREO, MIXER, SAMPLESIZE, EXTRA, RATE,
// QUALITY; 255 when none.
uint8_t findSetupKey(const char* line);

// What the start-up shows when the card or the player cannot start; the message box unless
// a test puts its own in.
using SoundFailureBox = int (*)(const char* message, const char* buttons);
void setSoundFailureBox(SoundFailureBox box);

class SoundSystem {
public:
    SoundSystem() = default;
    ~SoundSystem() { stop(); }
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Reads "sndsetup.dat" from the current directory; true when the header matched and the
    // whole file was read.
    bool readSetup();
    // Once; later calls return at once. A card that fails shows its box and stays off. Reads
    // "sndsetup.dat" first unless told to start with the set-up in hand (the set-up program,
    // when it could not write the file).
    void start(bool readFile = true);
    void stop();

    AmfModule* loadMusic(const char* name);
    void playMusic(AmfModule* module, int flags);
    void stopMusic(AmfModule* module);
    void freeMusic(AmfModule* module);

    // The DMA buffer sizing of the mixer cards, from RATE, the options word and the setup.
    void sizeDmaBuffer(uint32_t& total, uint16_t& size) const;

    uint8_t started = 0;
    SoundSetup setup;
    // Gives the DMA buffer and its selector back when held.
    void freeDmaBuffer();

    McpOptions mixerOptions;
    uint16_t rate = 0;   // the "RATE" value
};

extern SoundSystem soundSystem;
