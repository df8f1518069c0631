/*
 * Wraps the platform's DOS services: Ctrl-C and critical-error handling, and conventional memory
 * blocks that are allocated by paragraph count and freed by selector.
 */
#include "framework/files/dos_services.h"

#include "platform/machine.h"

void installDosHandlers() {
    platform::ignoreBreak();
    platform::failCriticalErrors();
}

uint32_t dosAlloc(uint32_t size, uint16_t& selector) {
    selector = 0;
    // Rounds up: 100 bytes is 6 paragraphs with 4 bytes over, so 7 paragraphs.
    uint32_t paragraphs = size / 16 + (size % 16 != 0 ? 1 : 0);
    // Conventional memory is counted in 16-bit paragraphs: larger requests cannot be met.
    if (paragraphs > 0xFFFF) return 0;
    uint16_t segment = 0;
    uint16_t sel = 0;
    if (!platform::allocateDosMemory(static_cast<uint16_t>(paragraphs), segment, sel)) return 0;
    selector = sel;
    return uint32_t(segment) * 16;
}

void dosFree(uint16_t selector) { platform::freeDosMemory(selector); }
