// Our sound kit: the operations the game calls, over the software mixer and the host's audio
// device (platform/sound_device.h). Every card plays through the one host device: the mixer
// cards and the UltraSound alike; the silent device, and any output nobody hears, moves its
// voices on the machine clock without mixing them, so channels and modules still end on time.
//
// Module player "AMP", module loader "AMF", mixer "MCP" with one "SDI" driver per mixer card,
// the UltraSound driver "GUS", the channel layer "chan", and the memory services.
#pragma once
#include <cstdint>

#include "framework/sound/kit_timer.h"
#include "framework/sound/sound_kit_mixer.h"

struct SoundSetup;

// The sample record of the channel layer: unsigned 8-bit mono.
struct KitSample {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint8_t reserved[11] = {};
    uint16_t rate = 0;
};

// --- module loader --------------------------------------------------------------------------

struct AmfInstrument {
    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint16_t baseRate = 0;   // the rate at which the sample sounds middle C (note 60)
    uint8_t volume = 0;
    uint8_t decay = 0;       // envelope lost each tick while held, in 256ths
    uint8_t release = 0;     // ticks of fade after a note off
    uint32_t dataOffset = 0; // into the module's bytes
};

struct AmfChannelStream {
    uint32_t offset = 0;     // into the module's bytes
    uint32_t length = 0;
};

// A loaded module. The file's bytes are kept whole: the header's byte at offset 41 is the
// channel count.
struct AmfModule {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint8_t instrumentCount = 0;
    uint8_t channelCount = 0;
    uint32_t lengthTicks = 0;
    AmfInstrument* instruments = nullptr;
    AmfChannelStream* channels = nullptr;
};

constexpr uint32_t AmfHeaderSize = 48;
constexpr int AmfChannelCountOffset = 41;
constexpr int AmfMaxChannels = KitChannels;
constexpr uint32_t AmfMaxFileSize = 4u << 20;

// Module events, one opcode byte and its operands.
enum AmfEvent : uint8_t {
    // 0x00..0x7F: a note on with the channel's instrument and volume (60 is middle C)
    AmfInstrumentEvent = 0x80,  // u8 instrument index
    AmfVolumeEvent = 0x81,      // u8 volume
    AmfPanEvent = 0x82,         // s8 pan, -64..64
    AmfNoteOffEvent = 0x83,
    AmfWaitEvent = 0x84,        // u8 ticks
    AmfLongWaitEvent = 0x85,    // u16 ticks
    AmfEndEvent = 0x86,
};
// The player's tick: PIT divisor 11931, 100 ticks a second.
constexpr uint32_t AmpTickDivisor = 11931;

// Reads a module through platform::openFile; null when the file cannot be read or is not a
// well-formed module (every stream is checked before anything plays it).
AmfModule* amfLoad(const char* path, int flags);
// From memory; same checks. The bytes are copied.
AmfModule* amfLoadFromMemory(const uint8_t* bytes, uint32_t size);
// Stops the module first when it is playing.
void amfFree(AmfModule* module);

// --- module player ---------------------------------------------------------------------------

// 0 on success; fails while the channel layer has no device.
int ampInit(int flags);
void ampClose();
// ampPlay flag: start again from the beginning at the end, until stopped.
constexpr int AmpLoop = 1;
// Plays the module on kit channels 0 to its channel count - 1.
void ampPlay(AmfModule* module, int flags);
void ampStop();
// Bit 0 set while a module plays.
int ampStatus();
// The player's timer routine, for timerAddRoutine at AmpTickDivisor.
void ampTick();

// --- mixer and card drivers -------------------------------------------------------------------

struct SdiDriver {
    uint8_t cardId;
    const char* name;
    // What the card can do, as its detection reports it.
    uint8_t stereo;
    uint8_t sampleSize;
    uint16_t minRate;
    uint16_t maxRate;
};
// The driver of a mixer card; null for 0, 7, 8, 10 and any id above 10.
const SdiDriver* sdiDriverFor(uint8_t cardId);

// The mixer options record (18 bytes in the original layout).
struct McpOptions {
    uint16_t rate = 0;
    uint16_t options = 0;       // bit 0: high quality
    uint16_t bufferSelector = 0;
    uint32_t bufferLinear = 0;
    uint32_t bufferLinear2 = 0;
    uint16_t bufferSize = 0;
    uint16_t halfBufferSize = 0;
};

void mcpSelect(const SdiDriver* driver, const SoundSetup* setup);
// Opens the host audio device for the selected card: 0 on success, nonzero without a driver
// or when the host has no audio device.
int mcpInit(const McpOptions* options);
void mcpStart();
void mcpClose();

// --- Gravis UltraSound --------------------------------------------------------------------------

// The size of the card's sample memory.
uint32_t gusInit(const SoundSetup* setup);
void gusHeap(uint32_t size);
void gusStart(int cardId);
void gusClose();
// The driver's service routine, for timerAddRoutine at divisor 11813.
void gusService();

// --- card detection -----------------------------------------------------------------------------

// Each fills the whole record (card id, name, port, IRQ, DMA, rates, stereo, mixer, sample
// size, version, extra values) and returns 0 when it finds its card; nonzero, the record
// untouched, otherwise. The machine says which cards it has (platform::probeSoundCard).
int detectUltraSound(SoundSetup* setup);
int detectProAudio(SoundSetup* setup);
int detectBlaster(SoundSetup* setup);

// --- channel layer ---------------------------------------------------------------------------

enum class KitDevice { Gus, Mixer, Silent };

void chanReset();
// 0 on success.
int chanInit(KitDevice device, int first, int last);
void chanClose();
// Opens `count` channels (1..32) for mixing.
int chanOpen(int flags, int count, int reserved);
void chanSetSample(int channel, const KitSample* sample);
int chanPrepare(int flags, const uint8_t* data, const uint8_t* data2, uint32_t length);
void chanPlay(int channel, uint32_t rate, uint8_t volume);
void chanPan(int channel, int pan);
void chanStop(int channel);
void chanRelease(int flags, const KitSample* sample);
// Bit 0 set while the channel plays.
int chanStatus(int channel);

// --- memory ----------------------------------------------------------------------------------

// A conventional-memory segment (linear address / 16), 0 when refused.
uint16_t kitDosAlloc(uint32_t bytes);
void kitDosFree(uint32_t linear);
uint16_t kitMakeDescriptor(uint32_t linear, uint32_t size);
void kitFreeDescriptor(uint16_t selector);

// --- for tests and tools -------------------------------------------------------------------

// The mixer behind the channel layer.
KitMixer& kitMixer();
// Whether a device is attached and started (audio flowing).
bool kitDeviceRunning();
// Whether chanInit has given the channel layer a device.
bool kitLayerReady();
// Closes everything the kit holds; the state of a fresh program.
void kitResetForTest();
