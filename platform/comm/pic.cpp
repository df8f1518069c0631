#include "platform/comm/pic.h"

#include "platform/internal.h"

namespace platform {
namespace {

// Lines 3, 4, 5 and 7 masked, as the BIOS leaves a machine without those cards in use.
constexpr uint8_t DefaultMask = 0xB8;

struct PicRegs {
    uint8_t mask = DefaultMask;
    uint8_t latched = 0;     // edge-latched requests
    uint8_t levels = 0;      // the lines as the devices drive them now
    uint8_t inService = 0;
    uint8_t readSelect = 0;  // 0 IRR, 1 ISR
    bool pollPending = false;
    bool delivering = false;
    InterruptHandler vectors[8] = {};
};

PicRegs& pic() {
    static PicRegs p;
    return p;
}

int highestBit(uint8_t bits) {
    for (int i = 0; i < 8; ++i)
        if (bits & (1u << i)) return i;
    return -1;
}

// Lines at or above the priority of the highest line in service are held back.
uint8_t blockedByService(uint8_t inService) {
    int level = highestBit(inService);
    if (level < 0) return 0;
    return uint8_t(0xFF << level);
}

} // namespace

InterruptHandler getInterruptVector(uint8_t vector) {
    if (vector < 0x08 || vector > 0x0F) return nullptr;
    return pic().vectors[vector - 0x08];
}

void setInterruptVector(uint8_t vector, InterruptHandler handler) {
    if (vector < 0x08 || vector > 0x0F) return;
    pic().vectors[vector - 0x08] = handler;
}

PicState picState() {
    const PicRegs& p = pic();
    return PicState{p.mask, p.latched, p.inService};
}

namespace detail {

void picSetLevels(uint8_t levels) {
    PicRegs& p = pic();
    levels &= 0xFC;
    p.latched |= uint8_t(levels & ~p.levels);
    p.levels = levels;
}

bool picPortOut(uint16_t port, uint8_t value) {
    PicRegs& p = pic();
    if (port == 0x21) {
        p.mask = value;
        return true;
    }
    if (port != 0x20) return false;
    if (value & 0x10) {             // ICW1: a new initialisation; the rest of it is not modelled
        p.mask = 0;
        p.inService = 0;
        p.latched = 0;
        p.readSelect = 0;
    } else if ((value & 0x18) == 0x08) {   // OCW3
        if (value & 0x04) p.pollPending = true;
        if (value & 0x02) p.readSelect = value & 0x01;
    } else {                                // OCW2
        switch (value & 0xE0) {
        case 0x20: {                        // non-specific end of interrupt
            int level = highestBit(p.inService);
            if (level >= 0) p.inService = uint8_t(p.inService & ~(1u << level));
            break;
        }
        case 0x60:                          // specific end of interrupt
            p.inService = uint8_t(p.inService & ~(1u << (value & 7)));
            break;
        default:
            break;
        }
    }
    return true;
}

bool picPortIn(uint16_t port, uint8_t& value) {
    PicRegs& p = pic();
    if (port == 0x21) {
        value = p.mask;
        return true;
    }
    if (port != 0x20) return false;
    if (p.pollPending) {
        // A poll acknowledges the highest unmasked request as an interrupt cycle would.
        p.pollPending = false;
        uint8_t ready = uint8_t(p.latched & ~p.mask & ~blockedByService(p.inService));
        int level = highestBit(ready);
        if (level < 0) {
            value = 0;
        } else {
            p.latched = uint8_t(p.latched & ~(1u << level));
            p.inService = uint8_t(p.inService | (1u << level));
            value = uint8_t(0x80 | level);
        }
        return true;
    }
    // The request register shows the lines as they stand.
    value = p.readSelect ? p.inService : p.levels;
    return true;
}

void picDeliver() {
    PicRegs& p = pic();
    if (p.delivering) return;
    p.delivering = true;
    for (int guard = 0; guard < 64; ++guard) {
        uint8_t ready = uint8_t(p.latched & ~p.mask & ~blockedByService(p.inService));
        int level = highestBit(ready);
        if (level < 0) break;
        p.latched = uint8_t(p.latched & ~(1u << level));
        p.inService = uint8_t(p.inService | (1u << level));
        InterruptHandler handler = p.vectors[level];
        if (handler) handler();
        else p.inService = uint8_t(p.inService & ~(1u << level));
        if (!interruptsEnabled()) break;
    }
    p.delivering = false;
}

void picReset() { pic() = PicRegs{}; }

} // namespace detail
} // namespace platform
