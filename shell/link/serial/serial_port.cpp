/*
 * Drives the PC COM ports listed in comPorts at the register level. detectComPorts probes each row
 * for a UART, its interrupt line and its type. A SerialPort then programs one port, hooks that
 * line's interrupt vector and becomes activeSerialPort, the only port onInterrupt serves. Bytes
 * travel through two ByteRings: the handler fills receiveRing from the UART and empties
 * transmitRing into it while CTS is up, and startTransmit sends the first bytes when no interrupt
 * is pending to do it. Closing the port unhooks the vector and masks the line again.
 */
#include "shell/link/serial/serial_port.h"

#include "platform/machine.h"
#include "platform/devices/video_card.h"

ComPortEntry comPorts[ComPortRows + 1] = {
    {0x3F8, 4, 0, "COM1:"},
    {0x2F8, 3, 0, "COM2:"},
    {0x3E8, 4, 0, "COM3:"},
    {0x2E8, 3, 0, "COM4:"},
    {0, 0, 0, nullptr},
};

const char* const uartTypeNames[4] = {"None", "8250", "16450", "16550"};
// Each rate is 115200 / divisor: index 3 gives 115200 / 12 = 9600, matching baudNames and
// DefaultBaudIndex.
const uint16_t baudDivisors[BaudRateCount] = {96, 48, 24, 12, 6, 3, 2, 1};
const char* const baudNames[BaudRateCount] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

SerialPort* activeSerialPort = nullptr;

namespace {

constexpr uint16_t PicCommand = 0x20;
constexpr uint16_t PicMask = 0x21;
constexpr uint8_t EndOfInterrupt = 0x20;

enum UartRegister { Data = 0, InterruptEnable = 1, InterruptId = 2, FifoControl = 2, LineControl = 3,
                    ModemControl = 4, LineStatus = 5, ModemStatus = 6, Scratch = 7 };
constexpr uint8_t LsrDataReady = 0x01, LsrHoldingEmpty = 0x20, MsrCts = 0x10;

uint8_t in(uint16_t base, int offset) { return platform::inPort(uint16_t(base + offset)); }
void out(uint16_t base, int offset, uint8_t value) { platform::outPort(uint16_t(base + offset), value); }

// The line the UART interrupts on, found by making it interrupt and asking the controller.
void detectIrq(ComPortEntry& row) {
    uint16_t base = row.base;
    uint8_t lcr = in(base, LineControl), ier = in(base, InterruptEnable), mcr = in(base, ModemControl);
    uint8_t mask = platform::inPort(PicMask);
    out(base, LineControl, lcr & 0x7F);
    out(base, InterruptEnable, 0);
    out(base, ModemControl, uint8_t((mcr | 0x08) & ~0x10));
    platform::outPort(PicCommand, 0x0A);
    out(base, InterruptEnable, 0x02);
    uint8_t first = platform::inPort(PicCommand) & 0xFC;
    out(base, InterruptEnable, 0);
    uint8_t second = platform::inPort(PicCommand);
    uint8_t candidates = uint8_t(first & ~second);
    // Only the candidate lines are unmasked for the poll, and the saved mask is put back
    // afterwards.
    platform::outPort(PicMask, uint8_t(mask & ~candidates));
    platform::outPort(PicCommand, 0x0C);
    uint8_t poll = platform::inPort(PicCommand);
    // These reads clear whatever the probe left pending in the UART before its saved registers
    // return.
    in(base, LineStatus);
    in(base, InterruptId);
    in(base, ModemStatus);
    out(base, InterruptEnable, ier);
    out(base, LineControl, lcr);
    out(base, ModemControl, mcr);
    platform::outPort(PicCommand, EndOfInterrupt);
    platform::outPort(PicMask, mask);
    // The poll answer counts only with its top bit set and a line of 2 or more; otherwise the row
    // keeps the IRQ from the table.
    uint8_t line = poll & 0x07;
    if ((poll & 0x80) && line >= 2) row.irq = line;
}

uint8_t detectType(uint16_t base) {
    out(base, Scratch, 0x55);
    // A port whose scratch register does not hold a written value is taken as an 8250.
    if (in(base, Scratch) != 0x55) return Uart8250;
    out(base, FifoControl, 0xCF);
    // Both top identification bits set after FIFOs were requested mean a 16550; FIFOs are switched
    // off again here, and the constructor turns them on when it opens such a port.
    if ((in(base, InterruptId) & 0xC0) == 0xC0) {
        out(base, FifoControl, 0);
        return Uart16550;
    }
    return Uart16450;
}

} // namespace

