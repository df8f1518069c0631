// The 8259 interrupt controller of the hardware lines 2 to 7 and the protected-mode vectors
// that the DOS extender keeps for them (DOS functions 25h and 35h).
//
// Ports: 0x20 command (OCW2 end of interrupt, OCW3 read IRR/ISR and poll), 0x21 mask.
// A line that rises is latched in the request register and stays there until it is served
// (delivered inside yield while interrupts are enabled and the line is unmasked) or taken by
// a poll command. Lines 0 and 1 belong to the timer service and the keyboard and are not
// routed through here.
#pragma once
#include <cstdint>

namespace platform {

using InterruptHandler = void (*)();

// Protected-mode vectors 0x08 to 0x0F (IRQ 0 to 7); null means the extender's default
// handler, which only ends the interrupt. Other vectors are ignored (get gives null).
InterruptHandler getInterruptVector(uint8_t vector);
void setInterruptVector(uint8_t vector, InterruptHandler handler);

// What the controller's registers hold now, for tests.
struct PicState {
    uint8_t mask;       // port 0x21
    uint8_t request;    // latched requests not yet served
    uint8_t inService;
};
PicState picState();

} // namespace platform
