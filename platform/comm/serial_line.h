// What is at the far end of a UART: a cable or a modem. Not for use outside platform/.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/comm/serial_ports.h"

namespace platform::detail {

constexpr uint8_t MsrCts = 0x10, MsrDsr = 0x20, MsrRi = 0x40, MsrDcd = 0x80;

class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Socket work and timers; from yield, interrupts enabled or not.
    virtual void poll(uint64_t nowMicros) = 0;
    // The UART's DTR and RTS outputs.
    virtual void controlChanged(bool dtr, bool rts) = 0;
    // A byte the UART sends; canSend false holds the transmitter.
    virtual void send(uint8_t byte) = 0;
    virtual bool canSend() const = 0;
    virtual bool hasByte() const = 0;
    virtual uint8_t takeByte() = 0;
    // The modem-status lines: MsrCts | MsrDsr | MsrRi | MsrDcd.
    virtual uint8_t statusLines() const = 0;
    virtual bool connected() const = 0;
    virtual uint16_t listenPort() const { return 0; }
};

std::unique_ptr<SerialLine> makeCableLine(const ComPortSettings& settings, int streamFd);
// baud tells the modem the rate the UART is set to, for its CONNECT result.
std::unique_ptr<SerialLine> makeModemLine(const ComPortSettings& settings, std::function<uint32_t()> baud);

} // namespace platform::detail
