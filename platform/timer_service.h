// The timer service on IRQ0: routines called 1,193,182 / divisor times a second.
// Routines run inside platform::yield(), in the order of their due times.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t PitFrequency = 1193182;
constexpr int MaxTimerRoutines = 16;
using TimerRoutine = void (*)();

// Takes IRQ0. A second init without a close keeps the routines.
void timerInit();
// Gives IRQ0 back: every routine is dropped.
void timerClose();
bool timerActive();
// False when the service is not active or 16 routines are in already; a divisor of 0 counts
// as 65536, as on the PIT.
bool timerAddRoutine(TimerRoutine routine, uint32_t divisor);
// Not part of the DOS service (which never removes one); used by the kit's shutdown paths.
void timerRemoveRoutine(TimerRoutine routine);

// Microseconds until the next routine is due; UINT64_MAX when none.
uint64_t timerMicrosUntilDue();
// Microseconds until the last due time of any routine that lies no more than `slack` after
// the next one: waking then runs them all together, none later than the slack. 0 when a
// routine is due already; UINT64_MAX when none.
uint64_t timerMicrosUntilBatchDue(uint64_t slackMicros);
// Microseconds until the routine's n-th call from now (n from 1); 0 when that call is due
// already, UINT64_MAX when the routine is not in or n is 0.
uint64_t timerMicrosUntilCall(TimerRoutine routine, uint32_t n);

} // namespace platform
