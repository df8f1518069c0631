/*
 * Runs the sound kit's mix routine either on SDL's audio thread or, clock-driven, from pumpTo,
 * which asks it for exactly the frames that virtual time has covered since the device opened.
 * audioOpen picks the mode and resets the clock. audioLock, audioClose, keepCapturedAudio,
 * takeCapturedAudio and detail::audioPump each pump up to nowMicros() first, so a change takes
 * effect at the moment it is made. The second half reads sound-card descriptions from environment
 * variables for the kit's detection.
 */
#include "platform/devices/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"

namespace platform {
namespace {

struct AudioState {
    bool open = false;
    AudioOutput output = AudioOutput::Silent;
    bool clockDriven = true;
    uint32_t rate = 22050;
    AudioMixRoutine routine = nullptr;
    void* user = nullptr;
    SDL_AudioDeviceID device = 0;
    bool sdlAudioInit = false;
    // Clock-driven output.
    uint64_t baseMicros = 0;
    // Frames requested from the routine since baseMicros.
    uint64_t framesDone = 0;
    // Guards against re-entry when the routine or the back-end reaches a lock or yield while
    // pumping.
    bool pumping = false;
    std::vector<int16_t> block;
    bool keepCaptured = true;
    std::vector<int16_t> captured;
};

AudioState& audio() {
    // Never destroyed: static objects close the device from their destructors at exit.
    static AudioState* s = new AudioState;
    return *s;
}

void sdlCallback(void* userdata, Uint8* stream, int len) {
    AudioState& a = *static_cast<AudioState*>(userdata);
    // len is in bytes, and one stereo frame is two int16_t, i.e. 4 bytes.
    a.routine(a.user, reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

void pumpTo(uint64_t now) {
    AudioState& a = audio();
    if (!a.open || !a.clockDriven || a.pumping) return;
    if (now < a.baseMicros) {   // the machine was reset under us
        a.baseMicros = now;
        a.framesDone = 0;
        return;
    }
    // Example: at 22050 Hz, 100000 µs after opening the target is 2205 frames.
    uint64_t target = (now - a.baseMicros) * a.rate / 1000000;
    if (target <= a.framesDone) return;
    a.pumping = true;
    const detail::Backend& backend = detail::backendInUse();
    const bool keep = a.output == AudioOutput::Host && a.keepCaptured;
    // When nobody hears the output, the routine gets a null pointer and only advances; the zeroed
    // block still goes to audioOut, flagged as not heard.
    const bool heard = keep || (a.output == AudioOutput::Host && backend.outputRecorded && backend.outputRecorded());
    // The cap counts samples, not frames: 60 s at 22050 Hz is 60 * 22050 * 2 = 2646000.
    const size_t cap = size_t(MaxCapturedSeconds) * a.rate * 2;
    while (a.framesDone < target) {
        // Blocks of at most 2048 frames: a 2205-frame target is mixed as 2048 and then 157.
        uint32_t n = uint32_t(std::min<uint64_t>(target - a.framesDone, 2048));
        a.block.assign(size_t(n) * 2, 0);
        a.routine(a.user, heard ? a.block.data() : nullptr, n);
        a.framesDone += n;
        if (backend.audioOut) backend.audioOut(a.block.data(), n, a.rate, heard);
        if (keep) {
            a.captured.insert(a.captured.end(), a.block.begin(), a.block.end());
            // Trimming waits until the buffer exceeds twice the cap and then keeps the last cap
            // samples, so erasing happens rarely.
            if (a.captured.size() > 2 * cap)
                a.captured.erase(a.captured.begin(), a.captured.end() - std::ptrdiff_t(cap));
        }
    }
    a.pumping = false;
}

} // namespace

bool audioOpen(AudioOutput output, uint32_t rate, AudioMixRoutine routine, void* user) {
    // Closing first flushes a clock-driven device up to now.
    audioClose();
    AudioState& a = audio();
    // Example: 96000 Hz becomes 48000 and 2000 Hz becomes 4000.
    a.rate = std::clamp<uint32_t>(rate, 4000, 48000);
    a.output = output;
    a.routine = routine;
    a.user = user;
    a.captured.clear();
    // SDL is used only for Host output on a back-end with hostAudio; every other case is
    // clock-driven.
    a.clockDriven = !(output == AudioOutput::Host && detail::backendInUse().hostAudio);
    if (!a.clockDriven) {
        if (!a.sdlAudioInit) {
            // The subsystem is initialised once and kept across later opens.
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            a.sdlAudioInit = true;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = int(a.rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = sdlCallback;
        want.userdata = &a;
        a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        // On failure open stays false, so lock, unlock and close do nothing.
        if (a.device == 0) return false;
        a.open = true;
        // Unpausing starts the callbacks.
        SDL_PauseAudioDevice(a.device, 0);
        return true;
    }
    // Audio time starts at zero from the moment of opening.
    a.baseMicros = nowMicros();
    a.framesDone = 0;
    a.open = true;
    return true;
}

void audioClose() {
    AudioState& a = audio();
    if (!a.open) return;
    if (a.device != 0) {
        SDL_CloseAudioDevice(a.device);
        a.device = 0;
    } else {
        // A clock-driven device mixes up to now before it stops.
        pumpTo(nowMicros());
    }
    a.open = false;
}

bool audioIsOpen() { return audio().open; }
uint32_t audioRate() { return audio().rate; }
AudioOutput audioOutput() { return audio().output; }

void audioLock() {
    AudioState& a = audio();
    if (!a.open) return;
    if (a.device != 0) SDL_LockAudioDevice(a.device);
    else pumpTo(nowMicros());
}

void audioUnlock() {
    AudioState& a = audio();
    // A clock-driven lock has already pumped, so there is nothing to undo here.
    if (a.open && a.device != 0) SDL_UnlockAudioDevice(a.device);
}

void keepCapturedAudio(bool keep) {
    AudioState& a = audio();
    // Up to now as it was: what comes after is kept or not.
    if (a.open) pumpTo(nowMicros());
    a.keepCaptured = keep;
    if (!keep) a.captured.clear();
}

std::vector<int16_t> takeCapturedAudio() {
    AudioState& a = audio();
    if (a.open) pumpTo(nowMicros());
    std::vector<int16_t> out;
    // The swap leaves the buffer empty for the next capture.
    out.swap(a.captured);
    return out;
}

namespace {

// A number of the probe's words: all digits of the base, at most `limit`.
bool probeNumber(const std::string& text, int base, unsigned long limit, unsigned long& value) {
    // Only plain digits are accepted, with no sign or "0x" prefix, and at most 8 of them, so
    // strtoul's result stays in range before the limit check.
    if (text.empty() || text.size() > 8) return false;
    for (char c : text)
        if (!(base == 16 ? isxdigit(uint8_t(c)) : isdigit(uint8_t(c)))) return false;
    value = strtoul(text.c_str(), nullptr, base);
    return value <= limit;
}

} // namespace

// Keys are case-insensitive, values are checked by probeNumber, and a repeated key keeps its last
// value. Any other word, a word without '=' or a missing port, irq or dma gives false with found
// untouched. Example: "port=220 irq=5 dma=1 card=6" gives port 0x220, IRQ 5, DMA 1, card 6,
// version 0x0405.
bool parseCardProbe(CardFamily family, const char* text, CardProbe& found) {
    if (family == CardFamily::ProAudio || !text) return false;
    CardProbe probe;
    // The UltraSound's 10 falls to the default version, 0x0100.
    probe.cardId = family == CardFamily::UltraSound ? 10 : 1;
    bool havePort = false, haveIrq = false, haveDma = false;
    const char* p = text;
    while (true) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != ' ' && *end != '\t') ++end;
        std::string word(p, end);
        p = end;
        size_t eq = word.find('=');
        if (eq == std::string::npos) return false;
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        for (char& c : key) c = char(tolower(uint8_t(c)));
        unsigned long v = 0;
        if (key == "port" && probeNumber(value, 16, 0xFFFF, v)) {
            probe.port = uint16_t(v);
            havePort = true;
        } else if (key == "irq" && probeNumber(value, 10, 15, v)) {
            probe.irq = uint8_t(v);
            haveIrq = true;
        } else if (key == "dma" && probeNumber(value, 10, 7, v)) {
            probe.dma = uint8_t(v);
            haveDma = true;
        } else if (key == "card" && family == CardFamily::Blaster && probeNumber(value, 10, 255, v) &&
                   (v == 1 || v == 2 || v == 6)) {
            probe.cardId = uint8_t(v);
        } else {
            return false;
        }
    }
    if (!havePort || !haveIrq || !haveDma) return false;
    // What each card's own version query answers.
    switch (probe.cardId) {
    case 1: probe.version = 0x0201; break;
    case 2: probe.version = 0x0302; break;
    case 6: probe.version = 0x0405; break;
    default: probe.version = 0x0100; break;
    }
    found = probe;
    return true;
}

bool probeSoundCard(CardFamily family, CardProbe& found) {
    switch (family) {
    // A missing variable yields null, which parseCardProbe rejects.
    case CardFamily::UltraSound: return parseCardProbe(family, getenv("MRK_ULTRASND"), found);
    case CardFamily::Blaster: return parseCardProbe(family, getenv("MRK_BLASTER"), found);
    case CardFamily::ProAudio: break;
    }
    return false;
}

namespace detail {
void audioPump(uint64_t nowMicros) { pumpTo(nowMicros); }
} // namespace detail

} // namespace platform