// A size of 0 becomes 1. Because put keeps one slot free to tell full from empty, a ring of 4
// holds 3 bytes and a ring of 1 never accepts one.
ByteRing::ByteRing(uint32_t size) : size(size ? size : 1), buffer(new uint8_t[size ? size : 1]) {}

ByteRing::~ByteRing() { delete[] buffer; }

bool ByteRing::put(uint8_t byte) {
    uint32_t next = (head + 1) % size;
    if (next == tail) return false;
    // The byte is stored before head moves, so the reading side never sees head pass a slot that
    // is not yet written.
    buffer[head] = byte;
    head = next;
    return true;
}

uint8_t ByteRing::get() {
    uint8_t byte = buffer[tail];
    tail = (tail + 1) % size;
    return byte;
}

int detectComPorts() {
    int found = 0;
    for (ComPortEntry* row = comPorts; row->name; ++row) {
        uint8_t type = UartNone;
        {
            platform::InterruptGuard guard;
            uint16_t base = row->base;
            // The modem control register gets a test value and is restored at once; the row counts
            // as present only when the upper four modem status bits then read exactly 0x80.
            uint8_t mcr = in(base, ModemControl);
            out(base, ModemControl, 0x18);
            uint8_t msr = in(base, ModemStatus);
            out(base, ModemControl, mcr);
            if ((msr & 0xF0) == 0x80) {
                detectIrq(*row);
                type = detectType(base);
            }
        }
        // Every row is rewritten, so a port that no longer answers drops back to UartNone.
        row->uartType = type;
        if (type != UartNone) ++found;
    }
    return found;
}

SerialPort::SerialPort(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType, uint32_t receiveSize,
                       uint32_t transmitSize)
    : receiveRing(receiveSize), transmitRing(transmitSize) {
    // Any earlier port is closed first, so at most one vector is hooked at a time, even when these
    // settings are then rejected.
    delete activeSerialPort;
    activeSerialPort = nullptr;
    // The settings come from the configuration file: a line the handler cannot serve or a
    // rate outside the table opens nothing.
    if (baudIndex < 0 || baudIndex >= BaudRateCount || irq < 2 || irq > 7) return;

    this->base = base;
    this->irq = irq;
    fifoEnabled = uartType == Uart16550;
    writeRegister(InterruptEnable, 0);
    previousVector = platform::getInterruptVector(uint8_t(irq + 8));
    platform::setInterruptVector(uint8_t(irq + 8), &SerialPort::onInterrupt);
    installed_ = true;
    if (fifoEnabled) writeRegister(FifoControl, 0xC7);
    {
        platform::InterruptGuard guard;
        uint16_t divisor = baudDivisors[baudIndex];
        // While bit 0x80 of LineControl is set, the next two writes set the divisor: for 9600 that
        // is 0 as the high byte and 12 as the low byte.
        writeRegister(LineControl, uint8_t(readRegister(LineControl) | 0x80));
        writeRegister(InterruptEnable, uint8_t(divisor >> 8));
        writeRegister(Data, uint8_t(divisor));
        writeRegister(LineControl, uint8_t(readRegister(LineControl) & 0x7F));
        writeRegister(ModemControl, 0x0B);
        writeRegister(LineControl, 0x03);
        // These reads clear status and data left from before, so the first interrupt reflects the
        // new setup.
        readRegister(LineStatus);
        readRegister(ModemStatus);
        readRegister(InterruptId);
        readRegister(Data);
    }
    transmitterIdle = 1;
    lastModemStatus = readRegister(ModemStatus);
    lastLineStatus = readRegister(LineStatus);
    modemStatusChanged = 1;
    lineStatusChanged = 1;
    // The port becomes active before its line is unmasked, so the first interrupt already finds
    // it.
    activeSerialPort = this;
    {
        platform::InterruptGuard guard;
        platform::outPort(PicMask, uint8_t(platform::inPort(PicMask) & ~(1u << irq)));
    }
    // Enables the four UART sources that the handler's switch serves.
    writeRegister(InterruptEnable, 0x0F);
}

