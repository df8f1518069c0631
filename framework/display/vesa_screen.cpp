#include "framework/display/vesa_screen.h"

#include <cstring>

#include "framework/files/byte_order.h"
#include "framework/files/dos_services.h"
#include "framework/core/error.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t VbeOk = 0x004F;
constexpr uint32_t InfoBlockSize = 256;

bool vbeCall(platform::RealModeRegs& r) {
    return platform::simulateRealModeInterrupt(0x10, r) && r.ax() == VbeOk;
}

// A real-mode far pointer (offset, then segment) in the block, rewritten as a linear address.
void farPointerToLinear(uint8_t* block, int at) {
    uint32_t linear = uint32_t(bytes::le16(block + at + 2)) * 16 + bytes::le16(block + at);
    bytes::putLe32(block + at, linear);
}

// Calls a VBE function that fills a 256-byte block of conventional memory at ES:DI.
uint32_t readInfoBlock(uint16_t function, int mode, uint16_t& selector) {
    uint32_t linear = dosAlloc(InfoBlockSize, selector);
    if (linear == 0) return 0;
    platform::RealModeRegs r;
    r.setAx(function);
    r.setCx(uint16_t(mode));
    r.es = uint16_t(linear >> 4);
    r.setDi(uint16_t(linear & 0xF));
    if (!vbeCall(r) || !platform::mapLinear(linear, InfoBlockSize, true)) {
        dosFree(selector);
        selector = 0;
        return 0;
    }
    return linear;
}

} // namespace

bool vbePresent() {
    platform::RealModeRegs r;
    r.setAx(0x4F03);
    return vbeCall(r);
}

int vbeGetMode() {
    platform::RealModeRegs r;
    r.setAx(0x4F03);
    return vbeCall(r) ? int(r.bx()) : -1;
}

bool vbeSetMode(int mode) {
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(uint16_t(mode));
    return vbeCall(r);
}

bool vbeSetWindow(int window, int bank) {
    platform::RealModeRegs r;
    r.setAx(0x4F05);
    r.setBx(uint16_t(window & 0xFF));   // BH 0: set
    r.setDx(uint16_t(bank));
    return vbeCall(r);
}

uint32_t vbeGetModeInfo(int mode, uint16_t& selector) {
    uint32_t linear = readInfoBlock(0x4F01, mode, selector);
    if (linear) farPointerToLinear(platform::mapLinear(linear, InfoBlockSize, true), 12);
    return linear;
}

uint32_t vbeGetControllerInfo(uint16_t& selector) {
    uint32_t linear = readInfoBlock(0x4F00, 0, selector);
    if (linear) {
        uint8_t* block = platform::mapLinear(linear, InfoBlockSize, true);
        farPointerToLinear(block, 6);
        farPointerToLinear(block, 14);
    }
    return linear;
}

VesaScreen::VesaScreen(int requestedMode, int secondMode) {
    if (!vbePresent()) throw Error::format("No Vesa Bios installed!");
    savedMode = int16_t(vbeGetMode());
    mode = int16_t(requestedMode == -1 ? savedMode : requestedMode);

    uint16_t selector = 0;
    uint32_t info = vbeGetModeInfo(mode, selector);
    if (!info && secondMode != -1) {
        info = vbeGetModeInfo(secondMode, selector);
        if (info) mode = int16_t(secondMode);
    }
    if (!info) throw Error::format("Could not allocate real mode memory for Vesa Mode Info block");

    const uint8_t* block = platform::mapLinear(info, InfoBlockSize, false);
    windowABank = -1;
    windowBBank = -1;

    const uint8_t attributesA = block[2], attributesB = block[3];
    const uint32_t segmentA = bytes::le16(block + 8), segmentB = bytes::le16(block + 10);
    auto has = [](uint8_t attributes, uint8_t bits) { return (attributes & bits) == bits; };
    if (has(attributesA, 0x03)) {
        readWindow = 0;
    } else if (has(attributesB, 0x03)) {
        readWindow = 1;
    } else {
        dosFree(selector);
        throw Error::format("No readable VESA Window");
    }
    if (has(attributesA, 0x05)) {
        writeWindow = 0;
    } else if (has(attributesB, 0x05)) {
        writeWindow = 1;
    } else {
        dosFree(selector);
        throw Error::format("No writeable VESA Window");
    }
    readAddress = (readWindow == 0 ? segmentA : segmentB) * 16;
    writeAddress = (writeWindow == 0 ? segmentA : segmentB) * 16;

    uint32_t granularityKb = bytes::le16(block + 4), windowKb = bytes::le16(block + 6);
    // A BIOS that reports no sizes is taken to have the usual 64 KB windows rather than
    // dividing by zero.
    if (windowKb == 0) windowKb = 64;
    if (granularityKb == 0 || granularityKb > windowKb) granularityKb = windowKb;
    banksPerWindow = int16_t(windowKb / granularityKb);
    windowSize = windowKb * 1024;
    granularity = granularityKb * 1024;
    if (bytes::le16(block) & 0x02) {
        width = int16_t(bytes::le16(block + 18));
        height = int16_t(bytes::le16(block + 20));
    } else {
        width = 640;
        height = 480;
    }
    bytesPerLine = bytes::le16(block + 16);

    setRect(0, 0, 0, 0);
    dosFree(selector);
    vbeSetMode(mode);
}

