#include "shell/link/serial/modem_link.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/comm/serial_ports.h"
#include "shell/link/link_creation.h"
#include "shell/link/serial/serial_port.h"
#include "tests/shell/link/serial/serial_pair.h"
#include "tests/support/free_ports.h"
#include "tests/support/own_process.h"

// Real TCP sockets on loopback.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

// A modem link on COM1 whose far end the test plays.
class ModemLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        configureUart(0, 4);
        peer = std::make_unique<SerialPeer>(0);
        ASSERT_NE(SerialPort::open(DefaultBaudIndex, 0x3F8, 4, Uart16550, LinkReceiveRingSize, LinkTransmitRingSize),
                  nullptr);
    }

    void settle() {
        for (int i = 0; i < 20; ++i) platform::yield();
    }

    double secondsSince(uint64_t start) const { return double(platform::nowMicros() - start) / 1e6; }

    SerialTestEnvironment env;
    std::unique_ptr<SerialPeer> peer;
    ModemLink link;
};

struct EscapeCase {
    const char* command;
    const char* sent;
};

class ModemEscapeTest : public ModemLineTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ModemEscapeTest, SendsWhatTheEscapesSay) {
    link.sendString(GetParam().command);
    settle();
    EXPECT_EQ(peer->received, GetParam().sent);
}

const EscapeCase escapeCases[] = {
    {"ATZ^M~~ATE0V1Q0", "ATZ\rATE0V1Q0"},
    {"A^^B", "A^B"},
    {"^M^J^[", "\r\n\x1b"},
    {"AT^", "AT"},    // a "^" with nothing after it ends the string
    {"~", ""},
};

INSTANTIATE_TEST_SUITE_P(Escapes, ModemEscapeTest, ::testing::ValuesIn(escapeCases));

TEST_F(ModemLineTest, TildesWaitHalfASecondEach) {
    uint64_t start = platform::nowMicros();
    link.sendString("A~~B");
    double seconds = secondsSince(start);
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 1.2);
}

struct LineCase {
    const char* name;
    const char* arrives;
    int result;
    const char* line;
};

class ModemResultTest : public ModemLineTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ModemResultTest, ReadsTheFirstResultLine) {
    const LineCase& c = GetParam();
    peer->sendText(c.arrives);
    char line[ModemLineSize];
    EXPECT_EQ(link.readLine(line), c.result);
    EXPECT_STREQ(line, c.line);
    // Each line is shown in the status window, centring off.
    ASSERT_NE(link.statusText, nullptr);
    EXPECT_EQ(std::string(link.statusText).rfind("\001> ", 0), 0u);
}

const LineCase lineCases[] = {
    {"EchoIsSkipped", "ATD5551234\r\r\nCONNECT 9600\r\n", 0, "CONNECT 9600"},
    {"LowerCaseAndLeadingSpaces", "\r\n  connect 2400/arq\r\n", 0, "CONNECT 2400/ARQ"},
    {"NoCarrier", "\r\nNO CARRIER\r\n", -1, "NO CARRIER"},
    {"Busy", "\r\nBusy\r\n", -1, "BUSY"},
    {"NoDialTone", "\r\nNO DIAL TONE\r\n", -1, "NO DIAL TONE"},
};

