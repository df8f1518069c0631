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

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    std::vector<uint32_t> frame;
    SDL_Rect target{0, 0, 0, 0};
    int shownW = 0, shownH = 0;   // the mode's size at the last present
    // What the window shows now: a screen loop that rewrites the same pixels every pass (a
    // status line cleared again and again) must not cost a full render each time.
    std::vector<uint8_t> shownMemory;
    uint32_t shownTable[256] = {};
    bool mustRender = true;
    uint64_t lastPresent = 0;
    uint64_t lastYieldEnd = 0;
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

void updateTarget(SdlState& s) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
    PictureRect r = pictureRect(outW, outH);
    s.target = SDL_Rect{r.x, r.y, r.w, r.h};
}

void hostMouse(SdlState& s, int windowX, int windowY) {
    DisplayState d = displayState();
    if (d.width == 0 || s.target.w == 0) return;
    int winW, winH, outW, outH;
    SDL_GetWindowSize(s.window, &winW, &winH);
    SDL_GetRendererOutputSize(s.renderer, &outW, &outH);
    if (winW <= 0 || winH <= 0) return;
    // Window coordinates to output pixels (they differ on high-density screens), then to the mode.
    long ox = long(windowX) * outW / winW, oy = long(windowY) * outH / winH;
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
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_ShowCursor(SDL_DISABLE);   // the game draws its own pointer
    updateTarget(s);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderPresent(s.renderer);
    return true;
}

void close() {
    SdlState& s = sdl();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.textureW = s.textureH = 0;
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

void render() {
    SdlState& s = sdl();
    if (!s.renderer) return;
    DisplayState d = displayState();
    uint32_t table[256];
    dacToArgb(d.dac, d.pixelMask, table);
    if (d.width > 0) {
        size_t bytes = size_t(d.bytesPerLine) * size_t(d.height);
        bool same = !s.mustRender && s.shownMemory.size() == bytes &&
                    memcmp(s.shownMemory.data(), d.memory, bytes) == 0 &&
                    memcmp(s.shownTable, table, sizeof table) == 0;
        if (same) return;
        s.shownMemory.assign(d.memory, d.memory + bytes);
    } else {
        s.shownMemory.clear();
    }
    memcpy(s.shownTable, table, sizeof table);
    s.mustRender = false;

    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (d.width > 0) {
        if (!s.texture || s.textureW != d.width || s.textureH != d.height) {
            if (s.texture) SDL_DestroyTexture(s.texture);
            s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          d.width, d.height);
            s.textureW = d.width;
            s.textureH = d.height;
        }
        if (s.texture) {
            void* pixels;
            int pitch;
            if (SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
                convertFrame(d.memory, d.width, d.height, d.bytesPerLine, table, static_cast<uint32_t*>(pixels),
                             uint32_t(pitch / 4));
                SDL_UnlockTexture(s.texture);
            }
            SDL_RenderCopy(s.renderer, s.texture, nullptr, &s.target);
        }
    }
    SDL_RenderPresent(s.renderer);
}

void reset() {
    SdlState& s = sdl();
    s.lastPresent = 0;
    s.lastYieldEnd = 0;
}

uint64_t now() { return realMicros(); }

void present(uint64_t now) {
    SdlState& s = sdl();
    if (displayDirtyPeek() && now - s.lastPresent >= PresentIntervalMicros) {
        takeDisplayDirty();
        render();
        s.lastPresent = now;
    }
}

void idle(uint64_t) {
    SdlState& s = sdl();
    // Sleep only when the caller is polling: a loop that computes between its yields must not
    // be slowed down.
    uint64_t after = now();
    if (after - s.lastYieldEnd < SpinGapMicros) {
        uint64_t wait = std::min<uint64_t>(timerMicrosUntilDue(), MaxSleepMicros);
        if (displayDirtyPeek()) {
            uint64_t presentDue = s.lastPresent + PresentIntervalMicros;
            wait = std::min<uint64_t>(wait, presentDue > after ? presentDue - after : 0);
        }
        // The window's events wake a millisecond wait early (the event stays queued for the
        // next pump); the rest of a period shorter than that is slept too, or the timer's last
        // fraction would be spun away.
        if (wait >= 1000) SDL_WaitEventTimeout(nullptr, int(wait / 1000));
        else if (wait >= MinSleepMicros) std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
    s.lastYieldEnd = now();
}

void dateTime(std::time_t& seconds, std::tm& local) {
    seconds = std::time(nullptr);
    localtime_r(&seconds, &local);
}

} // namespace

const Backend sdlBackend = {
    BackendKind::Sdl, "sdl", "no display could be opened", true, open, close, reset, now, pumpInput, present, idle, dateTime,
};

} // namespace platform::detail
