#include "platform/comm/ipx_driver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "platform/machine.h"
#include "tests/support/free_ports.h"
#include "tests/support/own_process.h"

using namespace platform;

// Real UDP sockets on loopback.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

constexpr uint16_t GameSocket = 0x4D4B;

int ipx(uint16_t function, RealModeRegs& regs) {
    regs.setBx(function);
    EXPECT_TRUE(simulateRealModeInterrupt(0x7A, regs));
    return regs.ax() & 0xFF;
}

// An ECB with a 30-byte header and a data area, in conventional memory, as a program sets
// one up.
struct Slot {
    uint32_t linear = 0;
    uint16_t selector = 0;
    uint32_t dataSize = 0;
    uint8_t* ecb() const { return mapLinear(linear, 48, true); }
    uint8_t* header() const { return mapLinear(linear + 48, 30, true); }
    uint8_t* data() const { return mapLinear(linear + 78, dataSize + 8, true); }

    void prepare(uint32_t size) {
        dataSize = size;
        uint16_t segment = 0;
        ASSERT_TRUE(allocateDosMemory(uint16_t((48 + 30 + size + 8 + 15) / 16), segment, selector));
        linear = uint32_t(segment) * 16;
        memset(ecb(), 0, 48 + 30 + size + 8);
        bytes::putLe16(ecb() + 10, GameSocket);
        bytes::putLe16(ecb() + 34, 2);
        bytes::putLe16(ecb() + 36, uint16_t((linear + 48) % 16));
        bytes::putLe16(ecb() + 38, uint16_t((linear + 48) / 16));
        bytes::putLe16(ecb() + 40, 30);
        bytes::putLe16(ecb() + 42, uint16_t((linear + 78) % 16));
        bytes::putLe16(ecb() + 44, uint16_t((linear + 78) / 16));
        bytes::putLe16(ecb() + 46, uint16_t(size));
        header()[5] = 4;
    }
    void call(uint16_t function) {
        RealModeRegs regs;
        regs.es = uint16_t(linear / 16);
        regs.setSi(uint16_t(linear % 16));
        ipx(function, regs);
    }
};

class IpxDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetHeadless();
        IpxSettings settings;
        settings.firstPort = firstPort;
        settings.portCount = 4;
        configureIpx(settings);
        RealModeRegs regs;
        regs.setAx(0x7A00);
        ASSERT_TRUE(simulateRealModeInterrupt(0x2F, regs));
        ASSERT_EQ(regs.ax() & 0xFF, 0xFF);
        regs = RealModeRegs{};
        regs.setDx(GameSocket);
        ASSERT_EQ(ipx(0, regs), 0);
        ASSERT_EQ(regs.dx(), GameSocket);
        ownNode();
    }
    void TearDown() override {
        if (peer >= 0) close(peer);
        resetHeadless();
    }

    void ownNode() {
        uint16_t segment, selector;
        ASSERT_TRUE(allocateDosMemory(1, segment, selector));
        RealModeRegs regs;
        regs.es = segment;
        regs.setSi(0);
        ipx(9, regs);
        memcpy(node, mapLinear(uint32_t(segment) * 16 + 4, 6, false), 6);
    }

    // A second machine: a bare UDP socket on the host.
    void openPeer() {
        peer = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        getsockname(peer, reinterpret_cast<sockaddr*>(&a), &n);
        const uint8_t nodeOfPeer[6] = {127, 0, 0, 1, uint8_t(ntohs(a.sin_port) >> 8), uint8_t(ntohs(a.sin_port))};
        memcpy(peerNode, nodeOfPeer, 6);
    }
    void peerSend(const std::vector<uint8_t>& packet) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(ipxBoundPort());
        ASSERT_EQ(sendto(peer, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a),
                  ssize_t(packet.size()));
    }
    std::vector<uint8_t> packetFor(uint16_t socket, const std::string& data) {
        std::vector<uint8_t> p(30 + data.size());
        bytes::putLe16(p.data() + 16, socket);
        memset(p.data() + 22, 0x11, 6);   // a forged source node
        for (size_t i = 0; i < data.size(); ++i) p[30 + i] = uint8_t(data[i]);
        return p;
    }
    bool waitFree(const Slot& slot) {
        for (int i = 0; i < 2000 && slot.ecb()[8]; ++i) yield();
        return slot.ecb()[8] == 0;
    }

    // A network of its own: parallel runs do not meet.
    uint16_t firstPort = freeports::udpRange(4);
    uint8_t node[6] = {};
    uint8_t peerNode[6] = {};
    int peer = -1;
};