VesaScreen::~VesaScreen() {
    if (savedMode != -1) vbeSetMode(savedMode);
}

void VesaScreen::setRect(int x_, int y_, int w_, int h_) {
    Rect::setRect(x_, y_, w_ == 0 ? width : w_, h_ == 0 ? height : h_);
}

void VesaScreen::setWindowABank(int bank) {
    platform::InterruptGuard guard;
    if (bank != windowABank && bank != -1) {
        windowABank = int16_t(bank);
        vbeSetWindow(0, bank);
    }
}

void VesaScreen::setWindowBBank(int bank) {
    platform::InterruptGuard guard;
    if (bank != windowBBank && bank != -1) {
        windowBBank = int16_t(bank);
        vbeSetWindow(1, bank);
    }
}

void VesaScreen::selectBank(int window, int bank) {
    if (window == 0) setWindowABank(bank);
    else setWindowBBank(bank);
}

int VesaScreen::putImage(const Image& image, Point p, Box b) {
    return copy(CopyKind::Put, const_cast<Image&>(image), 0, p, b);
}

int VesaScreen::putKeyedImage(const KeyedImage& image, Point p) {
    return copy(CopyKind::PutKeyed, const_cast<KeyedImage&>(image), image.keyColour, p, Box());
}

int VesaScreen::grabImage(Image& image, Point p) {
    return copy(CopyKind::Grab, image, 0, p, Box());
}

// One walk for the three copies: rows of the box, split where they cross the end of the
// window. Only a grab writes into the image.
int VesaScreen::copy(CopyKind kind, Image& image, uint8_t key, Point p, Box b) {
    if (b.w == 0) b = Box(0, 0, image.width, image.height);
    // The source is clipped too: a box reaching outside the image must not read past it.
    Rect source;
    source.setRect(0, 0, image.width, image.height);
    if (!image.pixels || source.clipSource(p, b) != 0) return -1;
    if (clipTarget(p, b) != 0) return -1;

    const bool reading = kind == CopyKind::Grab;
    const int window = reading ? readWindow : writeWindow;
    const uint32_t address = reading ? readAddress : writeAddress;
    const int remembered = bankOf(window);

    auto move = [&](uint8_t* imageRow, uint32_t windowOffset, uint32_t n) {
        if (n == 0) return;
        uint8_t* video = platform::mapLinear(address + windowOffset, n, !reading);
        if (!video) return;
        switch (kind) {
        case CopyKind::Put:
            memcpy(video, imageRow, n);
            break;
        case CopyKind::PutKeyed:
            for (uint32_t i = 0; i < n; ++i)
                if (imageRow[i] != key) video[i] = imageRow[i];
            break;
        case CopyKind::Grab:
            memcpy(imageRow, video, n);
            break;
        }
    };

    const uint32_t offset = uint32_t(p.y) * bytesPerLine + uint32_t(p.x);
    int bank = int(offset / granularity);
    selectBank(window, bank);
    int64_t position = offset % granularity;
    const int64_t size = windowSize;
    for (int row = 0; row < b.h; ++row) {
        uint8_t* imageRow = image.pixels + (b.y + row) * image.width + b.x;
        uint32_t left = uint32_t(b.w);
        int64_t at = position;
        // The row reaches the end of the window: copy up to it, move the window on by one
        // window's worth of banks and go on at its start. With rows narrower than a window
        // this splits a row once at most.
        while (at + left >= size) {
            uint32_t first = uint32_t(size - at);
            move(imageRow, uint32_t(at), first);
            imageRow += first;
            left -= first;
            bank += banksPerWindow;
            selectBank(window, bank);
            position -= size;
            at = 0;
        }
        move(imageRow, uint32_t(at), left);
        position += bytesPerLine;
        while (position >= size) {
            bank += banksPerWindow;
            selectBank(window, bank);
            position -= size;
        }
    }
    selectBank(window, remembered);
    return 0;
}
