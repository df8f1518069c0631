// The display behind the VESA BIOS: a VBE mode set through the video BIOS, and copies of
// images to and from it through the card's banked memory windows.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"
#include "framework/graphics/rect.h"

// VBE calls through the video BIOS (real-mode interrupt 0x10). Each succeeds when the call
// did not fail and AX came back as 0x004F.
bool vbePresent();
// The current mode, or -1.
int vbeGetMode();
bool vbeSetMode(int mode);
bool vbeSetWindow(int window, int bank);
// Reads the mode information block into 256 bytes of conventional memory; returns its linear
// address and its selector (free it with dosFree), or 0 when the call failed.
uint32_t vbeGetModeInfo(int mode, uint16_t& selector);
// The controller information block likewise, its OEM text and mode list pointers turned into
// linear addresses; 0 on failure.
uint32_t vbeGetControllerInfo(uint16_t& selector);

class VesaScreen : public Rect {
public:
    // Opens the mode, or the second one when the first has no mode information (-1: none).
    // A first mode of -1 keeps the current mode. Throws an Error when there is no VBE, no
    // mode information or no readable or writable window.
    VesaScreen(int mode, int secondMode);
    // Sets the mode that was current before.
    ~VesaScreen() override;
    VesaScreen(const VesaScreen&) = delete;
    VesaScreen& operator=(const VesaScreen&) = delete;

    // A width or height of 0 means the mode's full width or height.
    void setRect(int x, int y, int w, int h) override;

    void setWindowABank(int bank);
    void setWindowBBank(int bank);

    // Box b of the image (all of it when b.w is 0) to point p of the display, clipped.
    // 0, or -1 when nothing was left to copy.
    int putImage(const Image& image, Point p, Box b);
    // The whole keyed image to p, leaving the display unchanged under key-colour pixels.
    int putKeyedImage(const KeyedImage& image, Point p);
    // Fills the image from the display area of its size at p, clipped, through the read window.
    int grabImage(Image& image, Point p);

    int16_t savedMode = -1;
    int16_t mode = -1;
    int16_t windowABank = -1;
    int16_t windowBBank = -1;
    uint8_t readWindow = 0;    // 0 window A, 1 window B
    uint8_t writeWindow = 0;
    int16_t banksPerWindow = 1;
    uint32_t windowSize = 0;   // bytes
    uint32_t granularity = 0;  // bytes
    int16_t width = 0;
    int16_t height = 0;
    uint32_t bytesPerLine = 0;
    uint32_t readAddress = 0;  // linear address of the read window
    uint32_t writeAddress = 0; // linear address of the write window

private:
    enum class CopyKind { Put, PutKeyed, Grab };
    int copy(CopyKind kind, Image& image, uint8_t key, Point p, Box b);
    void selectBank(int window, int bank);
    int16_t bankOf(int window) const { return window == 0 ? windowABank : windowBBank; }
};
