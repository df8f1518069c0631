// The window: the card's visible page through the DAC palette, in the monitor's 4:3 frame
// (window_scale.h); host keys and mouse into the keyboard buffer and the mouse driver.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/devices/host_display.h"
#include "platform/internal.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse_driver.h"
#include "platform/devices/video_card.h"
#include "platform/sdl/window_scale.h"
#include "platform/timer_service.h"

namespace platform::detail {
namespace {

constexpr uint64_t PresentIntervalMicros = 1000000 / 70;
constexpr uint64_t SpinGapMicros = 500;
constexpr uint64_t MaxSleepMicros = 10000;
constexpr uint64_t MinSleepMicros = 100;
constexpr uint64_t BatchSlackMicros = 20000;
constexpr uint64_t QuietMicros = 50000;
// A program's own rest is never longer than this: time enough for anything it forgot.
constexpr uint64_t MaxRestMillis = 100;
// Changes further apart than this are each alone (a cursor's blink, a clock's minute) and pace
// nothing; closer ones are a fade or an animation, which keeps its pace.
constexpr uint64_t PacedGapMicros = 150000;

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;   // the window's own pixels; fetched again after a resize
    SDL_Rect target{0, 0, 0, 0};
    // What the window shows now: only the rows that changed are converted and sent.
    ShownFrame shown;
    int shownWidth = 0, shownHeight = 0;   // the mode the window shows
    // The window lost its picture (exposed, resized): drawn again even when nothing changed.
    bool mustRender = true;
    std::vector<uint32_t> row;         // one row of the mode in 0xAARRGGBB
    std::vector<uint32_t> scaledRow;   // one row of the window, for surfaces of other formats
    std::vector<uint16_t> columnOf;    // the mode's column shown in each column of the target
    std::vector<SDL_Rect> sent;
    uint64_t lastPresent = 0;
    bool presented = false;
    uint64_t lastYieldEnd = 0;
    uint64_t lastChange = 0;   // when a change to the picture was last found
    uint64_t changeBefore = 0; // when the change before that one was found
};

SdlState& sdl() {
    static SdlState s;
    return s;
}

// SDL's scancodes name physical keys (USB usage ids); the PC's set-1 codes for the same keys.
uint8_t setOneScanCode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letters[sc - SDL_SCANCODE_A];
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return uint8_t(0x02 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return uint8_t(0x3B + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSBACKSLASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
    default: return 0;
    }
}

bool isKeypad(SDL_Scancode sc) { return sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_PERIOD; }

// The window's pixels, and where the picture goes in them (window_scale.h).
void updateTarget(SdlState& s) {
    s.surface = SDL_GetWindowSurface(s.window);
    s.target = SDL_Rect{0, 0, 0, 0};
    s.columnOf.clear();
    if (!s.surface) return;
    PictureRect r = pictureRect(s.surface->w, s.surface->h);
    s.target = SDL_Rect{r.x, r.y, r.w, r.h};
}

void hostMouse(SdlState& s, int windowX, int windowY) {
    DisplayState d = displayState();
    if (d.width == 0 || s.target.w == 0 || !s.surface) return;
    int winW, winH;
    SDL_GetWindowSize(s.window, &winW, &winH);
    if (winW <= 0 || winH <= 0) return;
    // Window coordinates to pixels (they differ on high-density screens), then to the mode.
    long ox = long(windowX) * s.surface->w / winW, oy = long(windowY) * s.surface->h / winH;
    long x = (ox - s.target.x) * d.width / s.target.w;
    long y = (oy - s.target.y) * d.height / s.target.h;
    mouseHostMove(int(x), int(y));
}

void render();

bool open() {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    SdlState& s = sdl();
    // A whole multiple of 640 x 480 keeps every pixel the same size, and with it the hatching
    // even.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = windowScale(usable.w, usable.h);
    s.window = SDL_CreateWindow("Quillfen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);   // the game draws its own pointer
    // The window's own pixels sent to the display server as they are (X: shared memory), only
    // the rows that changed: a one-row change costs a row, not a frame drawn again through a
    // renderer (which, in software, costs milliseconds for any change). The environment may
    // still ask for the renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    updateTarget(s);
    if (!s.surface) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_FillRect(s.surface, nullptr, 0);
    SDL_UpdateWindowSurface(s.window);
    return true;
}

void close() {
    SdlState& s = sdl();
    if (s.window) SDL_DestroyWindow(s.window);   // the surface goes with it
    s.window = nullptr;
    s.surface = nullptr;
    s.shown.forget();
    s.mustRender = true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void pumpInput(uint64_t) {
    SdlState& s = sdl();
    if (!s.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            requestClose();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                updateTarget(s);
                s.mustRender = true;
                render();
            }
            break;
        case SDL_KEYDOWN: {
            uint8_t scan = setOneScanCode(e.key.keysym.scancode);
            if (!scan) break;
            uint16_t m = e.key.keysym.mod;
            uint8_t mods = 0;
            if (m & KMOD_SHIFT) mods |= KeyShift;
            if (m & KMOD_CTRL) mods |= KeyCtrl;
            if (m & KMOD_ALT) mods |= KeyAlt;
            if (m & KMOD_CAPS) mods |= KeyCapsLock;
            if ((m & KMOD_NUM) && isKeypad(e.key.keysym.scancode)) mods |= KeyNumLock;
            KeyCode key;
            if (translateScanCode(scan, mods, key)) pushKey(key);
            break;
        }
        case SDL_MOUSEMOTION:
            hostMouse(s, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            hostMouse(s, e.button.x, e.button.y);
            uint32_t state = SDL_GetMouseState(nullptr, nullptr);
            uint16_t buttons = 0;
            if (state & SDL_BUTTON_LMASK) buttons |= 1;
            if (state & SDL_BUTTON_RMASK) buttons |= 2;
            mouseHostButtons(buttons);
            break;
        }
        default:
            break;
        }
    }
}

// Takes in what changed on the card since the last look.
void takeChanges() {
    SdlState& s = sdl();
    if (takeDisplayDirty() && s.shown.take(displayState(), takeDisplayWrites())) {
        s.changeBefore = s.lastChange;
        s.lastChange = realMicros();
    }
}

// Rows [first, first + count) of the mode into the target rectangle, each host pixel showing
// the nearest mode pixel (window_scale.h). Returns the target rows drawn, as a rectangle of the
// window.
SDL_Rect drawRows(SdlState& s, const DisplayState& d, int first, int count) {
    SDL_Surface* surface = s.surface;
    const SDL_Rect& t = s.target;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                        surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const int top = firstShowing(first, t.h, d.height);
    const int end = firstShowing(first + count, t.h, d.height);
    int drawnRow = -1;
    const uint8_t* drawn = nullptr;
    for (int ty = top; ty < end; ++ty) {
        const int sy = shownSource(ty, t.h, d.height);
        uint8_t* out = static_cast<uint8_t*>(surface->pixels) + size_t(t.y + ty) * surface->pitch +
                       size_t(t.x) * bytesPerPixel;
        if (sy == drawnRow) {
            memcpy(out, drawn, size_t(t.w) * bytesPerPixel);
            continue;
        }
        s.shown.convert(d.memory + size_t(sy) * d.bytesPerLine, d.width, 1, d.bytesPerLine, s.row.data(),
                        uint32_t(d.width));
        uint32_t* scaled = direct ? reinterpret_cast<uint32_t*>(out) : s.scaledRow.data();
        for (int tx = 0; tx < t.w; ++tx) scaled[tx] = s.row[s.columnOf[size_t(tx)]];
        if (!direct)
            SDL_ConvertPixels(t.w, 1, SDL_PIXELFORMAT_ARGB8888, scaled, t.w * 4, surface->format->format, out,
                              surface->pitch);
        drawnRow = sy;
        drawn = out;
    }
    return SDL_Rect{t.x, t.y + top, t.w, end - top};
}

void render() {
    SdlState& s = sdl();
    if (!s.window) return;
    takeChanges();
    if (!s.shown.waiting() && !s.mustRender) return;
    if (!s.surface) updateTarget(s);
    if (!s.surface) return;
    const DisplayState d = displayState();
    // A new picture size or a window that lost its picture: everything again, bars and all.
    const bool whole = s.mustRender || d.width != s.shownWidth || d.height != s.shownHeight;
    s.mustRender = false;
    s.shownWidth = d.width;
    s.shownHeight = d.height;
    if (whole) SDL_FillRect(s.surface, nullptr, 0);
    s.sent.clear();
    const bool hasRows = d.width > 0 && d.height > 0 && s.target.w > 0 && s.target.h > 0;
    if (hasRows && SDL_LockSurface(s.surface) != 0) {
        s.mustRender = true;   // try again with the next frame
        return;
    }
    if (hasRows) {
        if (s.columnOf.size() != size_t(s.target.w) || s.row.size() != size_t(d.width)) {
            s.row.assign(size_t(d.width), 0);
            s.scaledRow.assign(size_t(s.target.w), 0);
            s.columnOf.resize(size_t(s.target.w));
            for (int tx = 0; tx < s.target.w; ++tx)
                s.columnOf[size_t(tx)] = uint16_t(shownSource(tx, s.target.w, d.width));
        }
        if (whole) {
            drawRows(s, d, 0, d.height);
        } else {
            for (const RowBand& band : s.shown.bands()) {
                const SDL_Rect rows = drawRows(s, d, band.first, band.count);
                if (rows.h > 0) s.sent.push_back(rows);
            }
        }
        SDL_UnlockSurface(s.surface);
    }
    s.shown.shown();
    if (whole || s.sent.empty()) SDL_UpdateWindowSurface(s.window);
    else SDL_UpdateWindowSurfaceRects(s.window, s.sent.data(), int(s.sent.size()));
}

void reset() {
    SdlState& s = sdl();
    s.lastPresent = 0;
    s.presented = false;
    s.lastYieldEnd = 0;
    s.lastChange = 0;
    s.changeBefore = 0;
}

uint64_t now() { return realMicros(); }

// The display's refreshes, 70 a second: a frame is shown at most once in each.
uint64_t refreshOf(uint64_t micros) { return micros / PresentIntervalMicros; }

void present(uint64_t now) {
    SdlState& s = sdl();
    if (!displayDirty() && !s.shown.waiting() && !s.mustRender) return;
    if (s.presented && refreshOf(now) == refreshOf(s.lastPresent)) return;
    // Rewriting the same pixels is no change: only what differs is drawn.
    takeChanges();
    if (!s.shown.waiting() && !s.mustRender) return;
    render();
    s.lastPresent = now;
    s.presented = true;
}

bool pictureWanted(uint64_t now) {
    SdlState& s = sdl();
    return s.window && (!s.presented || refreshOf(now) != refreshOf(s.lastPresent));
}

void idle(uint64_t) {
    SdlState& s = sdl();
    // Sleep only when the caller is polling: a loop that computes between its yields must not
    // be slowed down.
    uint64_t after = now();
    if (after - s.lastYieldEnd < SpinGapMicros) {
        takeChanges();
        const bool paced = after - s.lastChange < QuietMicros && s.lastChange - s.changeBefore < PacedGapMicros;
        const bool quiet = !s.shown.waiting() && !s.mustRender && !paced;
        if (quiet && !linkMediumInUse()) {
            // The picture is still, or changed once after a long still (a cursor's blink), and
            // no link is to be served: the program waits for the player. The routines due
            // within the next 20 ms run together, on the last one's due time, so the machine
            // wakes some fifty times a second rather than at every call; each still runs as
            // often, in the same order, none later than that (the sound device takes the music
            // in blocks of 1,024 samples anyway, 21 to 46 ms at the rates the kit uses). Input
            // wakes the wait at once, and a second change soon after the first ends the
            // batching (a fade or an animation keeps its pace).
            uint64_t wait = timerMicrosUntilBatchDue(BatchSlackMicros);
            if (wait == UINT64_MAX) wait = MaxSleepMicros;
            if (wait > 0) SDL_WaitEventTimeout(nullptr, int((wait + 999) / 1000));
        } else {
            uint64_t wait = std::min<uint64_t>(timerMicrosUntilDue(), MaxSleepMicros);
            if (s.shown.waiting() || s.mustRender) {
                uint64_t presentDue = (refreshOf(s.lastPresent) + 1) * PresentIntervalMicros;
                wait = std::min<uint64_t>(wait, presentDue > after ? presentDue - after : 0);
            }
            // The window's events wake a millisecond wait early (the event stays queued for
            // the next pump); the rest of a period shorter than that is slept too, or the
            // timer's last fraction would be spun away.
            if (wait >= 1000) SDL_WaitEventTimeout(nullptr, int(wait / 1000));
            else if (wait >= MinSleepMicros) std::this_thread::sleep_for(std::chrono::microseconds(wait));
        }
    }
    s.lastYieldEnd = now();
}

void sleepUntil(uint64_t until) {
    SdlState& s = sdl();
    if (!s.window || linkMediumInUse()) return;
    const uint64_t now = realMicros();
    if (until <= now) return;
    // To the millisecond after it: waking a little early would only wake again.
    SDL_WaitEventTimeout(nullptr, int(std::min<uint64_t>((until - now + 999) / 1000, MaxRestMillis)));
}

void dateTime(std::time_t& seconds, std::tm& local) {
    seconds = std::time(nullptr);
    localtime_r(&seconds, &local);
}

} // namespace

const Backend sdlBackend = {
    BackendKind::Sdl, "sdl", "no display could be opened", true, open, close, reset, now, pumpInput, present, idle, dateTime,
    nullptr, nullptr, pictureWanted, sleepUntil, nullptr,
};

} // namespace platform::detail
