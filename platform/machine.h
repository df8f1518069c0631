// The machine under the game: clock, the cooperative interrupt model, conventional memory
// and the DOS extender services the framework asks for.
//
// Nothing here runs on a thread of its own. Whatever a PC would run from an interrupt (timer
// routines, the mouse user routine, key arrival, later the UARTs and IPX completions) runs
// inside yield(), and only while the interrupt flag is set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

enum class BackendKind { Headless, Sdl };

// Exit statuses of a run the machine ends itself.
constexpr int ScriptRanOutStatus = 3;    // the input script ran out and nothing happened
constexpr int ScriptFailedStatus = 4;    // the input script cannot be read or has an error
constexpr int BackendFailedStatus = 5;   // MRK_BACKEND names no back-end, or one that cannot run
constexpr int SettingFailedStatus = 7;   // another MRK_ variable holds a value that cannot be used

// The name the program's lines on stderr begin with ("mrk" unless its main says otherwise).
void setProgramName(const char* name);
const char* programName();
// One line on stderr: the program's name, then the text, where every byte that is no printable
// ASCII is shown as \xNN, so that nothing taken from outside (a value, a name, a script's line)
// reaches the terminal as a control.
void sayOnStderr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Chooses the back-end on first use: the one MRK_BACKEND names (headless or sdl), else the
// window when a display can be opened, else headless. A back-end that is named but cannot run
// ends the run. Called implicitly by every service below.
void init();
// Restores the machine as new: virtual clock at 0, empty input, text mode, no timer routines,
// no conventional memory in use. For tests; forces the headless back-end.
void resetHeadless();
// Closes the window and the audio device. Safe to call twice.
void shutdown();
// Which back-end runs: for tests and benchmarks. The game never asks; what differs between
// them is behind the platform's services.
BackendKind backend();

// Microseconds since init on the machine's clock (virtual in headless mode).
uint64_t nowMicros();

// The one place where time passes and interrupt-time work runs. Runs due timer routines,
// delivers input (keys, mouse user routine), presents the display. When nothing was due it
// sleeps until the next due event (SDL; while the picture stands still, until the last of the
// routines due within 20 ms, so they run together) or advances the virtual clock to it
// (headless), but never by more than a millisecond at a time without timers.
void yield();

// Whether a picture drawn now would be seen. In the window: when the display can take a new
// frame in this refresh (at most one a refresh, 70 a second). Headless: when the input script
// looks at the screen in the coming yield (a shot, an await on the screen looking), and always
// when no script was loaded (whoever runs the machine reads the screen itself). A program
// that draws on every pass may spare the pictures nobody sees; what it computes must not
// depend on this.
bool pictureWanted();

// Nothing is due before `micros` (on nowMicros's clock) but what input brings. In the window
// the program sleeps until then or until an event arrives, and the timer routines due
// meanwhile run at the next yield; not while a link's medium carries a connection (its bytes
// must not wait). Headless, where time moves only with the program's yields, nothing happens.
void sleepUntil(uint64_t micros);

// The program waits for nothing but `due` (context passed to it): every pass it would make
// before due returns true would do nothing that one made then does not, and due does what such
// passes would (the screen's clock step, say). Headless on the virtual clock the machine runs
// on without the program: each timer routine at its own time (the sound brought up to a
// routine that changes it, as every change does), due asked after each; it comes back as soon
// as due returns true, the script's next command or its limit comes, or ten virtual seconds
// have passed, leaving what is due at that moment to the program's next yield. Elsewhere (the
// window, the real clock, interrupts off, a link's medium carrying a connection, a yield hook
// set) it comes back at once.
using RestCheck = bool (*)(void* context);
void restUntil(RestCheck due, void* context);

// Called at the end of every yield, once the yield is over: a test that runs several machines
// on threads hands the processor to the next one there. Null for none; resetHeadless clears it.
using YieldHook = void (*)();
void setYieldHook(YieldHook hook);

// The CPU interrupt flag. While it is clear, yield() advances time but defers every
// interrupt-time routine until it is set again.
void disableInterrupts();
void enableInterrupts();
bool interruptsEnabled();
// Saves the flag, clears it, and puts it back as it was.
class InterruptGuard {
public:
    InterruptGuard() : wasEnabled_(interruptsEnabled()) { disableInterrupts(); }
    ~InterruptGuard() { if (wasEnabled_) enableInterrupts(); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
private:
    bool wasEnabled_;
};

// --- DPMI ---------------------------------------------------------------------------------

// The DPMI real-mode call structure (function 0300h).
struct RealModeRegs {
    uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0, ebx = 0, edx = 0, ecx = 0, eax = 0;
    uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;
    uint16_t ax() const { return uint16_t(eax); }
    uint16_t bx() const { return uint16_t(ebx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint16_t dx() const { return uint16_t(edx); }
    void setAx(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void setBx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void setCx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void setDx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
    void setDi(uint16_t v) { edi = (edi & 0xFFFF0000u) | v; }
    void setSi(uint16_t v) { esi = (esi & 0xFFFF0000u) | v; }
};

// DPMI 0300h: simulates a real-mode software interrupt. Serves 0x10 (video BIOS: AH=00h set
// mode 03h/13h, AH=0Fh get mode, VBE 4F00h-4F05h) and 0x33 (mouse driver), 0x2F
// (AX=7A00h) and 0x7A (the IPX driver, ipx_driver.h). False when the
// DPMI call itself fails (an interrupt nobody serves); the service's own status is in AX.
bool simulateRealModeInterrupt(uint8_t vector, RealModeRegs& regs);

// DPMI 0100h/0101h: conventional memory below 640 KB, in 16-byte paragraphs.
bool allocateDosMemory(uint16_t paragraphs, uint16_t& segment, uint16_t& selector);
bool freeDosMemory(uint16_t selector);

// Host pointer to `length` bytes at a linear address of the first megabyte: conventional
// memory, or the video window at 0xA0000 as the card's current bank maps it (reading through
// the read window, writing through the write window). Null when the range is not mapped.
uint8_t* mapLinear(uint32_t linear, uint32_t length, bool forWrite);

// DPMI 0500h, first field: the largest available free block, in bytes. Settable for tests
// (MRK_FREE_MEMORY in the environment, default 16 MiB).
uint32_t largestFreeBlock();
void setLargestFreeBlock(uint32_t bytes);

// --- DOS break and critical-error handling ---------------------------------------------------

// DOS 3301h: break checking off; Ctrl-C (0x23) and Ctrl-Break (0x1B) handlers that return at
// once: the process ignores SIGINT from then on.
void ignoreBreak();
// The critical-error handler (0x24) that answers "fail": a failing device fails the call.
void failCriticalErrors();
bool breakIgnored();

// What the host does when the player closes the window. Default: leave the program (exit 0).
using CloseHandler = void (*)();
void setCloseHandler(CloseHandler handler);

} // namespace platform
