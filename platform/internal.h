// Shared state between the pieces of the platform layer. Not for use outside platform/.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace platform::detail {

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

// The input script of the headless back-end.
void scriptRun(uint64_t nowMicros);
uint64_t scriptNextDue();          // UINT64_MAX when nothing is scheduled
bool scriptFinished();
uint64_t scriptLastActivity();
void scriptReset();
void scriptLoadFromEnvironment();

// The SDL back-end.
bool sdlOpen();
void sdlClose();
void sdlPumpEvents();
void sdlPresent();
void sdlWait(uint32_t milliseconds);

void requestClose();
bool displayDirtyPeek();

uint64_t pitTicksAt(uint64_t micros);
uint64_t microsForPitTicks(uint64_t ticks);

} // namespace platform::detail
