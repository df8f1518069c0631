/*
 * Implements the sound kit over one software mixer and the host audio device, with all state held
 * in one process-wide KitState. The card drivers only choose how the device opens. Mixer cards go
 * through mcpSelect, mcpInit and mcpStart at a clamped rate, the UltraSound opens at 44100 Hz and
 * the silent device at 22050 Hz. The channel layer then drives the mixer's channels. The audio
 * callback reads the running flag and the mixer, so changes to them are made under the audio lock.
 */
#include "framework/sound/sound_kit.h"

#include <algorithm>
#include <map>

#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "platform/devices/sound_device.h"
#include "platform/timer_service.h"

namespace {

constexpr uint32_t DefaultMixRate = 22050;
constexpr uint32_t GusMixRate = 44100;
constexpr uint32_t GusMemory = 1024 * 1024;

struct KitState {
    KitMixer mixer;
    bool running = false;            // started: the mixer's output reaches the device
    bool layerReady = false;         // chanInit succeeded
    KitDevice device = KitDevice::Silent;
    const SdiDriver* driver = nullptr;
    uint16_t minRate = 0, maxRate = 0;
    bool mcpOpen = false;
    bool gusOpen = false;
    const KitSample* channelSamples[KitChannels] = {};
    // Keyed by linear address so kitDosFree can find the selector that frees the block.
    std::map<uint32_t, uint16_t> dosBlocks;   // linear address -> selector
    uint16_t nextDescriptor = 0x100;
};

KitState& kit() {
    // Never destroyed: the static sound system closes the kit at exit.
    static KitState* s = new KitState;
    return *s;
}

// Called by the audio device. A null buffer asks only for time to pass, and the mixer's voices
// advance unheard. Otherwise the buffer holds frames * 2 interleaved stereo values, zeroed until
// the device is started.
void mixRoutine(void*, int16_t* stereo, uint32_t frames) {
    KitState& k = kit();
    if (!stereo) {
        if (k.running) k.mixer.advance(frames);
    } else if (k.running) {
        k.mixer.mix(stereo, frames);
    } else {
        std::fill(stereo, stereo + size_t(frames) * 2, int16_t(0));
    }
}

bool openDevice(platform::AudioOutput output, uint32_t rate) {
    KitState& k = kit();
    // Cleared before opening, so the new device plays silence until mcpStart or gusStart.
    k.running = false;
    if (!platform::audioOpen(output, rate, mixRoutine, nullptr)) return false;
    platform::AudioLockGuard lock;
    // The mixer takes the rate the host actually opened, which may differ from the one asked for.
    k.mixer.setDeviceRate(platform::audioRate());
    return true;
}

bool validChannel(int channel) { return channel >= 0 && channel < KitChannels; }

// Fields in order: card id, name, stereo, sample size, minimum and maximum rate.
constexpr SdiDriver sdiDrivers[] = {
    {1, "Sound Blaster", 0, 1, 3000, 21000},
    {2, "Sound Blaster Pro", 1, 1, 3000, 22050},
    {3, "Pro Audio Spectrum", 1, 1, 4000, 44100},
    {4, "Pro Audio Spectrum+", 1, 1, 4000, 44100},
    {5, "Pro Audio Spectrum 16", 1, 2, 4000, 44100},
    {6, "Sound Blaster 16", 1, 2, 4000, 44100},
    {9, "Windows Sound System", 1, 2, 5000, 48000},
};
// The UltraSound mixes in its own hardware.
constexpr SdiDriver ultraSound = {10, "Gravis Ultra Sound", 1, 1, 19293, 44100};

int fillDetected(SoundSetup* setup, const SdiDriver* card, const platform::CardProbe& probe) {
    // Checked before the record is cleared, so a probe with an unknown card id leaves it untouched
    // and returns -1.
    if (!setup || !card) return -1;
    *setup = SoundSetup{};
    setup->cardId = card->cardId;
    setup->version = probe.version;
    setSetupName(*setup, card->name);
    setup->port = probe.port;
    setup->irq = probe.irq;
    setup->dma = probe.dma;
    setup->minRate = card->minRate;
    setup->maxRate = card->maxRate;
    setup->stereo = card->stereo;
    setup->mixer = 0;
    setup->sampleSize = card->sampleSize;
    return 0;
}

} // namespace

