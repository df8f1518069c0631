// The headless back-end: a virtual clock that runs only inside yield, input from the script,
// nothing shown.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/date_time.h"
#include "platform/devices/sound_device.h"
#include "platform/machine_pace.h"
#include "platform/headless/audio_recording.h"
#include "platform/headless/input_script.h"
#include "platform/internal.h"
#include "platform/timer_service.h"

namespace platform::detail {
namespace {

constexpr uint64_t IdleStepMicros = 1000;
// A rest gives the program a pass at least this often (a night owes one every ten game
// minutes, about ten seconds, anyway).
constexpr uint64_t LongestRestMicros = 10000000;

struct HeadlessState {
    uint64_t virtualNow = 0;
    bool realClock = false;   // on the real clock: two programs talking over the network
    bool scriptLimitApplies = false;
    uint64_t scriptLimitMicros = 600ull * 1000000;
    bool recording = false;   // MRK_AUDIO's recording is made
    // On the real clock the script counts the machine's time: its waits and limits stretch on
    // a busy machine, as the work they wait for does.
    MachinePace pace;
};

HeadlessState& headless() {
    static HeadlessState h;
    return h;
}

// The script's clock at this time of the back-end's.
uint64_t scriptTime(uint64_t now) {
    HeadlessState& h = headless();
    return h.realClock ? h.pace.machineTime(now) : now;
}

void runScript(uint64_t now) { scriptRun(scriptTime(now)); }

bool open() {
    HeadlessState& h = headless();
    h.scriptLimitApplies = true;
    if (const char* clock = getenv("MRK_CLOCK")) h.realClock = strcmp(clock, "real") == 0;
    if (const char* limit = getenv("MRK_SCRIPT_LIMIT"))
        h.scriptLimitMicros = uint64_t(strtoull(limit, nullptr, 10)) * 1000000;
    scriptLoadFromEnvironment();
    // A recording that cannot be made is reported; the run goes on.
    const char* recording = getenv("MRK_AUDIO");
    h.recording = audioRecordingOpen() && recording && *recording;
    // Nobody reads a program's capture: its sound is heard only when recorded.
    keepCapturedAudio(false);
    return true;
}

void close() {
    audioRecordingFinish();
    headless().recording = false;
}

void reset() {
    HeadlessState& h = headless();
    h.virtualNow = 0;
    h.realClock = false;
    h.scriptLimitApplies = false;
    h.pace = MachinePace{};
    scriptReset();
    audioRecordingFinish();
    h.recording = false;
    keepCapturedAudio(true);
}

uint64_t now() {
    HeadlessState& h = headless();
    return h.realClock ? realMicros() : h.virtualNow;
}

void present(uint64_t) {}

// Ends the run when its script ran out and nothing happened for the limit since.
void checkScriptLimit() {
    HeadlessState& h = headless();
    const uint64_t ranOut = scriptRanOutAt();
    const uint64_t scriptAfter = scriptTime(h.virtualNow);
    if (h.scriptLimitApplies && scriptAfter >= ranOut && scriptAfter - ranOut > h.scriptLimitMicros)
        stopRun(ScriptRanOutStatus, "the input script ran out and nothing happened for %llu s; stopping",
                (unsigned long long)(h.scriptLimitMicros / 1000000));
}

void idle(uint64_t now) {
    HeadlessState& h = headless();
    uint64_t next = std::min(timerMicrosUntilDue(), IdleStepMicros);
    uint64_t scriptDue = scriptNextDue();
    const uint64_t scriptNow = scriptTime(now);
    if (scriptDue != UINT64_MAX && scriptDue > scriptNow && scriptDue - scriptNow < next) next = scriptDue - scriptNow;
    if (next == 0) next = 1;
    if (h.realClock) {
        std::this_thread::sleep_for(std::chrono::microseconds(next));
        h.virtualNow = realMicros();
    } else {
        h.virtualNow = now + next;
    }
    checkScriptLimit();
}

// The virtual clock runs from routine to routine, each run at its time as the yields that stop
// at every routine would run it, up to the next thing the program must see itself. Nothing else
// of those yields has work meanwhile: no input comes before the script's next command (an await
// on the screen looks at a screen the rest leaves as it was, and only fails), no link
// is in use, and a routine that changes the sound brings it up to its time first (the audio
// lock), so the next yield plays what the rest leaves as the yields would have played it.
void rest(RestCheck due, void* context) {
    HeadlessState& h = headless();
    if (h.realClock) return;
    uint64_t end = h.virtualNow + LongestRestMicros;
    // The script's next command, or the moment an await on a screen the rest cannot change gives
    // up; and the moment the script's limit would end the run.
    uint64_t givesUp = 0;
    const bool looking = scriptAwaitsOtherScreen(h.virtualNow, givesUp);
    end = std::min(end, looking ? givesUp : scriptNextDue());
    const uint64_t ranOut = scriptRanOutAt();
    if (h.scriptLimitApplies && ranOut != UINT64_MAX) end = std::min(end, ranOut + h.scriptLimitMicros + 1);
    // The await's looks fall at the yields' times, so the rest steps as idle does.
    while (looking && h.virtualNow < end && interruptsEnabled()) {
        scriptLookInRest(h.virtualNow);
        runTimerRoutines(h.virtualNow);
        if (due(context)) break;
        uint64_t step = std::min(timerMicrosUntilDue(), IdleStepMicros);
        if (step == 0) step = 1;
        if (step >= end - h.virtualNow) {
            h.virtualNow = end;
            break;
        }
        h.virtualNow += step;
    }
    while (!looking && h.virtualNow < end && interruptsEnabled()) {
        const uint64_t wait = timerMicrosUntilDue();
        if (wait >= end - h.virtualNow) {
            // What is due at the end is the next yield's.
            h.virtualNow = end;
            break;
        }
        h.virtualNow += wait;
        runTimerRoutines(h.virtualNow);
        if (due(context)) break;
    }
    checkScriptLimit();
}

// The zone of the headless PC is UTC: the clock reads the same wherever the run is.
void dateTime(std::time_t& seconds, std::tm& local) {
    seconds = HeadlessClockStart + std::time_t(now() / 1000000);
    gmtime_r(&seconds, &local);
}

// Whether the script looks at the screen in the coming yield, on its own clock.
bool pictureWanted(uint64_t now) { return scriptWantsPicture(scriptTime(now)); }

bool outputRecorded() { return headless().recording; }

} // namespace

uint64_t scriptClock() { return scriptTime(now()); }

const Backend headlessBackend = {
    BackendKind::Headless, "headless", "", false, open, close, reset, now, runScript, present, idle, dateTime,
    audioRecordingAdd, outputRecorded, pictureWanted, nullptr, rest,
};

} // namespace platform::detail
