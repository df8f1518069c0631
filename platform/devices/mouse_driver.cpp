/*
 * Emulates the mouse driver's interrupt 0x33 functions on top of pointer events from the host.
 * mouseHostMove and mouseHostButtons only queue HostEvents in pending. detail::mouseDeliver later
 * drains that queue: it turns moves into a clamped pixel position plus mickey counters, and button
 * changes into condition bits for the installed user routine. mouseInterrupt answers the driver
 * functions from the same MouseState, and mouseReset restores the starting state, reading
 * MRK_NO_MOUSE to decide whether a mouse is attached.
 */
#include "platform/devices/mouse_driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/internal.h"
#include "platform/machine.h"

namespace platform {
namespace {

// move selects which fields count: x and y for a move, buttons for a button state.
struct HostEvent {
    bool move;
    int x, y;
    uint16_t buttons;
};

struct MouseState {
    bool present = true;
    uint8_t irq = 0;
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    int mickeysPer8X = 8, mickeysPer8Y = 16;
    int x = 0, y = 0;                // pixels
    int counterX = 0, counterY = 0;  // mickeys since the last 0Bh
    // Mickeys below a whole count, carried into the next move so that slow movement still adds up.
    int remainderX = 0, remainderY = 0;
    uint16_t buttons = 0;
    uint16_t mask = 0;
    MouseUserRoutine routine = nullptr;
    bool inRoutine = false;
    std::deque<HostEvent> pending;
};

MouseState& mouse() {
    static MouseState m;
    return m;
}

// Leaves present, irq, buttons and the queue alone. Centres the pointer: (0 + 639 + 1) / 2 = 320
// and (0 + 199 + 1) / 2 = 100.
void resetDriver(MouseState& m) {
    m.minX = 0;
    m.maxX = 639;
    m.minY = 0;
    m.maxY = 199;
    m.mickeysPer8X = 8;
    m.mickeysPer8Y = 16;
    m.x = (m.minX + m.maxX + 1) / 2;
    m.y = (m.minY + m.maxY + 1) / 2;
    m.counterX = m.counterY = 0;
    m.remainderX = m.remainderY = 0;
    m.mask = 0;
    m.routine = nullptr;
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Moves the pointer to a pixel position and counts the mickeys the hand made for it.
bool moveTo(MouseState& m, int x, int y) {
    x = clampInt(x, m.minX, m.maxX);
    y = clampInt(y, m.minY, m.maxY);
    // After clamping, no change means no mickeys and no routine call, so pushing against an edge
    // reports nothing.
    if (x == m.x && y == m.y) return false;
    // Example: with 12 mickeys per 8 pixels, a 1-pixel move gives 12 / 8 = 1 with 4 left over; a
    // second pixel gives (12 + 4) / 8 = 2 with 0 left. Division truncates toward zero, so leftward
    // remainders stay negative.
    int mx = (x - m.x) * m.mickeysPer8X + m.remainderX;
    int my = (y - m.y) * m.mickeysPer8Y + m.remainderY;
    m.counterX += mx / 8;
    m.counterY += my / 8;
    m.remainderX = mx % 8;
    m.remainderY = my % 8;
    m.x = x;
    m.y = y;
    return true;
}

void callRoutine(MouseState& m, uint16_t conditions) {
    conditions &= m.mask;
    // Bits outside the mask are dropped, and inRoutine keeps a routine that leads back into
    // delivery from being entered again.
    if (!conditions || !m.routine || m.inRoutine) return;
    m.inRoutine = true;
    m.routine(conditions, m.buttons, int16_t(m.x), int16_t(m.y));
    m.inRoutine = false;
}

} // namespace

void mouseSetUserRoutine(uint16_t eventMask, MouseUserRoutine routine) {
    init();
    MouseState& m = mouse();
    // Removing the routine also clears the mask.
    m.mask = routine ? eventMask : 0;
    m.routine = routine;
}

void mouseHostMove(int x, int y) {
    MouseState& m = mouse();
    // Consecutive moves collapse into one: the driver reports where the hand is now.
    if (!m.pending.empty() && m.pending.back().move) {
        m.pending.back().x = x;
        m.pending.back().y = y;
        return;
    }
    m.pending.push_back(HostEvent{true, x, y, 0});
}

// Only bits 0 and 1 (left, right) are kept.
void mouseHostButtons(uint16_t buttons) { mouse().pending.push_back(HostEvent{false, 0, 0, uint16_t(buttons & 3)}); }

void mouseSetPresent(bool present) { mouse().present = present; }
void mouseSetIrq(uint8_t irq) { mouse().irq = irq; }

namespace detail {

void mouseDeliver() {
    MouseState& m = mouse();
    // Without a mouse, events are discarded instead of piling up.
    if (!m.present) {
        m.pending.clear();
        return;
    }
    while (!m.pending.empty()) {
        HostEvent e = m.pending.front();
        m.pending.pop_front();
        if (e.move) {
            if (moveTo(m, e.x, e.y)) callRoutine(m, MouseMoved);
            continue;
        }
        uint16_t before = m.buttons;
        // One event can report several conditions at once, for example both buttons released
        // together.
        if (before == e.buttons) continue;
        uint16_t conditions = 0;
        if ((e.buttons & 1) && !(before & 1)) conditions |= MouseLeftDown;
        if (!(e.buttons & 1) && (before & 1)) conditions |= MouseLeftUp;
        if ((e.buttons & 2) && !(before & 2)) conditions |= MouseRightDown;
        if (!(e.buttons & 2) && (before & 2)) conditions |= MouseRightUp;
        m.buttons = e.buttons;
        callRoutine(m, conditions);
    }
}

bool mouseInterrupt(RealModeRegs& r) {
    MouseState& m = mouse();
    if (!m.present) {
        // With no mouse, reset answers AX 0 and every other function leaves the registers as they
        // were.
        if (r.ax() == 0) r.setAx(0);
        return true;
    }
    switch (r.ax()) {
    case 0x00:
        resetDriver(m);
        r.setAx(0xFFFF);
        r.setBx(2);
        return true;
    case 0x03:
        r.setBx(m.buttons);
        r.setCx(uint16_t(m.x));
        r.setDx(uint16_t(m.y));
        return true;
    case 0x04:
        // Coordinates are read as signed 16-bit values, so 0xFFFF is -1 and clamps to minX.
        m.x = clampInt(int16_t(r.cx()), m.minX, m.maxX);
        m.y = clampInt(int16_t(r.dx()), m.minY, m.maxY);
        return true;
    case 0x07:
        // Taking the min and max accepts the two limits in either order.
        m.minX = std::min<int>(int16_t(r.cx()), int16_t(r.dx()));
        m.maxX = std::max<int>(int16_t(r.cx()), int16_t(r.dx()));
        m.x = clampInt(m.x, m.minX, m.maxX);
        return true;
    case 0x08:
        m.minY = std::min<int>(int16_t(r.cx()), int16_t(r.dx()));
        m.maxY = std::max<int>(int16_t(r.cx()), int16_t(r.dx()));
        m.y = clampInt(m.y, m.minY, m.maxY);
        return true;
    case 0x0B:
        r.setCx(uint16_t(int16_t(m.counterX)));
        r.setDx(uint16_t(int16_t(m.counterY)));
        // Reading the counters clears them, so each call reports motion since the previous one.
        m.counterX = m.counterY = 0;
        return true;
    case 0x0F:
        // A ratio of zero is raised to 1.
        m.mickeysPer8X = std::max(1, int(r.cx()));
        m.mickeysPer8Y = std::max(1, int(r.dx()));
        return true;
    case 0x24:
        r.setBx(0x0626);                                   // driver version 6.26
        // CH is 2 with a serial IRQ and 4 without one. Example: IRQ 4 gives CX 0x0204, IRQ 0 gives
        // 0x0400.
        r.setCx(uint16_t((m.irq ? 2 : 4) << 8 | m.irq));   // serial or PS/2, and its IRQ
        return true;
    default:
        // Unknown functions are accepted with registers untouched.
        return true;
    }
}

void mouseReset() {
    MouseState& m = mouse();
    // The variable detaches the mouse when it is set at all, whatever its value.
    m.present = getenv("MRK_NO_MOUSE") == nullptr;
    m.irq = 0;
    m.buttons = 0;
    m.inRoutine = false;
    m.pending.clear();
    resetDriver(m);
}

} // namespace detail
} // namespace platform
