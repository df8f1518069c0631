// The host behind the machine: a window, or a headless run on a virtual clock. The machine
// calls its back-end only through this table; each back-end fills one in its own folder.
// Not for use outside platform/.
#pragma once
#include <cstdint>
#include <ctime>

#include "platform/machine.h"

namespace platform::detail {

struct Backend {
    BackendKind kind;
    const char* name;         // as MRK_BACKEND names it
    const char* cannotOpen;   // why open fails, for the message
    // Whether the host's audio device plays the card; otherwise the card's output is mixed
    // on the machine's clock.
    bool hostAudio;
    // Takes what the back-end needs from the host; false when it cannot run here.
    bool (*open)();
    // Gives it back. Safe after a failed open and safe twice.
    void (*close)();
    // Back to its state as new (tests).
    void (*reset)();
    // The machine's clock: microseconds since init.
    uint64_t (*now)();
    // Host input into the keyboard and the mouse: the window's events, or the script's due
    // commands.
    void (*pumpInput)(uint64_t now);
    // Shows the display when it changed and a frame is due.
    void (*present)(uint64_t now);
    // The end of a yield: waits until something is due, or lets the virtual clock run to it.
    void (*idle)(uint64_t now);
    // The PC's date and time: seconds since 1970 and the local time they are.
    void (*dateTime)(std::time_t& seconds, std::tm& local);
    // Clock-driven output as it is mixed (stereo frames at the rate); `audible` is false for
    // output nobody hears (the silent device's), which is silence. Null when the back-end keeps
    // none.
    void (*audioOut)(const int16_t* stereo, uint32_t frames, uint32_t rate, bool audible);
    // Whether audioOut keeps what it is given (a headless run's recording); null for never.
    bool (*outputRecorded)();
    // Whether a picture drawn now would be seen (machine.h's pictureWanted).
    bool (*pictureWanted)(uint64_t now);
    // Sleeps until that time or an input (machine.h's sleepUntil); null where time does not
    // pass by itself.
    void (*sleepUntil)(uint64_t until);
    // Runs the machine without the program (machine.h's restUntil); null where it cannot.
    void (*rest)(RestCheck due, void* context);
};

extern const Backend headlessBackend;
extern const Backend sdlBackend;

// The back-end in use.
const Backend& backendInUse();

// Microseconds on the host's steady clock since init.
uint64_t realMicros();

// Whether a link's medium carries a connection: its bytes must not wait for the program.
bool linkMediumInUse();

// Ends the run at once: a note on stderr, the exit status for the cause (machine.h).
[[noreturn]] void stopRun(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace platform::detail