TEST_F(IpxDriverTest, NodeIsTheHostAddressAndPortAndSocketsOpenOnce) {
    const uint8_t expected[6] = {127, 0, 0, 1, uint8_t(ipxBoundPort() >> 8), uint8_t(ipxBoundPort())};
    EXPECT_EQ(memcmp(node, expected, 6), 0);
    EXPECT_GE(ipxBoundPort(), firstPort);
    EXPECT_LT(ipxBoundPort(), firstPort + 4);
    RealModeRegs regs;
    regs.setDx(GameSocket);
    EXPECT_EQ(ipx(0, regs), 0xFF);
    regs = RealModeRegs{};
    EXPECT_EQ(ipx(0, regs), 0);   // dynamic
    EXPECT_NE(regs.dx(), 0);
}

TEST_F(IpxDriverTest, OwnBroadcastComesBackAndCompletesInsideYield) {
    Slot listen, sendSlot;
    listen.prepare(68);
    sendSlot.prepare(68);
    listen.call(4);
    EXPECT_EQ(listen.ecb()[8], 0xFE);

    memset(sendSlot.header() + 6, 0, 4);
    memset(sendSlot.header() + 10, 0xFF, 6);
    bytes::putLe16(sendSlot.header() + 16, GameSocket);
    memcpy(sendSlot.data(), "MRK_00hello", 11);
    bytes::putLe16(sendSlot.ecb() + 46, 11);
    sendSlot.call(3);
    EXPECT_EQ(sendSlot.ecb()[8], 0xFF);   // the driver owns it until the next yield
    ASSERT_TRUE(waitFree(sendSlot));
    EXPECT_EQ(sendSlot.ecb()[9], 0);
    ASSERT_TRUE(waitFree(listen));
    EXPECT_EQ(listen.ecb()[9], 0);
    EXPECT_EQ(memcmp(listen.header() + 22, node, 6), 0);
    EXPECT_EQ(memcmp(listen.ecb() + 28, node, 6), 0);
    EXPECT_EQ(bytes::be16(listen.header() + 2), 41);
    EXPECT_EQ(memcmp(listen.data(), "MRK_00hello", 11), 0);
}

TEST_F(IpxDriverTest, PeerPacketArrivesWithItsTrueSourceAndTheLongestFits) {
    openPeer();
    Slot listen;
    listen.prepare(68);
    listen.call(4);
    {
        // Held back while interrupts are off.
        InterruptGuard guard;
        peerSend(packetFor(GameSocket, std::string(68, 'x')));
        for (int i = 0; i < 5; ++i) yield();
        EXPECT_EQ(listen.ecb()[8], 0xFE);
    }
    ASSERT_TRUE(waitFree(listen));
    EXPECT_EQ(listen.ecb()[9], 0);
    EXPECT_EQ(memcmp(listen.header() + 22, peerNode, 6), 0);
    EXPECT_EQ(memcmp(listen.ecb() + 28, peerNode, 6), 0);
    EXPECT_EQ(listen.data()[67], 'x');
}

TEST_F(IpxDriverTest, OversizedPacketIsCutAtTheFragmentAndFlagged) {
    openPeer();
    Slot listen;
    listen.prepare(68);
    memset(listen.data() + 68, 0xA5, 8);
    listen.call(4);
    peerSend(packetFor(GameSocket, std::string(200, 'y')));
    ASSERT_TRUE(waitFree(listen));
    EXPECT_EQ(listen.ecb()[9], 0xFD);
    EXPECT_EQ(listen.data()[67], 'y');
    for (int i = 0; i < 8; ++i) EXPECT_EQ(listen.data()[68 + i], 0xA5);
}

TEST_F(IpxDriverTest, RuntsAndOtherSocketsAreNotDelivered) {
    openPeer();
    Slot listen;
    listen.prepare(68);
    listen.call(4);
    peerSend(std::vector<uint8_t>(29, 0));
    peerSend(packetFor(0x1234, "elsewhere"));
    for (int i = 0; i < 20; ++i) yield();
    EXPECT_EQ(listen.ecb()[8], 0xFE);
}

