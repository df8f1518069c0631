// The sound kit's Timer Service: owns IRQ0 and calls up to 16 routines, each
// 1,193,182 / divisor times a second, from the timer interrupt.
#pragma once
#include <cstdint>

#include "platform/timer_service.h"

using KitTimerRoutine = platform::TimerRoutine;

// Takes IRQ0.
void timerInit();
// Gives IRQ0 back; every routine is dropped.
void timerClose();
// False when the service is not started or holds 16 routines already.
bool timerAddRoutine(KitTimerRoutine routine, uint32_t divisor);
