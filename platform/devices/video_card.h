// The video card: 8-bit video memory behind banked windows (VBE 4F00h-4F05h through the
// video BIOS, see machine.h), mode 0x101 (640 x 480) and mode 0x13 (320 x 200, linear at
// 0xA0000), the DAC ports and the retrace bit.
#pragma once
#include <cstdint>

namespace platform {

// Port I/O. Served: 0x3C6 (pixel mask), 0x3C7 (DAC read index), 0x3C8 (DAC write index),
// 0x3C9 (DAC data, 6-bit, red-green-blue, the index advancing after blue), 0x3DA (input
// status: bit 3 vertical retrace, bit 0 display disabled). Other ports read 0xFF.
void outPort(uint16_t port, uint8_t value);
uint8_t inPort(uint16_t port);

// How the card presents its windows; settable for tests before a mode is set.
struct VideoCardConfig {
    uint32_t memoryKb = 1024;
    uint16_t granularityKb = 64;
    uint16_t windowSizeKb = 64;
    uint8_t windowAAttributes = 0x07;   // bit 0 present, bit 1 readable, bit 2 writable
    uint8_t windowBAttributes = 0x00;
    uint16_t windowASegment = 0xA000;
    uint16_t windowBSegment = 0xA000;
    bool vbePresent = true;
};
void configureVideoCard(const VideoCardConfig& config);
const VideoCardConfig& videoCardConfig();

// What the back-ends and the tests see of the card.
struct DisplayState {
    uint16_t mode;            // 0x03 text, 0x13, 0x101
    int width, height;        // 0 x 0 in text mode
    uint32_t bytesPerLine;
    const uint8_t* memory;    // the start of the visible page
    const uint8_t* dac;       // 256 x 3 six-bit entries
    uint8_t pixelMask;
};
DisplayState displayState();
// The bank set in a window (0 A, 1 B) by the last 4F05h.
uint16_t windowBank(int window);
// Counts 4F05h calls that changed a bank: tests check how a copy crosses windows.
uint32_t bankSwitchCount();
// Whole video memory, for tests.
uint8_t* videoMemory();
uint32_t videoMemorySize();

// Changes since the back-end last looked (set by writes through the window and by DAC writes):
// whether there are any, and the same while clearing them.
bool displayDirty();
bool takeDisplayDirty();

// Where video memory was written through the windows since the presenter last looked: the
// bytes [from, to) of video memory (empty when from == to), or all of it after a mode set.
struct DisplayWrites {
    uint32_t from = 0, to = 0;
    bool whole = false;
};
DisplayWrites takeDisplayWrites();

} // namespace platform