const SdiDriver* sdiDriverFor(uint8_t cardId) {
    for (const SdiDriver& d : sdiDrivers)
        if (d.cardId == cardId) return &d;
    return nullptr;
}

// --- card detection ----------------------------------------------------------------------------

int detectUltraSound(SoundSetup* setup) {
    platform::CardProbe probe;
    if (!platform::probeSoundCard(platform::CardFamily::UltraSound, probe)) return -1;
    return fillDetected(setup, &ultraSound, probe);
}

int detectProAudio(SoundSetup* setup) {
    platform::CardProbe probe;
    if (!platform::probeSoundCard(platform::CardFamily::ProAudio, probe)) return -1;
    // sdiDriverFor gives null for an id outside the table, which fillDetected turns into -1.
    return fillDetected(setup, sdiDriverFor(probe.cardId), probe);
}

int detectBlaster(SoundSetup* setup) {
    platform::CardProbe probe;
    if (!platform::probeSoundCard(platform::CardFamily::Blaster, probe)) return -1;
    return fillDetected(setup, sdiDriverFor(probe.cardId), probe);
}

// --- MCP ---------------------------------------------------------------------------------------

void mcpSelect(const SdiDriver* driver, const SoundSetup* setup) {
    KitState& k = kit();
    k.driver = driver;
    k.minRate = setup ? setup->minRate : 0;
    k.maxRate = setup ? setup->maxRate : 0;
}

// mcpSelect must come first; without a driver this fails.
int mcpInit(const McpOptions* options) {
    KitState& k = kit();
    if (!k.driver || !options) return -1;
    // Rate 0 asks for 22050, and the rate is then clamped to the card's range, a 0 bound meaning
    // none: for the Sound Blaster, 22050 becomes 21000.
    uint32_t rate = options->rate ? options->rate : DefaultMixRate;
    if (k.maxRate && rate > k.maxRate) rate = k.maxRate;
    if (k.minRate && rate < k.minRate) rate = k.minRate;
    if (!openDevice(platform::AudioOutput::Host, rate)) return -1;
    k.mcpOpen = true;
    return 0;
}

void mcpStart() {
    KitState& k = kit();
    // Before mcpInit, or after mcpClose, starting does nothing.
    if (!k.mcpOpen) return;
    platform::AudioLockGuard lock;
    k.running = true;
}

void mcpClose() {
    KitState& k = kit();
    if (!k.mcpOpen) return;
    k.mcpOpen = false;
    k.running = false;
    k.layerReady = false;
    platform::audioClose();
}

// --- GUS ---------------------------------------------------------------------------------------

uint32_t gusInit(const SoundSetup*) { return GusMemory; }

void gusHeap(uint32_t) {}

void gusStart(int) {
    KitState& k = kit();
    if (!k.gusOpen) return;
    platform::AudioLockGuard lock;
    k.running = true;
}

void gusClose() {
    KitState& k = kit();
    // The routine is removed even when the GUS was never opened.
    platform::timerRemoveRoutine(gusService);
    if (!k.gusOpen) return;
    k.gusOpen = false;
    k.running = false;
    k.layerReady = false;
    platform::audioClose();
}

// The card mixes in its own hardware; nothing to service on ours.
void gusService() {}

// --- channel layer ----------------------------------------------------------------------------

void chanReset() {
    KitState& k = kit();
    platform::AudioLockGuard lock;
    k.mixer.stopAll();
    k.mixer.setOpenChannels(0);
    std::fill(std::begin(k.channelSamples), std::end(k.channelSamples), nullptr);
}

// For a mixer card the order is mcpSelect, mcpInit, chanInit with Mixer, then mcpStart. The GUS
// device is opened here and waits for gusStart; only the silent device runs at once.
int chanInit(KitDevice device, int, int) {
    KitState& k = kit();
    k.device = device;
    switch (device) {
    case KitDevice::Silent:
        if (!openDevice(platform::AudioOutput::Silent, DefaultMixRate)) return -1;
        k.running = true;
        break;
    case KitDevice::Mixer:
        if (!k.mcpOpen) return -1;
        break;
    case KitDevice::Gus:
        if (!openDevice(platform::AudioOutput::Host, GusMixRate)) return -1;
        k.gusOpen = true;
        break;
    }
    k.layerReady = true;
    return 0;
}

