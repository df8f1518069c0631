#include "platform/comm/serial_ports.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/comm/pic.h"
#include "tests/platform/comm/serial_test_util.h"
#include "tests/support/free_ports.h"
#include "tests/support/own_process.h"

using namespace platform;
using namespace serialtest;

// Real TCP sockets on loopback.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

ComPortSettings uartOnly(UartType type, uint8_t irq) {
    ComPortSettings s;
    s.uart = type;
    s.irq = irq;
    s.attachment = ComAttachment::Nothing;
    return s;
}

class SerialPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        for (int i = 0; i < ComPortCount; ++i) configureComPort(i, uartOnly(UartType::None, 4));
    }
    void TearDown() override { resetHeadless(); }

    // One end of a socket pair joined to a port; the test keeps the other.
    int attach(int com, UartType type = UartType::Uart16550, uint8_t irq = 4) {
        configureComPort(com, uartOnly(type, irq));
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        EXPECT_TRUE(attachComStream(com, fds[0]));
        return fds[1];
    }
};

// The driver's detection, step by step, on the emulated ports.
struct Detected {
    bool loopbackOk;
    int irq;        // -1 when the poll found none
    int type;       // 1 8250, 2 16450, 3 16550
};

Detected detect(int com) {
    Detected d{};
    InterruptGuard guard;
    uint8_t mcr = reg(com, 4);
    reg(com, 4, 0x18);
    uint8_t msr = reg(com, 6);
    reg(com, 4, mcr);
    d.loopbackOk = (msr & 0xF0) == 0x80;
    if (!d.loopbackOk) return d;

    uint8_t lcr = reg(com, 3), ier = reg(com, 1), mcrSaved = reg(com, 4), mask = inPort(0x21);
    reg(com, 3, lcr & 0x7F);
    reg(com, 1, 0);
    reg(com, 4, uint8_t((mcrSaved | 0x08) & ~0x10));
    outPort(0x20, 0x0A);
    reg(com, 1, 0x02);
    uint8_t first = inPort(0x20) & 0xFC;
    reg(com, 1, 0);
    uint8_t second = inPort(0x20);
    uint8_t candidates = first & ~second;
    outPort(0x21, uint8_t(mask & ~candidates));
    outPort(0x20, 0x0C);
    uint8_t poll = inPort(0x20);
    reg(com, 5);
    reg(com, 2);
    reg(com, 6);
    reg(com, 1, ier);
    reg(com, 3, lcr);
    reg(com, 4, mcrSaved);
    outPort(0x20, 0x20);
    outPort(0x21, mask);
    uint8_t line = poll & 7;
    d.irq = (poll & 0x80) && line >= 2 ? line : -1;

    reg(com, 7, 0x55);
    if (reg(com, 7) != 0x55) {
        d.type = 1;
    } else {
        reg(com, 2, 0xCF);
        d.type = (reg(com, 2) & 0xC0) == 0xC0 ? 3 : 2;
        if (d.type == 3) reg(com, 2, 0);
    }
    return d;
}

struct DetectCase {
    UartType type;
    uint8_t irq;
};

