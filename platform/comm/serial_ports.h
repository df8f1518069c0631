// The four COM ports: 8250, 16450 or 16550 UARTs at 0x3F8, 0x2F8, 0x3E8 and 0x2E8, reached
// through inPort/outPort (video_card.h) and interrupting through the 8259 (pic.h).
//
// What is at the other end of a port's wires is a setting of the machine:
//   - nothing: the UART is there, no cable (CTS, DSR and DCD low);
//   - a cable: a TCP connection on the host (one end listens, the other connects, or "auto":
//     connect, and listen when nobody answers), or a stream socket handed in (a socket pair
//     in tests). The cable is plugged while DTR is up; CTS, DSR and DCD follow the connection
//     and a DTR drop closes it;
//   - a Hayes-style modem (modem.h) that dials and answers over TCP.
// Bytes move instantly: the UART's holding register empties as soon as the byte is written,
// unless the host connection is backed up.
//
// Environment, read at start-up and by resetHeadless():
//   MRK_COM1..MRK_COM4   none | idle | cable | auto:HOST:PORT | listen:HOST:PORT |
//                        connect:HOST:PORT | modem | modem:HOST:PORT (where it waits for calls)
//   MRK_COMn_UART        8250 | 16450 | 16550        MRK_COMn_IRQ   2 to 7
// Defaults: COM1 a 16550 on IRQ 4 with a cable "auto:127.0.0.1:25501"; COM2 a 16550 on IRQ 3
// with a modem answering on 127.0.0.1:25502; no UART at COM3 and COM4.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

constexpr int ComPortCount = 4;
constexpr uint16_t ComPortBases[ComPortCount] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

enum class UartType : uint8_t { None = 0, Uart8250 = 1, Uart16450 = 2, Uart16550 = 3 };
enum class ComAttachment : uint8_t { Nothing, Cable, Modem };
enum class CableMode : uint8_t { Auto, Listen, Connect };

struct ComPortSettings {
    UartType uart = UartType::None;
    uint8_t irq = 4;
    ComAttachment attachment = ComAttachment::Nothing;
    CableMode cableMode = CableMode::Auto;
    std::string cableEndpoint = "127.0.0.1:25501";   // port 0 listens on any free port
    // Where the modem waits for calls (ATS0=n, ATA); port 0 takes any free port. A number of
    // digits only (no dot or colon) dials this endpoint's host and port: two programs on one
    // machine call each other with any number.
    std::string modemEndpoint = "127.0.0.1:25502";
};

// Replaces a port's settings; any connection of the port is closed and its registers reset.
void configureComPort(int index, const ComPortSettings& settings);
ComPortSettings comPortSettings(int index);

// Joins a port to one end of a connected stream socket; the port owns fd from now on and
// closes it on a DTR drop, at reset or when reconfigured. The port is a cable port with CTS,
// DSR and DCD up while the stream is open. False (fd closed) for a port without a UART.
bool attachComStream(int index, int fd);
// A null-modem cable between two ports of this machine.
bool joinComPorts(int a, int b);

// True while the port's cable or modem carries a connection.
bool comConnected(int index);
// The TCP port on which the cable of a port waits to be plugged, or its modem for a call;
// 0 when it does not wait.
uint16_t comListenPort(int index);

} // namespace platform
