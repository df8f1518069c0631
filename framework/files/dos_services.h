// DOS break and critical-error handlers, and conventional memory from the DOS extender.
#pragma once
#include <cstdint>

// Ctrl-C and Ctrl-Break are ignored and critical errors fail the call instead of asking.
void installDosHandlers();
// Conventional memory of at least size bytes (whole 16-byte paragraphs): its linear address
// (segment x 16) with its selector, or 0 with selector 0 when the host refuses.
uint32_t dosAlloc(uint32_t size, uint16_t& selector);
void dosFree(uint16_t selector);
