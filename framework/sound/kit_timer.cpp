/*
 * Forwards each timer call unchanged to the platform's timer service.
 */
#include "framework/sound/kit_timer.h"

void timerInit() { platform::timerInit(); }

void timerClose() { platform::timerClose(); }

bool timerAddRoutine(KitTimerRoutine routine, uint32_t divisor) {
    return platform::timerAddRoutine(routine, divisor);
}