class SerialDetectTest : public SerialPortsTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(SerialDetectTest, LoopbackIrqPollAndTypeTests) {
    const DetectCase& c = GetParam();
    configureComPort(2, uartOnly(c.type, c.irq));
    uint8_t maskBefore = inPort(0x21);
    reg(2, 4, 0x03);
    Detected d = detect(2);
    ASSERT_TRUE(d.loopbackOk);
    EXPECT_EQ(d.irq, c.irq);
    EXPECT_EQ(d.type, int(c.type));
    // The port and the controller are left as they were found.
    EXPECT_EQ(reg(2, 4), 0x03);
    EXPECT_EQ(inPort(0x21), maskBefore);
    EXPECT_EQ(picState().inService, 0);
    EXPECT_EQ(reg(2, 2) & 0xC0, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, SerialDetectTest,
                         ::testing::Values(DetectCase{UartType::Uart8250, 4}, DetectCase{UartType::Uart16450, 3},
                                           DetectCase{UartType::Uart16550, 5}, DetectCase{UartType::Uart16550, 7}));

TEST_F(SerialPortsTest, AbsentPortFailsTheLoopbackTest) {
    Detected d = detect(3);
    EXPECT_FALSE(d.loopbackOk);
    EXPECT_EQ(reg(3, 5), 0xFF);
}

TEST_F(SerialPortsTest, DivisorLatchSharesTheDataAndEnableRegisters) {
    configureComPort(0, uartOnly(UartType::Uart16450, 4));
    reg(0, 1, 0x05);
    reg(0, 3, 0x83);
    reg(0, 0, 0x30);
    reg(0, 1, 0x01);
    EXPECT_EQ(reg(0, 0), 0x30);
    EXPECT_EQ(reg(0, 1), 0x01);
    reg(0, 3, 0x03);
    EXPECT_EQ(reg(0, 1), 0x05);
}

TEST_F(SerialPortsTest, LoopbackModeEchoesWithoutTouchingTheLine) {
    int peer = attach(0);
    openPolled(0);
    reg(0, 4, 0x1B);
    reg(0, 0, 'x');
    EXPECT_EQ(drain(0), "x");
    reg(0, 4, 0x0B);
    yield();
    char buffer[4];
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, MSG_DONTWAIT), -1);   // nothing went out, still open
    close(peer);
}

TEST_F(SerialPortsTest, BytesPassBothWaysAndCtsFollowsTheConnection) {
    int peer = attach(0);
    openPolled(0);
    EXPECT_EQ(reg(0, 6) & 0xB0, 0xB0);   // CTS, DSR, DCD
    sendText(0, "hello");
    yield();
    char buffer[16] = {};
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, MSG_DONTWAIT), 5);
    EXPECT_STREQ(buffer, "hello");

    ASSERT_EQ(send(peer, "world", 5, 0), 5);
    std::string got;
    EXPECT_TRUE(receiveUntil(0, "world", got));
    EXPECT_EQ(got, "world");

    close(peer);
    yield();
    uint8_t msr = reg(0, 6);
    EXPECT_EQ(msr & 0x10, 0);    // CTS down
    EXPECT_EQ(msr & 0x01, 0x01); // and its change noted
    EXPECT_FALSE(comConnected(0));
}

TEST_F(SerialPortsTest, DtrDropClosesTheCable) {
    int peer = attach(0);
    openPolled(0);
    yield();
    sendText(0, "last");
    reg(0, 4, 0x0A);
    char buffer[8] = {};
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);   // what was sent still arrives
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(recv(peer, buffer, 1, 0), 0);   // then the other end sees the cable go
    EXPECT_FALSE(comConnected(0));
    close(peer);
}

TEST_F(SerialPortsTest, NullModemJoinsTwoPorts) {
    configureComPort(0, uartOnly(UartType::Uart16550, 4));
    configureComPort(1, uartOnly(UartType::Uart8250, 3));
    ASSERT_TRUE(joinComPorts(0, 1));
    openPolled(0);
    openPolled(1);
    sendText(0, "ping");
    std::string got;
    EXPECT_TRUE(receiveUntil(1, "ping", got));
    sendText(1, "pong");
    got.clear();
    EXPECT_TRUE(receiveUntil(0, "pong", got));
}

// A handler in the manner of a driver: drains the UART until nothing is pending.
std::vector<uint8_t> handled;
std::vector<uint8_t> sources;
int handlerCalls = 0;
void handler() {
    ++handlerCalls;
    for (;;) {
        uint8_t iir = reg(0, 2);
        if (iir & 1) break;
        sources.push_back(iir & 0x06);
        if ((iir & 0x06) == 0x04)
            while (reg(0, 5) & 1) handled.push_back(reg(0, 0));
        else if ((iir & 0x06) == 0x00)
            reg(0, 6);
        else if ((iir & 0x06) == 0x06)
            reg(0, 5);
    }
    outPort(0x20, 0x20);
}

