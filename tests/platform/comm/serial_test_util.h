// Helpers shared by the serial-port and modem tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/comm/serial_ports.h"
#include "platform/devices/video_card.h"

namespace serialtest {

inline uint16_t base(int com) { return platform::ComPortBases[com]; }
inline void reg(int com, int offset, uint8_t value) { platform::outPort(uint16_t(base(com) + offset), value); }
inline uint8_t reg(int com, int offset) { return platform::inPort(uint16_t(base(com) + offset)); }

// Yields until done() or the virtual deadline passes.
inline bool yieldUntil(const std::function<bool()>& done, uint64_t virtualMillis = 5000) {
    uint64_t end = platform::nowMicros() + virtualMillis * 1000;
    while (!done()) {
        if (platform::nowMicros() >= end) return false;
        platform::yield();
    }
    return true;
}

// Sets the divisor for 9600 baud, 8N1, DTR, RTS and OUT2 (no interrupts enabled).
inline void openPolled(int com) {
    reg(com, 3, 0x80);
    reg(com, 0, 12);
    reg(com, 1, 0);
    reg(com, 3, 0x03);
    reg(com, 4, 0x0B);
}

// Every byte the UART has received, read by polling the line status.
inline std::string drain(int com) {
    std::string out;
    while (reg(com, 5) & 0x01) out.push_back(char(reg(com, 0)));
    return out;
}

inline void sendText(int com, const std::string& text) {
    for (char c : text) reg(com, 0, uint8_t(c));
}

// Collects what a port receives until it contains want.
inline bool receiveUntil(int com, const std::string& want, std::string& got, uint64_t virtualMillis = 5000) {
    return yieldUntil([&] {
        got += drain(com);
        return got.find(want) != std::string::npos;
    }, virtualMillis);
}

} // namespace serialtest