INSTANTIATE_TEST_SUITE_P(Lines, ModemResultTest, ::testing::ValuesIn(lineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(ModemLineTest, AnOverlongLineIsCutNotOverrun) {
    peer->sendText(std::string(300, 'x') + "\r\nOK\r\n");
    char line[ModemLineSize];
    EXPECT_EQ(link.readLine(line), 0);
    EXPECT_EQ(std::string(line), std::string(ModemLineSize - 1, 'X'));
    EXPECT_EQ(link.readUntil("OK"), 0);
}

TEST_F(ModemLineTest, NoLineForSixtySecondsFails) {
    peer->sendText("CONN");
    char line[ModemLineSize];
    uint64_t start = platform::nowMicros();
    EXPECT_EQ(link.readLine(line), -1);
    double seconds = secondsSince(start);
    EXPECT_GE(seconds, 59.9);   // counted in ticks
    EXPECT_LT(seconds, 60.5);
}

TEST_F(ModemLineTest, UntilSkipsOtherResults) {
    peer->sendText("\r\nOK\r\nRING\r\n\r\nCONNECT\r\n");
    EXPECT_EQ(link.readUntil("CONNECT"), 0);
}

TEST_F(ModemLineTest, StatusKeepsTheNewestLinesWithinItsBuffer) {
    for (int i = 0; i < 300; ++i) link.status(true, "line %03d of the status\r", i);
    ASSERT_NE(link.statusText, nullptr);
    std::string text = link.statusText;
    EXPECT_LT(text.size(), ModemStatusSize);
    EXPECT_EQ(text.size(), link.statusWrite);
    EXPECT_EQ(text.rfind("line ", 0), 0u);   // starts at a line
    const std::string last = "line 299 of the status\r";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    link.removeStatus();
    EXPECT_EQ(link.statusText, nullptr);
    EXPECT_EQ(link.statusWrite, 0u);
}

// --- Through the emulated modems --------------------------------------------------------------

TEST(ModemConnectTest, ResetTakesTheInitStringAndWaitsForOk) {
    SerialTestEnvironment env;
    platform::ComPortSettings s;
    s.uart = platform::UartType::Uart16550;
    s.irq = 4;
    s.attachment = platform::ComAttachment::Modem;
    platform::configureComPort(0, s);
    ASSERT_NE(SerialPort::open(DefaultBaudIndex, 0x3F8, 4, Uart16550, LinkReceiveRingSize, LinkTransmitRingSize),
              nullptr);
    ModemLink link;
    uint64_t start = platform::nowMicros();
    EXPECT_EQ(link.resetModem(DefaultModemInit), 0);
    // 1.5 s without DTR, 1 s of pauses in the string, half a second after the "OK".
    EXPECT_GE(platform::nowMicros() - start, 3000000u);
    ASSERT_NE(link.statusText, nullptr);
    EXPECT_NE(std::strstr(link.statusText, "\001> OK\r"), nullptr);
    EXPECT_FALSE(activeSerialPort->receiveRing.hasData());
    // Without a port there is nothing to reset.
    delete activeSerialPort;
    EXPECT_EQ(link.resetModem(DefaultModemInit), -1);
}

TEST(ModemConnectTest, NoCarrierBringsTheModemFormBackAndCancelEnds) {
    SerialTestEnvironment env;
    platform::ComPortSettings s;
    s.uart = platform::UartType::Uart16550;
    s.irq = 4;
    s.attachment = platform::ComAttachment::Modem;
    s.modemEndpoint = "127.0.0.1:" + std::to_string(freeports::tcp());   // nobody answers there
    platform::configureComPort(0, s);
    SerialMachine& m = soloMachine();
    m.settings = SerialSettings{DefaultBaudIndex, 0x3F8, 4, Uart16550};
    m.serialSetupResults = {SerialSetupOk, SerialSetupCancel};
    m.modemChoices = {ModemSetupDial, ModemSetupCancel};
    m.phone = "5551234";
    EXPECT_EQ(createModemLink(), nullptr);
    EXPECT_EQ(m.asked, std::vector<std::string>{SerialTestEnvironment::NotConnectedText});
    EXPECT_EQ(m.modemSetupRuns, 2);
    EXPECT_EQ(m.serialSetupRuns, 2);
    EXPECT_EQ(activeSerialPort, nullptr);
}

TEST(ModemConnectTest, OneDialsTheOtherAnswersAndTheyExchange) {
    SerialPair pair;
    pair.modems(freeports::tcp());
    pair.machine(0).modemChoices = {ModemSetupDial};
    pair.machine(0).phone = "555-0199";
    pair.machine(1).modemChoices = {ModemSetupAnswer};
    int connected[2] = {-9, -9};
    std::string got[2];
    auto script = [&](int side) {
        return [&, side] {
            SerialMachine& m = pair.machine(side);
            // The caller dials once the other modem is waiting for calls.
            if (side == 0) waitLinkTicks(8 * TicksPerSecond);
            m.link = std::make_unique<ModemLink>();
            connected[side] = m.link->connect();
            if (connected[side] != 0) return;
            auto* payload = new uint8_t[1]{uint8_t('a' + side)};
            m.link->sendMessage(Side, payload, 1);
            m.link->flush();
            while (m.link->received.count() < 1) {
                m.link->poll();
                platform::yield();
            }
            auto* message = static_cast<LinkMessage*>(m.link->received.popFront());
            got[side] = std::string(1, char(message->payload[0]));
            delete message;
        };
    };
    pair.run(script(0), script(1));
    ASSERT_EQ(pair.machine(0).error, "");
    ASSERT_EQ(pair.machine(1).error, "");
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_TRUE(pair.machine(1).asked.empty());
    ASSERT_EQ(connected[0], 0);
    ASSERT_EQ(connected[1], 0);
    auto& a = static_cast<ModemLink&>(*pair.machine(0).link);
    auto& b = static_cast<ModemLink&>(*pair.machine(1).link);
    EXPECT_EQ(a.master + b.master, 1);
    EXPECT_EQ(got[0], "b");
    EXPECT_EQ(got[1], "a");
    // The status windows went with the dialogue.
    EXPECT_EQ(a.statusPopup, nullptr);
    EXPECT_EQ(b.statusText, nullptr);
}

} // namespace