SerialPort::~SerialPort() { close(); }

SerialPort* SerialPort::open(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType, uint32_t receiveSize,
                             uint32_t transmitSize) {
    SerialPort* port = new SerialPort(baudIndex, base, irq, uartType, receiveSize, transmitSize);
    // A constructor cannot return failure; rejected settings leave activeSerialPort null, and the
    // unused object is deleted here.
    if (activeSerialPort != port) delete port;
    return activeSerialPort;
}

void SerialPort::close() {
    // installed_ turns a second close into a no-op and skips the hardware steps for a port whose
    // settings were rejected.
    if (installed_) {
        writeRegister(ModemControl, 0);
        writeRegister(InterruptEnable, 0);
        writeRegister(FifoControl, 0);
        platform::setInterruptVector(uint8_t(irq + 8), previousVector);
        platform::InterruptGuard guard;
        platform::outPort(PicMask, uint8_t(platform::inPort(PicMask) | (1u << irq)));
        installed_ = false;
    }
    if (activeSerialPort == this) activeSerialPort = nullptr;
}

uint8_t SerialPort::readRegister(int offset) const { return in(base, offset); }
void SerialPort::writeRegister(int offset, uint8_t value) const { out(base, offset, value); }

void SerialPort::onInterrupt() {
    SerialPort* port = activeSerialPort;
    // Sources are served until the UART reports none pending; then one end-of-interrupt goes to
    // the controller. With no active port, the id reads as nothing pending, so the interrupt is
    // only acknowledged.
    for (;;) {
        uint8_t id = port ? port->readRegister(InterruptId) : 0x01;
        if (id & 0x01) {
            platform::outPort(PicCommand, EndOfInterrupt);
            return;
        }
        switch (id & 0x06) {
        case 0x00:
            port->modemStatusChanged = 1;
            port->lastModemStatus = port->readRegister(ModemStatus);
            // A CTS change may be what lets sending resume, so a waiting byte goes out here when
            // the holding register is empty.
            if ((port->lastModemStatus & MsrCts) && (port->readRegister(LineStatus) & LsrHoldingEmpty)) {
                if (port->transmitRing.hasData()) {
                    port->writeRegister(Data, port->transmitRing.get());
                    port->transmitterIdle = 0;
                } else {
                    port->transmitterIdle = 1;
                }
            }
            break;
        case 0x02:
            while (port->readRegister(LineStatus) & LsrHoldingEmpty) {
                // Sending stops while CTS is down; transmitterIdle then tells startTransmit that
                // it must restart the flow itself.
                if (!(port->lastModemStatus & MsrCts) || !port->transmitRing.hasData()) {
                    port->transmitterIdle = 1;
                    break;
                }
                port->writeRegister(Data, port->transmitRing.get());
                port->transmitterIdle = 0;
            }
            break;
        case 0x04:
            // A full ring loses the byte.
            while (port->readRegister(LineStatus) & LsrDataReady) port->receiveRing.put(port->readRegister(Data));
            break;
        default:
            port->lineStatusChanged = 1;
            port->lastLineStatus = port->readRegister(LineStatus);
            if (port->lastLineStatus & LsrHoldingEmpty) port->transmitterIdle = 1;
            break;
        }
    }
}

void SerialPort::startTransmit() {
    // After the first byte clears transmitterIdle, each further byte waits for the line status to
    // report the holding register empty.
    while ((lastModemStatus & MsrCts) && transmitRing.hasData() &&
           (transmitterIdle || (readRegister(LineStatus) & LsrHoldingEmpty))) {
        writeRegister(Data, transmitRing.get());
        transmitterIdle = 0;
    }
}
