#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/comm/serial_ports.h"
#include "tests/platform/comm/serial_test_util.h"
#include "tests/support/free_ports.h"
#include "tests/support/own_process.h"

using namespace platform;
using namespace serialtest;

// Real TCP sockets on loopback.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

ComPortSettings modemAt(const std::string& endpoint, uint8_t irq) {
    ComPortSettings s;
    s.uart = UartType::Uart16550;
    s.irq = irq;
    s.attachment = ComAttachment::Modem;
    s.modemEndpoint = endpoint;
    return s;
}

class ModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        configureComPort(0, modemAt("127.0.0.1:0", 4));
        configureComPort(1, modemAt("127.0.0.1:0", 3));
        ComPortSettings none;
        configureComPort(2, none);
        configureComPort(3, none);
        openPolled(0);
        openPolled(1);
    }
    void TearDown() override { resetHeadless(); }

    std::string command(int com, const std::string& text, const std::string& until) {
        sendText(com, text);
        std::string got;
        EXPECT_TRUE(receiveUntil(com, until, got)) << "got: " << got;
        return got;
    }

    // COM2 answers, COM1 dials it.
    void call() {
        command(1, "ATE0S0=1\r", "OK\r\n");
        uint16_t port = comListenPort(1);
        ASSERT_NE(port, 0);
        command(0, "ATE0\r", "OK\r\n");
        EXPECT_EQ(command(0, "ATD127.0.0.1:" + std::to_string(port) + "\r", "\r\n"), "\r\nCONNECT 9600\r\n");
        std::string answered;
        EXPECT_TRUE(receiveUntil(1, "CONNECT 9600\r\n", answered));
        EXPECT_EQ(answered, "\r\nRING\r\n\r\nCONNECT 9600\r\n");
    }
};

TEST_F(ModemTest, CommandsEchoAndAnswer) {
    EXPECT_EQ(command(0, "AT\r", "OK\r\n"), "AT\r\r\nOK\r\n");
    struct Case {
        const char* send;
        const char* reply;
    };
    // ATE0 is still echoed itself; nothing after it.
    const Case cases[] = {
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"noise at\r", "\r\nOK\r\n"},
        {"AT&\r", "\r\nERROR\r\n"},
        {"ATE0 V1 Q0 X4 &C1 &D2 L0 M1\r", "\r\nOK\r\n"},
        {"ATS7=30S7?\r", "\r\n030\r\n\r\nOK\r\n"},
        {"ATS99=1\r", "\r\nERROR\r\n"},
        {"ATO\r", "\r\nERROR\r\n"},
        {"ATV0\r", "0\r"},
        {"ATJ\r", "4\r"},
        {"ATV1\r", "\r\nOK\r\n"},
        {"AT\b\bAT\r", "\r\nOK\r\n"},
    };
    for (const Case& c : cases) {
        std::string got = command(0, c.send, c.reply);
        EXPECT_EQ(got, c.reply) << c.send;
    }
    // Q1 silences results; ATZ restores echo and results.
    command(0, "ATQ1\r", "");
    for (int i = 0; i < 20; ++i) yield();
    sendText(0, "AT\r");
    for (int i = 0; i < 20; ++i) yield();
    EXPECT_EQ(drain(0), "");
    EXPECT_EQ(command(0, "ATZ\r", "OK\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(command(0, "AT\r", "OK\r\n"), "AT\r\r\nOK\r\n");
}

TEST_F(ModemTest, OverlongCommandLineIsAnErrorNotAnOverrun) {
    command(0, "ATE0\r", "OK\r\n");
    std::string line = "AT" + std::string(500, 'L') + "\r";
    EXPECT_EQ(command(0, line, "ERROR\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(command(0, "AT\r", "OK\r\n"), "\r\nOK\r\n");
}

TEST_F(ModemTest, DialingNobodyGivesNoCarrier) {
    command(0, "ATE0\r", "OK\r\n");
    uint16_t port = freeports::tcp();
    EXPECT_EQ(command(0, "ATDT127.0.0.1:" + std::to_string(port) + "\r", "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(command(0, "ATD\r", "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(reg(0, 6) & 0x80, 0);
}

TEST_F(ModemTest, DialAndAnswerCarryDataAndDtrDropHangsUp) {
    call();
    EXPECT_EQ(reg(0, 6) & 0x90, 0x90);   // carrier and CTS
    EXPECT_EQ(reg(1, 6) & 0x90, 0x90);
    // Data passes untouched, "+++" and "AT" included.
    std::string data = "+++ATH\r\n";
    data.push_back('\0');
    data.push_back('\xff');
    sendText(0, data);
    std::string got;
    EXPECT_TRUE(receiveUntil(1, data, got));
    EXPECT_EQ(got, data);

    // The caller sends its last bytes and drops DTR at once: it hangs up quietly, the other
    // side gets the bytes and then hears NO CARRIER.
    sendText(0, "bye");
    reg(0, 4, 0x0A);
    got.clear();
    EXPECT_TRUE(receiveUntil(1, "NO CARRIER\r\n", got));
    EXPECT_EQ(got, "bye\r\nNO CARRIER\r\n");
    EXPECT_EQ(reg(1, 6) & 0x80, 0);
    EXPECT_EQ(reg(0, 6) & 0x80, 0);
    reg(0, 4, 0x0B);
    for (int i = 0; i < 20; ++i) yield();
    EXPECT_EQ(drain(0), "");
}

TEST_F(ModemTest, ThirdCallerHearsBusy) {
    call();
    configureComPort(2, modemAt("127.0.0.1:" + std::to_string(comListenPort(1)), 4));
    openPolled(2);
    command(2, "ATE0\r", "OK\r\n");
    // A telephone number dials the endpoint of the settings.
    EXPECT_EQ(command(2, "ATDT555-1234\r", "BUSY\r\n"), "\r\nBUSY\r\n");
    EXPECT_TRUE(comConnected(0));
    EXPECT_TRUE(comConnected(1));
}

TEST_F(ModemTest, AnswerCommandWaitsForACall) {
    command(1, "ATE0S7=2A\r", "");
    uint16_t port = comListenPort(1);
    ASSERT_NE(port, 0);
    // Nobody calls within S7 seconds.
    std::string got;
    EXPECT_TRUE(receiveUntil(1, "NO CARRIER\r\n", got, 4000));
    EXPECT_EQ(got, "ATE0S7=2A\r\r\nNO CARRIER\r\n");
    yield();
    EXPECT_EQ(comListenPort(1), 0);
}

} // namespace
