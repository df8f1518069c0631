// The mouse driver (interrupt 0x33), served through simulateRealModeInterrupt(0x33, ...):
//   0  reset: AX = 0xFFFF when present (0 when no mouse), BX = 2 buttons
//   3  position and buttons (BX buttons, CX x, DX y)
//   4  set position (CX, DX)
//   7  horizontal range (CX min, DX max)      8  vertical range
//   0Bh motion counters since the last call (CX, DX, signed mickeys)
//   0Fh mickeys per 8 pixels (CX horizontal, DX vertical)
//   24h version, type and IRQ (BX version, CH type, CL IRQ)
// Function 0Ch takes a far pointer, which has no meaning here: setUserRoutine stands for it.
#pragma once
#include <cstdint>

namespace platform {

// Condition mask bits as the driver passes them to the user routine.
enum : uint16_t {
    MouseMoved = 0x01, MouseLeftDown = 0x02, MouseLeftUp = 0x04,
    MouseRightDown = 0x08, MouseRightUp = 0x10,
};

// Called by the driver (inside yield, interrupts enabled) with the condition mask, the
// buttons (bit 0 left, bit 1 right) and the position in pixels.
using MouseUserRoutine = void (*)(uint16_t conditions, uint16_t buttons, int16_t x, int16_t y);

// Function 0Ch: installs the routine for the events in the mask (null removes it).
void mouseSetUserRoutine(uint16_t eventMask, MouseUserRoutine routine);

// The host side: where the hand is (in screen pixels of the current mode) and which buttons
// are down. The driver turns a change into mickeys and user-routine calls at the next yield.
void mouseHostMove(int x, int y);
void mouseHostButtons(uint16_t buttons);
// Whether a mouse is attached (MRK_NO_MOUSE=1 in the environment detaches it).
void mouseSetPresent(bool present);
// Serial-mouse IRQ reported by function 24h (0 for a PS/2 or bus mouse). For tests.
void mouseSetIrq(uint8_t irq);

} // namespace platform
