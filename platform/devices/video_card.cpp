/*
 * Emulates a video card with text mode 03h, mode 13h and the banked VBE mode 101h (640x480).
 * CardState holds the configured memory, the mode, the two window banks and the DAC. Programs
 * reach that state through videoInterrupt (BIOS functions AH 00h, 0Fh and 4Fh), the DAC and status
 * ports in outPort and inPort, and videoWindow, which maps a linear address onto the memory
 * through the current mode and bank. Every visible change sets dirty, which the display side reads
 * and clears with takeDisplayDirty.
 */
#include "platform/devices/video_card.h"

#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/machine.h"

namespace platform {
namespace {

constexpr uint16_t VbeOk = 0x004F;
constexpr uint16_t VbeFailed = 0x014F;
constexpr uint16_t VbeModeSvga640 = 0x101;
constexpr uint64_t RefreshMicros = 14286;      // 70 Hz
// The first 1400 µs of each 14286 µs frame count as retrace.
constexpr uint64_t RetraceMicros = 1400;

struct CardState {
    VideoCardConfig config;
    std::vector<uint8_t> memory;
    uint16_t mode = 0x03;
    // Current bank of windows A and B, in units of the granularity.
    uint16_t bank[2] = {0, 0};
    uint32_t bankSwitches = 0;
    uint8_t dac[256 * 3] = {};
    uint8_t pixelMask = 0xFF;
    int dacWriteIndex = 0, dacReadIndex = 0;
    // Each DAC entry has three components; a component counter at 3 moves its index to the next
    // entry.
    int dacWriteComponent = 0, dacReadComponent = 0;
    bool dirty = false;
    // Time of the last status-port read, used to see whether a retrace began since then.
    uint64_t lastRetraceRead = 0;
};

CardState& card() {
    static CardState c;
    return c;
}

void allocateMemory(CardState& c) {
    // memoryKb of zero gives no memory, so every windowed access fails.
    c.memory.assign(size_t(c.config.memoryKb) * 1024, 0);
}

int modeWidth(uint16_t mode) { return mode == VbeModeSvga640 ? 640 : mode == 0x13 ? 320 : 0; }
int modeHeight(uint16_t mode) { return mode == VbeModeSvga640 ? 480 : mode == 0x13 ? 200 : 0; }

bool setMode(uint16_t requested) {
    CardState& c = card();
    // Bit 15 asks to keep the memory contents; masking with 0x3FFF strips bits 14 and 15 from the
    // mode number.
    uint16_t mode = requested & 0x3FFF;
    bool keep = (requested & 0x8000) != 0;
    if (mode != 0x03 && mode != 0x13 && mode != VbeModeSvga640) return false;
    c.mode = mode;
    // Every mode set returns both windows to bank 0.
    c.bank[0] = c.bank[1] = 0;
    if (!keep) std::fill(c.memory.begin(), c.memory.end(), 0);
    if (mode == 0x13 || mode == 0x03) {
        // The BIOS loads its default palette on a mode set; a black one serves here.
        memset(c.dac, 0, sizeof c.dac);
    }
    c.dirty = true;
    return true;
}

using detail::storeWord;

bool vbeControllerInfo(RealModeRegs& r) {
    CardState& c = card();
    // The buffer address is ES:DI in real mode, using the low 16 bits of EDI.
    uint32_t linear = uint32_t(r.es) * 16 + (r.edi & 0xFFFF);
    uint8_t* p = mapLinear(linear, 256, true);
    if (!p) return false;
    memset(p, 0, 256);
    memcpy(p, "VESA", 4);
    storeWord(p + 4, 0x0102);
    // The OEM text and the mode list live in the block's reserved area.
    const char oem[] = "MRK Virtual VGA";
    memcpy(p + 0x40, oem, sizeof oem);
    uint32_t oemAddress = linear + 0x40;
    // Far pointers are stored offset first, then segment, with the linear address split into a
    // segment and an offset below 16. Example: linear 0x12385 gives segment 0x1238, offset 0x5.
    storeWord(p + 6, uint16_t(oemAddress & 0xF));
    storeWord(p + 8, uint16_t(oemAddress >> 4));
    storeWord(p + 0x60, VbeModeSvga640);
    // The mode list holds one mode and ends with 0xFFFF.
    storeWord(p + 0x62, 0xFFFF);
    uint32_t listAddress = linear + 0x60;
    storeWord(p + 14, uint16_t(listAddress & 0xF));
    storeWord(p + 16, uint16_t(listAddress >> 4));
    // Memory is reported in 64 KB units: 1024 KB gives 16.
    storeWord(p + 18, uint16_t(c.config.memoryKb / 64));
    r.setAx(VbeOk);
    return true;
}

bool vbeModeInfo(RealModeRegs& r) {
    CardState& c = card();
    uint16_t mode = r.cx() & 0x3FFF;
    // Only mode 101h has information; any other mode is refused, and the call still counts as
    // handled.
    if (mode != VbeModeSvga640) {
        r.setAx(VbeFailed);
        return true;
    }
    uint32_t linear = uint32_t(r.es) * 16 + (r.edi & 0xFFFF);
    uint8_t* p = mapLinear(linear, 256, true);
    if (!p) {
        r.setAx(VbeFailed);
        return true;
    }
    memset(p, 0, 256);
    storeWord(p + 0, 0x001B);   // supported, extended info, colour, graphics
    p[2] = c.config.windowAAttributes;
    p[3] = c.config.windowBAttributes;
    storeWord(p + 4, c.config.granularityKb);
    storeWord(p + 6, c.config.windowSizeKb);
    storeWord(p + 8, c.config.windowASegment);
    storeWord(p + 10, c.config.windowBSegment);
    storeWord(p + 16, 640);
    storeWord(p + 18, 640);
    storeWord(p + 20, 480);
    p[22] = 8;    // character cell
    p[23] = 16;
    p[24] = 1;    // planes
    p[25] = 8;    // bits per pixel
    p[26] = 1;    // banks
    p[27] = 4;    // packed pixel
    r.setAx(VbeOk);
    return true;
}

// Which window serves an access at this linear address, and its bank.
bool windowFor(uint32_t linear, uint32_t length, bool forWrite, uint32_t& offset) {
    CardState& c = card();
    uint32_t windowBytes = uint32_t(c.config.windowSizeKb) * 1024;
    uint32_t granularity = uint32_t(c.config.granularityKb) * 1024;
    // A window must have bit 0 set, plus bit 1 for a read or bit 2 for a write.
    const uint8_t need = forWrite ? 0x05 : 0x03;
    const uint8_t attrs[2] = {c.config.windowAAttributes, c.config.windowBAttributes};
    const uint16_t segs[2] = {c.config.windowASegment, c.config.windowBSegment};
    // Window A is tried before window B, so where both cover an address, A's bank is used.
    for (int w = 0; w < 2; ++w) {
        if ((attrs[w] & need) != need) continue;
        uint32_t base = uint32_t(segs[w]) * 16;
        // The access must lie entirely inside the window; one that runs past its end is refused.
        if (linear < base || uint64_t(linear) + length > uint64_t(base) + windowBytes) continue;
        // Example: with 64 KB granularity, bank 3 and a window at segment 0xA000, linear 0xA0010
        // maps to offset 3 * 65536 + 0x10 = 0x30010.
        offset = uint32_t(c.bank[w]) * granularity + (linear - base);
        return true;
    }
    return false;
}

} // namespace

void outPort(uint16_t port, uint8_t value) {
    init();
    CardState& c = card();
    switch (port) {
    case 0x3C6:
        c.pixelMask = value;
        c.dirty = true;
        break;
    case 0x3C7:
        c.dacReadIndex = value;
        c.dacReadComponent = 0;
        break;
    case 0x3C8:
        c.dacWriteIndex = value;
        c.dacWriteComponent = 0;
        break;
    case 0x3C9:
        // Only 6 bits are stored, so writing 0xFF keeps 0x3F.
        c.dac[c.dacWriteIndex * 3 + c.dacWriteComponent] = value & 0x3F;
        if (++c.dacWriteComponent == 3) {
            c.dacWriteComponent = 0;
            // After the third component the index moves to the next entry, wrapping from 255 to 0.
            c.dacWriteIndex = (c.dacWriteIndex + 1) & 0xFF;
        }
        c.dirty = true;
        break;
    default:
        // Any other port is handed to the serial emulation.
        detail::serialPortOut(port, value);
        break;
    }
}

uint8_t inPort(uint16_t port) {
    init();
    CardState& c = card();
    switch (port) {
    case 0x3C6:
        return c.pixelMask;
    case 0x3C9: {
        // Reads keep their own index and component, apart from the write side's.
        uint8_t v = c.dac[c.dacReadIndex * 3 + c.dacReadComponent];
        if (++c.dacReadComponent == 3) {
            c.dacReadComponent = 0;
            c.dacReadIndex = (c.dacReadIndex + 1) & 0xFF;
        }
        return v;
    }
    case 0x3DA: {
        // A program that reads the status port is waiting for the beam: let time pass. A
        // retrace that began since the last read is reported even when the read comes late,
        // so a waiting loop can never miss every one.
        yield();
        uint64_t now = nowMicros();
        uint64_t frame = now / RefreshMicros;
        bool inRetrace = now % RefreshMicros < RetraceMicros;
        bool passed = frame != c.lastRetraceRead / RefreshMicros;
        c.lastRetraceRead = now;
        // Example: after a read at 20000 µs (frame 1), a read at 30000 µs is frame 2 and 1428 µs
        // into it, past retrace, yet passed makes it 0x09; a read at 30100 µs then gives 0.
        return (inRetrace || passed) ? 0x09 : 0x00;
    }
    default: {
        // Ports nobody handles read as 0xFF.
        uint8_t value = 0xFF;
        detail::serialPortIn(port, value);
        return value;
    }
    }
}

void configureVideoCard(const VideoCardConfig& config) {
    init();
    CardState& c = card();
    c.config = config;
    // Zero sizes become 64 KB so that window and bank arithmetic never works on zero.
    if (c.config.granularityKb == 0) c.config.granularityKb = 64;
    if (c.config.windowSizeKb == 0) c.config.windowSizeKb = 64;
    // Reallocating zeroes the memory and the banks go back to 0, while the mode is kept.
    allocateMemory(c);
    c.bank[0] = c.bank[1] = 0;
}

const VideoCardConfig& videoCardConfig() { return card().config; }

DisplayState displayState() {
    init();
    CardState& c = card();
    DisplayState d;
    d.mode = c.mode;
    d.width = modeWidth(c.mode);
    d.height = modeHeight(c.mode);
    // One byte per pixel; text mode reports width and height 0.
    d.bytesPerLine = uint32_t(d.width);
    d.memory = c.memory.data();
    d.dac = c.dac;
    d.pixelMask = c.pixelMask;
    return d;
}

// window & 1 turns any argument into window 0 or 1.
uint16_t windowBank(int window) { return card().bank[window & 1]; }
uint32_t bankSwitchCount() { return card().bankSwitches; }
uint8_t* videoMemory() {
    init();
    return card().memory.data();
}
uint32_t videoMemorySize() { return uint32_t(card().memory.size()); }

// Read and clear: each change is reported once.
bool takeDisplayDirty() {
    CardState& c = card();
    bool d = c.dirty;
    c.dirty = false;
    return d;
}

namespace detail {

bool displayDirtyPeek() { return card().dirty; }

uint8_t* videoWindow(uint32_t linear, uint32_t length, bool forWrite) {
    CardState& c = card();
    // Text mode maps no graphics memory.
    if (c.mode == 0x03) return nullptr;
    uint32_t offset;
    if (c.mode == 0x13) {
        // Mode 13h: the first 64 KB of video memory, linear at 0xA0000.
        if (linear < 0xA0000 || uint64_t(linear) + length > 0xB0000) return nullptr;
        offset = linear - 0xA0000;
    } else if (!windowFor(linear, length, forWrite, offset)) {
        return nullptr;
    }
    // A bank that reaches past the end of memory gives null instead of an out-of-range pointer.
    if (uint64_t(offset) + length > c.memory.size()) return nullptr;
    // Mapping for write marks the display dirty even if no byte then changes.
    if (forWrite) c.dirty = true;
    return c.memory.data() + offset;
}

bool videoInterrupt(RealModeRegs& r) {
    CardState& c = card();
    uint16_t ax = r.ax();
    if ((ax >> 8) == 0x00) {   // set a BIOS mode
        // AL bit 7 (keep memory) moves to bit 15 as setMode expects. Example: AX 0x0093 sets mode
        // 13h and keeps memory. An unknown mode is ignored silently.
        setMode(uint16_t(ax & 0x7F) | ((ax & 0x80) ? 0x8000 : 0));
        return true;
    }
    if ((ax >> 8) == 0x0F) {   // get the BIOS mode
        // AH reports 80 columns, and mode 101h is reported as 0x62.
        r.setAx(uint16_t((80 << 8) | (c.mode == VbeModeSvga640 ? 0x62 : c.mode)));
        return true;
    }
    // Without VBE, every AH 4Fh call is left unanswered, like any other unknown function.
    if (!c.config.vbePresent || (ax >> 8) != 0x4F) {
        return true;   // the BIOS leaves AX alone for what it does not know
    }
    switch (ax & 0xFF) {
    case 0x00:
        if (!vbeControllerInfo(r)) r.setAx(VbeFailed);
        return true;
    case 0x01:
        return vbeModeInfo(r);
    case 0x02:
        r.setAx(setMode(r.bx()) ? VbeOk : VbeFailed);
        return true;
    case 0x03:
        r.setBx(c.mode);
        r.setAx(VbeOk);
        return true;
    case 0x04:
        // Save/restore state: nothing here needs saving.
        if ((r.dx() & 0xFF) == 0) r.setBx(1);
        r.setAx(VbeOk);
        return true;
    case 0x05: {
        int window = r.bx() & 0xFF;
        if (window > 1) {
            r.setAx(VbeFailed);
            return true;
        }
        // BH 1 reads the window's bank into DX instead of setting it.
        if ((r.bx() >> 8) == 1) {
            r.setDx(c.bank[window]);
            r.setAx(VbeOk);
            return true;
        }
        uint32_t granularity = uint32_t(c.config.granularityKb) * 1024;
        // Example: with 64 KB granularity and 1 MB of memory, banks 0..15 are accepted and DX 16
        // fails.
        if (uint64_t(r.dx()) * granularity >= c.memory.size()) {
            r.setAx(VbeFailed);
            return true;
        }
        // Only a real change counts as a bank switch.
        if (c.bank[window] != r.dx()) {
            c.bank[window] = r.dx();
            ++c.bankSwitches;
        }
        r.setAx(VbeOk);
        return true;
    }
    default:
        r.setAx(VbeFailed);
        return true;
    }
}

// Restores the default configuration, text mode, a black palette and cleared counters; the memory
// is reallocated from that configuration.
void videoReset() {
    CardState& c = card();
    c.config = VideoCardConfig();
    allocateMemory(c);
    c.mode = 0x03;
    c.bank[0] = c.bank[1] = 0;
    c.bankSwitches = 0;
    memset(c.dac, 0, sizeof c.dac);
    c.pixelMask = 0xFF;
    c.dacWriteIndex = c.dacReadIndex = 0;
    c.dacWriteComponent = c.dacReadComponent = 0;
    c.dirty = false;
    c.lastRetraceRead = 0;
}

} // namespace detail
} // namespace platform
