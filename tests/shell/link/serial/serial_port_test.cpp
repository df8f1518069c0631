/*
 * Tests the serial port driver against an emulated machine: COM ports are configured on the
 * platform side, SerialPort::open programs one UART and hooks its interrupt, and a UNIX socket
 * pair stands in for the cable so the test can write to and read from the far end. Each test
 * starts from a headless reset with every port empty. TearDown deletes whichever port is still
 * active, closes the test's socket end and resets again. Received bytes reach receiveRing once
 * platform::yield lets the interrupt run, and bytes queued in transmitRing are read back from the
 * socket.
 */
#include "shell/link/serial/serial_port.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/machine.h"
#include "platform/comm/pic.h"
#include "platform/comm/serial_ports.h"
#include "platform/devices/video_card.h"

namespace {

// Builds settings for one emulated COM port with the given UART and line and nothing attached;
// plug() attaches a stream afterwards.
platform::ComPortSettings uart(platform::UartType type, uint8_t irq) {
    platform::ComPortSettings s;
    s.uart = type;
    s.irq = irq;
    s.attachment = platform::ComAttachment::Nothing;
    return s;
}

// Only this handler's address matters: it marks vector 0x0C as owned before COM1 opens, so a test
// can see that closing COM1 puts it back.
void sentinel() { platform::outPort(0x20, 0x20); }

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetHeadless();
        // Every port starts without a UART, and the irq rows below are the detection table before
        // any test runs; detection must leave a row without a UART at its line, so port 2 stays on
        // 4.
        for (int i = 0; i < platform::ComPortCount; ++i) platform::configureComPort(i, uart(platform::UartType::None, 4));
        comPorts[0].irq = 4;
        comPorts[1].irq = 3;
        comPorts[2].irq = 4;
        comPorts[3].irq = 3;
    }
    void TearDown() override {
        // Deleting the active port closes it, so a test that leaves one open is still cleaned up
        // before the platform reset.
        delete activeSerialPort;
        if (peer >= 0) close(peer);
        platform::resetHeadless();
    }

    // COM1 as a 16550 on IRQ 4, its far end a socket the test holds.
    SerialPort* openCom1(uint32_t receive = LinkReceiveRingSize, bool plugged = true) {
        platform::configureComPort(0, uart(platform::UartType::Uart16550, 4));
        // Without plug the port has no stream, which is how the CTS test opens COM1 with nothing
        // on the far end.
        if (plugged) plug();
        return SerialPort::open(DefaultBaudIndex, 0x3F8, 4, Uart16550, receive, LinkTransmitRingSize);
    }
    void plug() {
        int fds[2];
        // One end goes to the emulated COM1, and the other stays with the test as peer until
        // TearDown closes it.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ASSERT_TRUE(platform::attachComStream(0, fds[0]));
        peer = fds[1];
    }
    std::string peerReceived() {
        // Reads without blocking until nothing is left, so it returns only what the port has
        // already sent.
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) out.append(buffer, size_t(n));
        return out;
    }
    void queue(SerialPort* port, const std::string& text) {
        // Every byte is put and startTransmit is called inside one InterruptGuard scope; a byte
        // the ring refuses fails the test at once.
        platform::InterruptGuard guard;
        for (char c : text) ASSERT_TRUE(port->transmitRing.put(uint8_t(c)));
        port->startTransmit();
    }

    int peer = -1;
};

// A ring of size n holds n - 1 bytes: 2047 puts fill a 2048 ring and the next is refused. After
// draining, one more put and get go through the wrapped index.
TEST(ByteRingTest, HoldsOneLessThanItsSize) {
    ByteRing ring(2048);
    for (int i = 0; i < 2047; ++i) ASSERT_TRUE(ring.put(uint8_t(i)));
    EXPECT_FALSE(ring.hasRoom());
    EXPECT_FALSE(ring.put(0));
    for (int i = 0; i < 2047; ++i) ASSERT_EQ(ring.get(), uint8_t(i));
    EXPECT_FALSE(ring.hasData());
    EXPECT_TRUE(ring.put(7));   // wraps
    EXPECT_EQ(ring.get(), 7);
}

TEST_F(SerialPortTest, DetectionFindsTypesAndLinesAndLeavesPortsAsFound) {
    platform::configureComPort(0, uart(platform::UartType::Uart16550, 4));
    platform::configureComPort(1, uart(platform::UartType::Uart8250, 5));
    platform::configureComPort(3, uart(platform::UartType::Uart16450, 7));
    // The interrupt mask is read before detection so the test can check that probing restores it,
    // leaves nothing in service, leaves the 16550's FIFO off and keeps interrupts on.
    uint8_t mask = platform::inPort(0x21);
    EXPECT_EQ(detectComPorts(), 3);
    EXPECT_EQ(comPorts[0].uartType, Uart16550);
    EXPECT_EQ(comPorts[0].irq, 4);
    EXPECT_EQ(comPorts[1].uartType, Uart8250);
    EXPECT_EQ(comPorts[1].irq, 5);
    EXPECT_EQ(comPorts[2].uartType, UartNone);
    EXPECT_STREQ(uartTypeNames[comPorts[2].uartType], "None");
    EXPECT_EQ(comPorts[2].irq, 4);   // no UART: the row keeps its line
    EXPECT_EQ(comPorts[3].uartType, Uart16450);
    EXPECT_EQ(comPorts[3].irq, 7);
    EXPECT_EQ(platform::inPort(0x21), mask);
    EXPECT_EQ(platform::picState().inService, 0);
    EXPECT_EQ(platform::inPort(0x3F8 + 2) & 0xC0, 0);   // FIFO left off
    EXPECT_TRUE(platform::interruptsEnabled());
}

