// The animation player's screen: a VGA mode set through the video BIOS, frames copied straight
// into its frame buffer, the palette written to the DAC. No VESA screen, no dirty rectangles.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"

class TickTimer;

constexpr int16_t VgaMode320x200 = 0x13;
constexpr uint32_t VgaFrameBuffer = 0xA0000;

class VgaDisplay {
public:
    // Remembers the current mode and sets the requested one (an Error when the card refuses),
    // with a black border.
    explicit VgaDisplay(int16_t mode);
    // Back to the mode there was before, or the text mode when that cannot be set again.
    ~VgaDisplay();
    VgaDisplay(const VgaDisplay&) = delete;
    VgaDisplay& operator=(const VgaDisplay&) = delete;

    // Places a frame of that size: centred down the screen when asked, and always across. An
    // Error when it does not fit. Does nothing outside mode 0x13.
    void fitFrame(int frameHeight, int frameWidth, bool centre);
    // Copies the frame to where fitFrame placed it, line by line at the mode's stride.
    void showFrame(const Image& image);

    int16_t previousMode = 0;
    int16_t mode = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint32_t framePosition = VgaFrameBuffer;   // linear address of the frame's top left

private:
    int frameWidth_ = 0;
    int frameHeight_ = 0;
};

// Waits for the beam's vertical retrace (returns at once on a card without the status port).
// The card reports a retrace that began since the last read even when the read comes late, so
// each frame shown after this wait has a retrace of its own: never more than 70 a second.
void waitVerticalRetrace();
// Writes count RGB triples of 6-bit components to the DAC from entry first on.
void setVgaPalette(int first, int count, const uint8_t* rgb);

// The program's display in mode 0x13 and its tick timer, made and deleted together; the
// display goes first, so the text mode is back before the timer lets go of the interrupt.
VgaDisplay& startDisplay();
void stopDisplay();
