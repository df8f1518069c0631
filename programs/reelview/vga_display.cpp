#include "programs/reelview/vga_display.h"

#include <cstring>
#include <memory>

#include "framework/core/error.h"
#include "framework/core/tick_timer.h"
#include "platform/devices/video_card.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t VideoBios = 0x10;
constexpr int16_t TextMode = 0x03;
constexpr uint16_t InputStatusPort = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint16_t DacMaskPort = 0x3C6;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;

int16_t currentMode() {
    platform::RealModeRegs regs;
    regs.setAx(0x0F00);
    platform::simulateRealModeInterrupt(VideoBios, regs);
    return int16_t(regs.ax() & 0xFF);
}

// The BIOS's set-mode function says nothing of failure: the mode it reports afterwards does.
bool setMode(int16_t mode) {
    platform::RealModeRegs regs;
    regs.setAx(uint16_t(mode & 0xFF));
    platform::simulateRealModeInterrupt(VideoBios, regs);
    return currentMode() == mode;
}

std::unique_ptr<VgaDisplay> programDisplay;
std::unique_ptr<TickTimer> programTimer;

} // namespace

VgaDisplay::VgaDisplay(int16_t requested) {
    previousMode = currentMode();
    if (requested < 0 || requested > 0x7F || !setMode(requested)) throw Error::format("Unable to set video mode");
    platform::RealModeRegs regs;
    regs.setAx(0x1001);   // the overscan colour, black
    regs.setBx(0);
    platform::simulateRealModeInterrupt(VideoBios, regs);
    mode = requested;
    if (mode == VgaMode320x200) {
        width = 320;
        height = 200;
    }
}

VgaDisplay::~VgaDisplay() {
    if (!setMode(previousMode)) setMode(TextMode);
}

void VgaDisplay::fitFrame(int frameHeight, int frameWidth, bool centre) {
    framePosition = VgaFrameBuffer;
    frameWidth_ = frameHeight_ = 0;
    if (mode != VgaMode320x200) return;
    if (frameHeight > height || frameWidth > width)
        throw Error::format("Flic file is tooo big to display in this mode");
    if (centre) framePosition += uint32_t((height - frameHeight) / 2) * uint32_t(width);
    // Narrower frames are centred across too, line by line, rather than wrapped.
    framePosition += uint32_t(width - frameWidth) / 2;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
}

void VgaDisplay::showFrame(const Image& image) {
    if (image.empty()) return;
    const int w = image.width < frameWidth_ ? image.width : frameWidth_;
    const int h = image.height < frameHeight_ ? image.height : frameHeight_;
    if (w <= 0 || h <= 0) return;
    const uint32_t stride = uint32_t(width);
    const uint32_t span = uint32_t(h - 1) * stride + uint32_t(w);
    uint8_t* out = platform::mapLinear(framePosition, span, true);
    if (!out) return;
    if (w == width) {
        memcpy(out, image.pixels, size_t(w) * size_t(h));
        return;
    }
    for (int y = 0; y < h; ++y) memcpy(out + size_t(y) * stride, image.row(y), size_t(w));
}

void waitVerticalRetrace() {
    uint8_t status = platform::inPort(InputStatusPort);
    if (status == 0xFF) return;
    while (!(status & VerticalRetrace)) status = platform::inPort(InputStatusPort);
}

void setVgaPalette(int first, int count, const uint8_t* rgb) {
    platform::outPort(DacMaskPort, 0xFF);
    for (int i = 0; i < count; ++i) {
        platform::outPort(DacWriteIndexPort, uint8_t(first + i));
        for (int k = 0; k < 3; ++k) platform::outPort(DacDataPort, rgb[i * 3 + k]);
    }
}

VgaDisplay& startDisplay() {
    stopDisplay();
    programDisplay = std::make_unique<VgaDisplay>(VgaMode320x200);
    programTimer = std::make_unique<TickTimer>();
    return *programDisplay;
}

void stopDisplay() {
    programDisplay.reset();
    programTimer.reset();
}
