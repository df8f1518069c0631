// Shared state between the pieces of the platform layer. Not for use outside platform/.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace platform::detail {

// The emulated machine keeps its words little-endian whatever the host does; the DOS
// structures in its memory (ECBs, VBE info blocks) are read and written through these.
inline uint16_t loadWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void storeWord(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Services behind simulateRealModeInterrupt.
bool videoInterrupt(RealModeRegs& regs);
bool mouseInterrupt(RealModeRegs& regs);

// Video memory behind the window at 0xA0000, as the card maps it now.
uint8_t* videoWindow(uint32_t linear, uint32_t length, bool forWrite);
void videoReset();

// Interrupt-time work, run by yield while the flag is set.
void runTimerRoutines(uint64_t nowMicros);
void timerReset();
void mouseDeliver();
void mouseReset();
void keyboardReset();

// The serial ports, the 8259 and the IPX driver.
bool serialPortOut(uint16_t port, uint8_t value);   // false: not a serial or 8259 port
bool serialPortIn(uint16_t port, uint8_t& value);
void serialPoll(uint64_t nowMicros);                // socket work, any time
void serialReset();
bool picPortOut(uint16_t port, uint8_t value);
bool picPortIn(uint16_t port, uint8_t& value);
void picSetLevels(uint8_t levels);                  // the device lines 2 to 7 as they are now
void picDeliver();                                  // runs due IRQ handlers; interrupts enabled
void picReset();
bool ipxInterrupt(uint8_t vector, RealModeRegs& regs);
void ipxPoll();                                     // completions; interrupts enabled
void ipxReset();

void requestClose();
bool displayDirtyPeek();

uint64_t pitTicksAt(uint64_t micros);
uint64_t microsForPitTicks(uint64_t ticks);

} // namespace platform::detail
