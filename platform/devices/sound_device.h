// The host's audio device under the sound kit.
//
// The kit hands over one mixing routine; the device calls it for blocks of 16-bit stereo
// frames. With SDL audio the routine runs on SDL's audio thread (the one real thread of the
// program) under the device lock. Everywhere else the device is driven by the machine clock:
// yield() and every lock bring the output up to nowMicros(), so a headless run goes through
// exactly as much audio as virtual time has passed. Headless output is kept in a buffer that
// tests read, or recorded; output nobody hears (the silent device's, a headless program's
// without a recording) is only moved through, so channels still end on time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Fills `frames` stereo frames (left, right interleaved) at the device rate. With `stereo` null
// nobody hears them: the routine moves on by that many frames without making them.
using AudioMixRoutine = void (*)(void* user, int16_t* stereo, uint32_t frames);

enum class AudioOutput {
    Silent,  // clock-driven, output discarded
    Host,    // SDL audio with the SDL back-end, the capture buffer when headless
};

// Opens the device at the rate (clamped to 4000..48000 Hz); a second open closes the first.
// False when the SDL audio device cannot be opened.
bool audioOpen(AudioOutput output, uint32_t rate, AudioMixRoutine routine, void* user);
void audioClose();
bool audioIsOpen();
uint32_t audioRate();
AudioOutput audioOutput();

// Held around every change of what the routine reads. SDL: the audio device lock. Clock
// driven: first mixes up to the present, so a change takes effect at the time it is made.
void audioLock();
void audioUnlock();
class AudioLockGuard {
public:
    AudioLockGuard() { audioLock(); }
    ~AudioLockGuard() { audioUnlock(); }
    AudioLockGuard(const AudioLockGuard&) = delete;
    AudioLockGuard& operator=(const AudioLockGuard&) = delete;
};

// Headless output since the last take (interleaved stereo); bounded to the last
// MaxCapturedSeconds. Brings the output up to the present first.
constexpr uint32_t MaxCapturedSeconds = 60;
std::vector<int16_t> takeCapturedAudio();
// Whether headless output is kept for takeCapturedAudio: yes after resetHeadless (tests and
// tools read it), no in a program's run. Output that is neither kept nor recorded (MRK_AUDIO)
// reaches nobody and is not mixed, only moved through; the silent device's never is.
void keepCapturedAudio(bool keep);

// The cards the machine has, as the kit's detection finds them. There is no hardware to probe:
// each card family is described by an environment variable of words "key=value" separated by
// blanks, "port" in hexadecimal, "irq", "dma" and "card" in decimal:
//   MRK_ULTRASND="port=240 irq=11 dma=1"           the UltraSound
//   MRK_BLASTER="port=220 irq=5 dma=1 card=6"       a Sound Blaster (card 1, 2 or 6; default 1)
// The Pro Audio Spectrum family is never found. A variable that is missing, names another key
// or holds a value out of range finds nothing, so a detection is always the same.
enum class CardFamily { UltraSound, ProAudio, Blaster };
struct CardProbe {
    uint8_t cardId = 0;     // 10 for the UltraSound, 1, 2 or 6 for the Sound Blaster family
    uint16_t version = 0;   // what the card reports: major * 256 + minor
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
};
bool probeSoundCard(CardFamily family, CardProbe& found);
// The variable's text as probeSoundCard reads it.
bool parseCardProbe(CardFamily family, const char* text, CardProbe& found);

namespace detail {
// Called by yield(): clock-driven output up to `nowMicros`.
void audioPump(uint64_t nowMicros);
}

} // namespace platform