TEST_F(SerialPortTest, ReceivesThroughTheInterruptAndTransmitsFromTheRing) {
    SerialPort* port = openCom1();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(platform::getInterruptVector(0x0C), &SerialPort::onInterrupt);
    EXPECT_EQ(platform::inPort(0x21) & 0x10, 0);
    EXPECT_TRUE(port->fifoEnabled);

    ASSERT_EQ(send(peer, "from the peer", 13, 0), 13);
    // One yield lets the emulated UART deliver the peer's 13 bytes through the interrupt into
    // receiveRing.
    platform::yield();
    std::string got;
    while (port->receiveRing.hasData()) got.push_back(char(port->receiveRing.get()));
    EXPECT_EQ(got, "from the peer");

    std::string frame(300, 'f');
    queue(port, frame);
    // After several yields the whole 300-byte frame has reached the peer, the ring is empty and
    // transmitterIdle is back at 1.
    for (int i = 0; i < 3; ++i) platform::yield();
    EXPECT_EQ(peerReceived(), frame);
    EXPECT_FALSE(port->transmitRing.hasData());
    EXPECT_EQ(port->transmitterIdle, 1);
}

TEST_F(SerialPortTest, NothingIsSentUntilCtsRises) {
    // Opened with no stream attached, so the queued text stays in transmitRing and the transmitter
    // stays idle.
    SerialPort* port = openCom1(LinkReceiveRingSize, false);
    ASSERT_NE(port, nullptr);
    platform::yield();
    queue(port, "waiting");
    platform::yield();
    EXPECT_TRUE(port->transmitRing.hasData());
    EXPECT_EQ(port->transmitterIdle, 1);

    plug();   // CTS rises: the modem-status interrupt starts the transmission
    for (int i = 0; i < 3; ++i) platform::yield();
    EXPECT_EQ(peerReceived(), "waiting");
    // The test reads bit 0x10 of the last modem status as CTS, and modemStatusChanged shows that
    // the rise went through the modem-status path.
    EXPECT_EQ(port->lastModemStatus & 0x10, 0x10);
    EXPECT_EQ(port->modemStatusChanged, 1);
}

TEST_F(SerialPortTest, FullReceiveRingLosesBytesNotMemory) {
    // A receive ring of 8 keeps 7 bytes, so of the 16 sent only "0123456" is read and the rest are
    // dropped.
    SerialPort* port = openCom1(8);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(send(peer, "0123456789abcdef", 16, 0), 16);
    platform::yield();
    std::string got;
    while (port->receiveRing.hasData()) got.push_back(char(port->receiveRing.get()));
    EXPECT_EQ(got, "0123456");
}

TEST_F(SerialPortTest, OpeningAnotherPortClosesTheFirst) {
    // Vector 0x0C holds sentinel before COM1 opens, so closing COM1 must restore it rather than
    // clear it.
    platform::setInterruptVector(0x0C, sentinel);
    platform::configureComPort(1, uart(platform::UartType::Uart16450, 3));
    SerialPort* first = openCom1();
    ASSERT_NE(first, nullptr);
    char c;
    SerialPort* second = SerialPort::open(5, 0x2F8, 3, Uart16450, 64, 64);
    ASSERT_EQ(activeSerialPort, second);
    EXPECT_EQ(platform::getInterruptVector(0x0C), &sentinel);
    EXPECT_EQ(platform::inPort(0x21) & 0x10, 0x10);
    EXPECT_EQ(platform::getInterruptVector(0x0B), &SerialPort::onInterrupt);
    EXPECT_EQ(recv(peer, &c, 1, 0), 0);   // COM1's DTR dropped: its cable is gone
    EXPECT_EQ(platform::inPort(0x2F8 + 3), 0x03);
    // Setting bit 0x80 of line control exposes the divisor at the base port, which reads 3 for
    // index 5; line control is then set back to 0x03.
    platform::outPort(0x2F8 + 3, 0x83);
    EXPECT_EQ(platform::inPort(0x2F8), 3);   // 38400 baud
    platform::outPort(0x2F8 + 3, 0x03);

    delete second;
    EXPECT_EQ(activeSerialPort, nullptr);
    EXPECT_EQ(platform::getInterruptVector(0x0B), nullptr);
    EXPECT_EQ(platform::inPort(0x21) & 0x08, 0x08);
    // The sentinel must not outlive this test, since other tests expect vector 0x0C to be empty.
    platform::setInterruptVector(0x0C, nullptr);
}

TEST_F(SerialPortTest, SettingsOutsideTheTablesOpenNothing) {
    platform::configureComPort(0, uart(platform::UartType::Uart16550, 4));
    EXPECT_EQ(SerialPort::open(8, 0x3F8, 4, Uart16550, 64, 64), nullptr);
    EXPECT_EQ(SerialPort::open(-1, 0x3F8, 4, Uart16550, 64, 64), nullptr);
    EXPECT_EQ(SerialPort::open(3, 0x3F8, 9, Uart16550, 64, 64), nullptr);
    EXPECT_EQ(SerialPort::open(3, 0x3F8, 1, Uart16550, 64, 64), nullptr);
    EXPECT_EQ(activeSerialPort, nullptr);
    EXPECT_EQ(platform::getInterruptVector(0x0C), nullptr);
}

} // namespace