void chanClose() {
    KitState& k = kit();
    if (!k.layerReady) return;
    {
        platform::AudioLockGuard lock;
        k.mixer.stopAll();
    }
    k.layerReady = false;
    // Only the silent device's output belongs to the channel layer; mcpClose and gusClose close
    // the others.
    if (k.device == KitDevice::Silent) {
        k.running = false;
        platform::audioClose();
    }
}

int chanOpen(int, int count, int) {
    // Outside 1 to KitChannels the mixer's open channels stay as they were.
    if (count < 1 || count > KitChannels) return -1;
    platform::AudioLockGuard lock;
    kit().mixer.setOpenChannels(count);
    return 0;
}

void chanSetSample(int channel, const KitSample* sample) {
    if (!validChannel(channel)) return;
    kit().channelSamples[channel] = sample;
}

// Our device mixes from main memory: nothing to upload.
int chanPrepare(int, const uint8_t*, const uint8_t*, uint32_t) { return 0; }

void chanPlay(int channel, uint32_t rate, uint8_t volume) {
    if (!validChannel(channel)) return;
    KitState& k = kit();
    const KitSample* s = k.channelSamples[channel];
    // A channel plays only once chanInit has succeeded and chanSetSample has given it a sample.
    if (!k.layerReady || !s) return;
    platform::AudioLockGuard lock;
    k.mixer.start(channel, s->data, s->length, 0, 0, rate, volume);
}

void chanPan(int channel, int pan) {
    platform::AudioLockGuard lock;
    kit().mixer.setPan(channel, pan);
}

void chanStop(int channel) {
    platform::AudioLockGuard lock;
    kit().mixer.stop(channel);
}

// Clears every channel that points at the record, whatever the flags, so a later chanPlay on those
// channels does nothing.
void chanRelease(int, const KitSample* sample) {
    KitState& k = kit();
    for (const KitSample*& s : k.channelSamples)
        if (s == sample) s = nullptr;
}

int chanStatus(int channel) {
    platform::AudioLockGuard lock;
    return kit().mixer.playing(channel) ? 1 : 0;
}

// --- memory ------------------------------------------------------------------------------------

uint16_t kitDosAlloc(uint32_t bytes) {
    // Rounded up to 16-byte paragraphs: 100 bytes take 7. Zero bytes, more than 0xFFFF paragraphs,
    // or a size so large that adding 15 wraps below 16 each give 0.
    uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs == 0 || paragraphs > 0xFFFF) return 0;
    uint16_t segment = 0, selector = 0;
    if (!platform::allocateDosMemory(uint16_t(paragraphs), segment, selector)) return 0;
    // The segment times 16 is the linear address kitDosFree expects back.
    kit().dosBlocks[uint32_t(segment) * 16] = selector;
    return segment;
}

void kitDosFree(uint32_t linear) {
    KitState& k = kit();
    auto it = k.dosBlocks.find(linear);
    // An address never handed out, or already freed, is ignored.
    if (it == k.dosBlocks.end()) return;
    platform::freeDosMemory(it->second);
    k.dosBlocks.erase(it);
}

uint16_t kitMakeDescriptor(uint32_t, uint32_t) {
    KitState& k = kit();
    // Counts up from 0x100 and skips 0 when the counter wraps past 0xFFFF; the arguments are not
    // used.
    if (k.nextDescriptor == 0) k.nextDescriptor = 0x100;
    return k.nextDescriptor++;
}

void kitFreeDescriptor(uint16_t) {}

// --- for tests ----------------------------------------------------------------------------------

KitMixer& kitMixer() { return kit().mixer; }

// True only when the kit has started and the platform still reports the device open.
bool kitDeviceRunning() { return kit().running && platform::audioIsOpen(); }

void kitResetForTest() {
    // Closes the player first, then the channel layer and both drivers, and then the device itself
    // whatever those did.
    ampClose();
    chanClose();
    gusClose();
    mcpClose();
    platform::audioClose();
    KitState& k = kit();
    // Every conventional-memory block still held is freed through its selector.
    for (auto& [linear, selector] : k.dosBlocks) platform::freeDosMemory(selector);
    k.dosBlocks.clear();
    k.driver = nullptr;
    k.running = false;
    k.layerReady = false;
    k.mixer = KitMixer();
    std::fill(std::begin(k.channelSamples), std::end(k.channelSamples), nullptr);
}

bool kitLayerReady() { return kit().layerReady; }