TEST_F(IpxDriverTest, SendToThePeerNodeReachesIt) {
    openPeer();
    Slot sendSlot;
    sendSlot.prepare(68);
    memcpy(sendSlot.header() + 10, peerNode, 6);
    bytes::putLe16(sendSlot.header() + 16, GameSocket);
    bytes::putLe16(sendSlot.ecb() + 46, 15 + 53);
    sendSlot.call(3);
    ASSERT_TRUE(waitFree(sendSlot));
    uint8_t buffer[600];
    ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
    EXPECT_EQ(n, 30 + 68);
    EXPECT_EQ(bytes::be16(buffer + 2), 98);
    EXPECT_EQ(memcmp(buffer + 22, node, 6), 0);
    EXPECT_EQ(bytes::le16(buffer + 28), GameSocket);
}

TEST_F(IpxDriverTest, MalformedSendFailsWithoutTouchingTheNetwork) {
    Slot sendSlot;
    sendSlot.prepare(68);
    bytes::putLe16(sendSlot.ecb() + 34, 0);   // no fragments
    sendSlot.call(3);
    ASSERT_TRUE(waitFree(sendSlot));
    EXPECT_EQ(sendSlot.ecb()[9], 0xFD);
    bytes::putLe16(sendSlot.ecb() + 34, 2);
    bytes::putLe16(sendSlot.ecb() + 46, 600);   // over the largest packet
    sendSlot.call(3);
    ASSERT_TRUE(waitFree(sendSlot));
    EXPECT_EQ(sendSlot.ecb()[9], 0xFD);
}

int esrCalls = 0;
uint32_t esrEcb = 0;
void esr(RealModeRegs& regs) {
    ++esrCalls;
    esrEcb = uint32_t(regs.es) * 16 + (regs.esi & 0xFFFF);
}

TEST_F(IpxDriverTest, CloseCancelsListensAndCallsTheirEsr) {
    esrCalls = 0;
    Slot listen;
    listen.prepare(68);
    uint16_t segment, offset;
    ASSERT_TRUE(allocateRealModeCallback(esr, segment, offset));
    bytes::putLe16(listen.ecb() + 4, offset);
    bytes::putLe16(listen.ecb() + 6, segment);
    listen.call(4);
    RealModeRegs regs;
    regs.setDx(GameSocket);
    ipx(1, regs);
    EXPECT_EQ(listen.ecb()[8], 0);
    EXPECT_EQ(listen.ecb()[9], 0xFC);
    EXPECT_EQ(esrCalls, 1);
    EXPECT_EQ(esrEcb, listen.linear);
    // Listening on a closed socket is refused.
    listen.call(4);
    EXPECT_EQ(listen.ecb()[9], 0xFF);
    freeRealModeCallback(segment, offset);
}

TEST_F(IpxDriverTest, CloseAlsoEndsASendInFlight) {
    Slot sendSlot;
    sendSlot.prepare(68);
    memset(sendSlot.header() + 10, 0xFF, 6);
    bytes::putLe16(sendSlot.header() + 16, GameSocket);
    sendSlot.call(3);
    ASSERT_EQ(sendSlot.ecb()[8], 0xFF);
    RealModeRegs regs;
    regs.setDx(GameSocket);
    ipx(1, regs);
    EXPECT_EQ(sendSlot.ecb()[8], 0);
    EXPECT_EQ(sendSlot.ecb()[9], 0xFC);
}

TEST_F(IpxDriverTest, AnotherCardIsANodeOfItsOwnThatYieldServesToo) {
    int card = addIpxCard();
    selectIpxCard(card);
    RealModeRegs regs;
    regs.setDx(GameSocket);
    ASSERT_EQ(ipx(0, regs), 0);   // its own sockets
    uint8_t firstNode[6];
    memcpy(firstNode, node, 6);
    ownNode();
    EXPECT_NE(memcmp(node, firstNode, 6), 0);
    Slot listen;
    listen.prepare(68);
    listen.call(4);

    selectIpxCard(0);
    Slot sendSlot;
    sendSlot.prepare(68);
    memcpy(sendSlot.header() + 10, node, 6);
    bytes::putLe16(sendSlot.header() + 16, GameSocket);
    bytes::putLe16(sendSlot.ecb() + 46, 4);
    sendSlot.call(3);
    ASSERT_TRUE(waitFree(listen));
    EXPECT_EQ(listen.ecb()[9], 0);
    EXPECT_EQ(memcmp(listen.header() + 22, firstNode, 6), 0);
}

TEST_F(IpxDriverTest, RelinquishControlLetsTimePass) {
    uint64_t before = nowMicros();
    RealModeRegs regs;
    ipx(10, regs);
    EXPECT_GT(nowMicros(), before);
}

} // namespace
