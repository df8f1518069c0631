// The serial port driver: the COM port table, detection of each port's UART, interrupt line
// and type, the byte rings that the interrupt handler fills and drains, and the one open port.
//
// The handler and the main program share the active port: the handler alone moves the receive
// ring's head and the transmit ring's tail, the main program the other two. The main program
// reads the receive ring with interrupts enabled, and fills the transmit ring and calls
// startTransmit with them disabled.
#pragma once
#include <cstdint>

#include "platform/comm/pic.h"

struct ComPortEntry {
    uint16_t base;
    uint8_t irq;
    uint8_t uartType;   // 0 until detection
    const char* name;   // null in the end row
};

constexpr int ComPortRows = 4;
// COM1 to COM4, then the end row.
extern ComPortEntry comPorts[ComPortRows + 1];

enum UartType : uint8_t { UartNone = 0, Uart8250 = 1, Uart16450 = 2, Uart16550 = 3 };
extern const char* const uartTypeNames[4];

constexpr int BaudRateCount = 8;
constexpr int DefaultBaudIndex = 3;   // 9600
extern const uint16_t baudDivisors[BaudRateCount];
extern const char* const baudNames[BaudRateCount];

// The modem status register's carrier-detect bit: up while a cable's far end or a modem's
// connection is there.
constexpr uint8_t ModemStatusCarrier = 0x80;

// The ring sizes the links open a port with.
constexpr uint32_t LinkReceiveRingSize = 8192;
constexpr uint32_t LinkTransmitRingSize = 2048;

// A ring holds at most size - 1 bytes.
class ByteRing {
public:
    explicit ByteRing(uint32_t size);
    ~ByteRing();
    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;

    // False when full.
    bool put(uint8_t byte);
    // Callers test hasData first.
    uint8_t get();
    bool hasRoom() const { return (head + 1) % size != tail; }
    bool hasData() const { return head != tail; }
    // Empties the ring; the main program does so only with interrupts disabled.
    void clear() { head = tail = 0; }

    uint32_t size;
    uint8_t* buffer;
    uint32_t head = 0;   // next write
    uint32_t tail = 0;   // next read
};

// Fills the UART type and IRQ of every row and returns how many rows have a UART.
int detectComPorts();

class SerialPort {
public:
    // Opens the port and makes it the active one, closing any port active before. When the
    // baud index or the IRQ (2 to 7) is out of range, nothing is opened and no port is active.
    SerialPort(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType, uint32_t receiveSize,
               uint32_t transmitSize);
    // Closes the port: DTR drops and a modem hangs up.
    ~SerialPort();
    // Makes a port and returns the active one: null, with nothing left over, when the
    // settings could not be opened.
    static SerialPort* open(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType, uint32_t receiveSize,
                            uint32_t transmitSize);
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The interrupt handler of the active port.
    static void onInterrupt();
    // Called with interrupts disabled after bytes went into the transmit ring.
    void startTransmit();
    uint8_t readRegister(int offset) const;
    void writeRegister(int offset, uint8_t value) const;

    ByteRing receiveRing;
    ByteRing transmitRing;
    uint8_t fifoEnabled = 0;
    platform::InterruptHandler previousVector = nullptr;
    uint16_t base = 0;
    uint8_t irq = 0;
    uint8_t lastModemStatus = 0;
    uint8_t lastLineStatus = 0;
    uint8_t transmitterIdle = 1;
    uint8_t modemStatusChanged = 0;
    uint8_t lineStatusChanged = 0;

private:
    void close();
    bool installed_ = false;
};

// The open port; the handler and the links go through it. Owned: deleting it closes the port.
extern SerialPort* activeSerialPort;