TEST_F(SerialPortsTest, InterruptsRunInsideYieldOnlyWhileEnabledAndUnmasked) {
    handled.clear();
    sources.clear();
    handlerCalls = 0;
    int peer = attach(0, UartType::Uart16550, 4);
    setInterruptVector(0x0C, handler);
    openPolled(0);
    reg(0, 2, 0xC7);
    reg(0, 1, 0x09);   // received data, modem status
    reg(0, 6);
    ASSERT_EQ(send(peer, "abc", 3, 0), 3);

    yield();           // line 4 still masked
    EXPECT_EQ(handlerCalls, 0);
    outPort(0x21, uint8_t(inPort(0x21) & ~0x10));
    {
        InterruptGuard guard;
        yield();
        EXPECT_EQ(handlerCalls, 0);
    }
    yield();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(std::string(handled.begin(), handled.end()), "abc");
    EXPECT_EQ(picState().inService, 0);

    // A peer that goes away raises a modem-status interrupt.
    close(peer);
    yield();
    EXPECT_EQ(handlerCalls, 2);
    EXPECT_EQ(sources.back(), 0x00);
    setInterruptVector(0x0C, nullptr);
}

TEST_F(SerialPortsTest, TransmitInterruptComesWhenEnabledWithTheRegisterEmpty) {
    int peer = attach(0, UartType::Uart16450, 4);
    openPolled(0);
    reg(0, 1, 0x02);
    EXPECT_EQ(reg(0, 2), 0x02);   // holding register empty, cleared by the read
    EXPECT_EQ(reg(0, 2), 0x01);
    reg(0, 0, 'a');
    EXPECT_EQ(reg(0, 2), 0x02);   // sent at once: empty again
    EXPECT_EQ(reg(0, 5) & 0x60, 0x60);
    close(peer);
}

TEST_F(SerialPortsTest, TcpCableListensAndConnects) {
    ComPortSettings listener = uartOnly(UartType::Uart16550, 4);
    listener.attachment = ComAttachment::Cable;
    listener.cableMode = CableMode::Listen;
    listener.cableEndpoint = "127.0.0.1:0";
    configureComPort(0, listener);
    EXPECT_EQ(comListenPort(0), 0);   // unplugged until DTR rises
    openPolled(0);
    uint16_t port = comListenPort(0);
    ASSERT_NE(port, 0);

    ComPortSettings caller = listener;
    caller.irq = 3;
    caller.cableMode = CableMode::Connect;
    caller.cableEndpoint = "127.0.0.1:" + std::to_string(port);
    configureComPort(1, caller);
    openPolled(1);
    ASSERT_TRUE(yieldUntil([] { return comConnected(0) && comConnected(1); }));
    EXPECT_EQ(reg(1, 6) & 0x10, 0x10);
    sendText(1, "over tcp");
    std::string got;
    EXPECT_TRUE(receiveUntil(0, "over tcp", got));

    // The caller unplugs: the listener's CTS drops.
    reg(1, 4, 0);
    EXPECT_TRUE(yieldUntil([] { return (reg(0, 6) & 0x10) == 0; }));
}

TEST_F(SerialPortsTest, AutoCableEndsFindEachOther) {
    ComPortSettings s = uartOnly(UartType::Uart16550, 4);
    s.attachment = ComAttachment::Cable;
    s.cableMode = CableMode::Auto;
    s.cableEndpoint = "127.0.0.1:" + std::to_string(freeports::tcp());
    configureComPort(0, s);
    s.irq = 3;
    configureComPort(1, s);
    openPolled(0);   // nobody there yet: it ends up listening
    ASSERT_TRUE(yieldUntil([] { return comListenPort(0) != 0; }));
    openPolled(1);
    ASSERT_TRUE(yieldUntil([] { return comConnected(0) && comConnected(1); }));
    sendText(0, "auto");
    std::string got;
    EXPECT_TRUE(receiveUntil(1, "auto", got));
}

TEST_F(SerialPortsTest, ReceiverHoldsBackInsteadOfLosingBytes) {
    int peer = attach(0, UartType::Uart16450, 4);
    openPolled(0);
    std::string sent;
    for (int i = 0; i < 3000; ++i) sent.push_back(char('A' + i % 26));
    ASSERT_EQ(send(peer, sent.data(), sent.size(), 0), ssize_t(sent.size()));
    for (int i = 0; i < 10; ++i) yield();
    EXPECT_EQ(reg(0, 5) & 0x02, 0);   // no overrun while nobody reads
    std::string got;
    EXPECT_TRUE(receiveUntil(0, sent.substr(2990), got));
    EXPECT_EQ(got, sent);
    close(peer);
}

} // namespace
