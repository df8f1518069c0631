#include "shell/link/network/ipx_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/core/tick_timer.h"
#include "platform/comm/ipx_driver.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "shell/link/link_creation.h"
#include "framework/files/byte_order.h"
#include "tests/shell/link/machine_turns.h"
#include "tests/support/free_ports.h"
#include "tests/support/own_process.h"

using platform::yield;

// Real UDP sockets on loopback.
RUN_EACH_TEST_IN_ITS_OWN_PROCESS();

namespace {

// A network of its own for each test: the first card takes the first port.
constexpr int NetworkPorts = 4;

void useNetwork(uint16_t firstPort) {
    platform::IpxSettings settings;
    settings.firstPort = firstPort;
    settings.portCount = NetworkPorts;
    platform::configureIpx(settings);
}

struct IpxMachine : TurnMachine {
    std::unique_ptr<Link> link;
};

// Several machines on one network, each with its own card (node).
class IpxNetwork : public MachineTurns {
public:
    explicit IpxNetwork(int count) : MachineTurns(HandOver::AtEveryYield) {
        limitSeconds = 240;
        useNetwork(freeports::udpRange(NetworkPorts));
        for (int i = 0; i < count; ++i) {
            machines_.push_back(std::make_unique<IpxMachine>());
            machines_.back()->ipxCard = i == 0 ? 0 : platform::addIpxCard();
            addMachine(*machines_.back());
        }
    }
    ~IpxNetwork() override {
        for (auto& m : machines_) {
            platform::selectIpxCard(m->ipxCard);
            m->link.reset();
        }
        platform::selectIpxCard(0);
    }

    IpxMachine& machine(int i) { return *machines_[size_t(i)]; }
    IpxLink& ipx(int i) { return static_cast<IpxLink&>(*machines_[size_t(i)]->link); }

private:
    void linger(int i) override {
        if (machines_[size_t(i)]->link) machines_[size_t(i)]->link->poll();
    }

    std::vector<std::unique_ptr<IpxMachine>> machines_;
};

struct Received {
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const Received&) const = default;
};

// Polls until count messages other than the greetings have arrived.
std::vector<Received> collect(Link& link, size_t count) {
    std::vector<Received> out;
    while (out.size() < count) {
        link.resendDue();
        while (auto* m = static_cast<LinkMessage*>(link.received.popFront())) {
            if (m->type != Hello && m->type != HelloReply)
                out.push_back({m->type, std::vector<uint8_t>(m->payload, m->payload + m->length)});
            delete m;
        }
        if (out.size() < count) yield();
    }
    return out;
}

uint8_t* copyOf(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto* p = new uint8_t[bytes.size()];
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
    std::vector<uint8_t> v(length);
    for (size_t i = 0; i < length; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

void waitTicks(Link& link, int32_t ticks) {
    uint32_t until = ticksFromNow(ticks);
    while (!tickReached(until)) {
        link.resendDue();
        yield();
    }
}

std::vector<uint8_t> node(const IpxLink& link) {
    return std::vector<uint8_t>(link.localAddress + 4, link.localAddress + 10);
}

class IpxPairTest : public ::testing::Test {
protected:
    LinkTestEnvironment env;
};

TEST_F(IpxPairTest, TwoLinksFindEachOtherChooseTheGreaterNodeAndDeliverWholeMessages) {
    IpxNetwork net(2);
    // Up to a full receive buffer, and beyond it (two halves).
    const std::vector<std::vector<uint8_t>> sizes = {pattern(0, 0), pattern(1, 3), pattern(53, 5), pattern(64, 9)};
    int result[2] = {-2, -2};
    std::vector<Received> got[2];
    auto script = [&](int i) {
        return [&, i] {
            IpxMachine& m = net.machine(i);
            if (i == 0) {
                m.link = std::make_unique<IpxLink>();
                result[i] = m.link->connect();
            } else {
                m.link.reset(createIpxLink());
                result[i] = m.link ? 0 : -1;
            }
            if (result[i] != 0) return;
            for (const auto& payload : sizes)
                m.link->sendMessage(uint8_t(ScreenResult + i), copyOf(payload), uint16_t(payload.size()));
            got[i] = collect(*m.link, sizes.size());
            m.link->flush();
        };
    };
    net.run({script(0), script(1)});

    ASSERT_EQ(result[0], 0) << net.machine(0).error;
    ASSERT_EQ(result[1], 0) << net.machine(1).error;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(net.machine(i).error, "");
        EXPECT_TRUE(net.machine(i).asked.empty());
        EXPECT_TRUE(net.ipx(i).connected);
        EXPECT_FALSE(net.ipx(i).isLocal());
        // Each has the other as its peer.
        EXPECT_EQ(std::vector<uint8_t>(net.ipx(i).peerAddress + 4, net.ipx(i).peerAddress + 10), node(net.ipx(1 - i)));
        // Each got the other's messages, whole and in order.
        std::vector<Received> expected;
        for (const auto& payload : sizes) expected.push_back({uint8_t(ScreenResult + 1 - i), payload});
        EXPECT_EQ(got[i], expected);
    }
    EXPECT_EQ(net.ipx(0).master + net.ipx(1).master, 1);
    int masterSide = net.ipx(0).master ? 0 : 1;
    EXPECT_GT(node(net.ipx(masterSide)), node(net.ipx(1 - masterSide)));
}

TEST_F(IpxPairTest, AThirdLinkSearchingMeanwhileDoesNotDisturbTheRunningPair) {
    IpxNetwork net(3);
    constexpr int Rounds = 10;
    bool paired[2] = {false, false};
    int thirdResult = -2;
    std::vector<Received> got[2];
    int32_t thirdStarted = 0, thirdEnded = 0;
    auto pairScript = [&](int i) {
        return [&, i] {
            IpxMachine& m = net.machine(i);
            m.link = std::make_unique<IpxLink>();
            if (m.link->connect() != 0) return;
            paired[i] = true;
            // Keep talking for longer than the third machine searches.
            for (int k = 0; k < Rounds; ++k) {
                uint8_t* payload = new uint8_t[2]{uint8_t(i), uint8_t(k)};
                m.link->sendMessage(Side, payload, 2);
                std::vector<Received> one = collect(*m.link, 1);
                got[i].insert(got[i].end(), one.begin(), one.end());
                waitTicks(*m.link, 10 * TicksPerSecond);
            }
            m.link->flush();
        };
    };
    auto third = [&] {
        IpxMachine& m = net.machine(2);
        while (!(paired[0] && paired[1])) yield();
        m.link = std::make_unique<IpxLink>();
        thirdStarted = linkNow();
        thirdResult = m.link->connect();
        thirdEnded = linkNow();
    };
    net.run({pairScript(0), pairScript(1), third});

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(paired[i]) << net.machine(i).error;
        EXPECT_EQ(net.machine(i).error, "");
        EXPECT_TRUE(net.machine(i).asked.empty());
        ASSERT_EQ(got[i].size(), size_t(Rounds));
        for (int k = 0; k < Rounds; ++k) EXPECT_EQ(got[i][size_t(k)], (Received{Side, {uint8_t(1 - i), uint8_t(k)}}));
        EXPECT_EQ(std::vector<uint8_t>(net.ipx(i).peerAddress + 4, net.ipx(i).peerAddress + 10), node(net.ipx(1 - i)));
    }
    // Nobody answered the third: it gave up after its thirty greetings, which all went out
    // while the pair was talking.
    EXPECT_EQ(thirdResult, -1);
    EXPECT_EQ(net.machine(2).error, "");
    EXPECT_GE(thirdEnded - thirdStarted, 29 * 3 * TicksPerSecond);
    EXPECT_EQ(net.machine(2).notices.size(), size_t(1 + IpxGreetings));
}

// --- One link against a bare UDP socket that plays the other machine --------------------

struct Packet {
    std::vector<uint8_t> bytes;  // IPX header and data
    uint32_t size() const { return uint32_t(bytes.size()); }
    uint8_t type() const { return bytes[30 + 11]; }
    uint32_t sequence() const { return bytes::le32(&bytes[30 + 6]); }
    uint8_t ackRequest() const { return bytes[30 + 10]; }
    uint16_t length() const { return bytes::le16(&bytes[30 + 12]); }
};

// The data of one packet: magic, sequence, ack request, type, length field, reserved, payload.
std::vector<uint8_t> frame(uint8_t type, uint32_t sequence, uint8_t ackRequest, const std::vector<uint8_t>& payload,
                           int lengthField = -1, const char* magic = "MRK_00") {
    std::vector<uint8_t> d(magic, magic + 6);
    bytes::appendLe32(d, sequence);
    d.push_back(ackRequest);
    d.push_back(type);
    bytes::appendLe16(d, uint16_t(lengthField < 0 ? payload.size() : size_t(lengthField)));
    d.push_back(0);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

// A node that is not a card: on a port of the network's range it hears the greetings too.
class RawNode {
public:
    explicit RawNode(uint16_t port = 0) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        uint16_t bound = ntohs(a.sin_port);
        node = {127, 0, 0, 1, uint8_t(bound >> 8), uint8_t(bound)};
    }
    ~RawNode() { close(fd_); }
    RawNode(const RawNode&) = delete;
    RawNode& operator=(const RawNode&) = delete;

    void send(const std::vector<uint8_t>& data) {
        std::vector<uint8_t> p(30, 0);
        p[5] = 4;
        bytes::putLe16(&p[16], IpxGameSocket);
        p.insert(p.end(), data.begin(), data.end());
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(platform::ipxBoundPort());
        ASSERT_EQ(sendto(fd_, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a), ssize_t(p.size()));
    }
    std::vector<Packet> take() {
        std::vector<Packet> out;
        uint8_t buffer[1000];
        for (;;) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0) break;
            out.push_back({std::vector<uint8_t>(buffer, buffer + n)});
        }
        return out;
    }

    std::vector<uint8_t> node;

private:
    int fd_ = -1;
};

class IpxLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        useNetwork(firstPort);
        // Binds the node, so that the bare peer knows where to send.
        ASSERT_TRUE(ipxInstalled());
    }

    // Connects through the peer's HelloReply, which is there before the first greeting.
    void connectToPeer() {
        peer.send(frame(HelloReply, 7, 1, {}));
        ASSERT_EQ(link.connect(), 0);
        ASSERT_TRUE(link.connected);
        peer.take();
        link.poll();  // delivers the reply
        LinkMessage* m = static_cast<LinkMessage*>(link.received.popFront());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->type, HelloReply);
        delete m;
        peer.take();  // its acknowledgement
    }
    void pump() {
        for (int i = 0; i < 5; ++i) {
            yield();
            link.poll();
        }
    }

    LinkTestEnvironment env;
    ScriptedPrompts prompts;
    uint16_t firstPort = freeports::udpRange(NetworkPorts);
    // The last port of the network: the card takes the first.
    RawNode peer{uint16_t(firstPort + NetworkPorts - 1)};
    IpxLink link;
};

TEST_F(IpxLinkTest, AHelloReplyBeforeAnyHelloConnectsAtOnce) {
    int32_t start = linkNow();
    peer.send(frame(HelloReply, 7, 1, {}));
    ASSERT_EQ(link.connect(), 0);
    EXPECT_LT(linkNow() - start, 3 * TicksPerSecond);  // before a second greeting
    EXPECT_EQ(std::vector<uint8_t>(link.peerAddress + 4, link.peerAddress + 10), peer.node);
    EXPECT_EQ(link.master, node(link) > peer.node ? 1 : 0);

    // Out went the one greeting to every node, then the reply to this peer alone; the data of
    // each is its length + 15 bytes.
    std::vector<Packet> out = peer.take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type(), Hello);
    EXPECT_EQ(out[0].size(), 30u + 15 + sizeof HelloGreeting);
    EXPECT_EQ(std::memcmp(&out[0].bytes[10], "\xFF\xFF\xFF\xFF\xFF\xFF", 6), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0].bytes[45])), HelloGreeting);
    EXPECT_EQ(out[1].type(), HelloReply);
    EXPECT_EQ(out[1].size(), 30u + 15);
    EXPECT_EQ(out[1].sequence(), 1u);  // the greeting took 0
    EXPECT_EQ(out[1].ackRequest(), 1);
    EXPECT_EQ(std::vector<uint8_t>(&out[1].bytes[10], &out[1].bytes[16]), peer.node);

    // The reply waited in its buffer: the first poll acknowledges and delivers it.
    link.poll();
    out = peer.take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type(), Ack);
    EXPECT_EQ(out[0].sequence(), 7u);
    ASSERT_EQ(link.received.count(), 1);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(prompts.notices.size(), 2u);
    EXPECT_EQ(prompts.noticesHidden, 2);
}

TEST_F(IpxLinkTest, OwnGreetingsNeverAnswerAndTheSearchEndsAfterThirty) {
    int32_t start = linkNow();
    EXPECT_EQ(link.connect(), -1);
    EXPECT_GE(linkNow() - start, 29 * 3 * TicksPerSecond);
    EXPECT_LT(linkNow() - start, 30 * 3 * TicksPerSecond);
    // The bare text, then the count from 29 down to 0; all of it removed at the end.
    ASSERT_EQ(prompts.notices.size(), size_t(1 + IpxGreetings));
    EXPECT_EQ(prompts.notices[1], "29");
    EXPECT_EQ(prompts.notices.back(), "0");
    EXPECT_EQ(prompts.noticesHidden, int(prompts.notices.size()));
    EXPECT_EQ(peer.take().size(), size_t(IpxGreetings));  // every greeting went out
    EXPECT_FALSE(link.connected);
}

// The bare peer answers from inside the link's waits.
RawNode* answeringPeer = nullptr;

void answerReplies() {
    for (const Packet& p : answeringPeer->take()) {
        if (p.type() != HelloReply) continue;
        answeringPeer->send(frame(Ack, p.sequence(), 0, {}));
        answeringPeer->send(frame(HelloReply, 1, 1, {}));
    }
}

TEST_F(IpxLinkTest, AGreetingIsAnsweredAndThePeersReplyAwaited) {
    peer.send(frame(Hello, 0, 0, std::vector<uint8_t>(HelloGreeting, HelloGreeting + sizeof HelloGreeting)));
    answeringPeer = &peer;
    platform::setYieldHook(answerReplies);
    int32_t start = linkNow();
    int result = link.connect();
    platform::setYieldHook(nullptr);
    answeringPeer = nullptr;
    ASSERT_EQ(result, 0);
    EXPECT_LT(linkNow() - start, 3 * TicksPerSecond);
    EXPECT_EQ(std::vector<uint8_t>(link.peerAddress + 4, link.peerAddress + 10), peer.node);
    EXPECT_EQ(link.pendingHead, nullptr);  // its reply was acknowledged
    EXPECT_EQ(link.received.count(), 0);   // and the peer's taken by the wait
}

// A node that greets and acknowledges this machine's reply but never replies itself; what the
// player does meanwhile, once the reply is awaited.
enum class Meanwhile { Nothing, Escape, Click };
Meanwhile meanwhile = Meanwhile::Nothing;
int32_t searchStarted = 0;
struct SearchRanAway {};

void acknowledgeButNeverReply() {
    for (const Packet& p : answeringPeer->take()) {
        if (p.type() != HelloReply) continue;
        answeringPeer->send(frame(Ack, p.sequence(), 0, {}));
        if (meanwhile == Meanwhile::Escape) platform::pushKey({27, 0x01});
        if (meanwhile == Meanwhile::Click && graphicsSystem.mouse) graphicsSystem.mouse->queue.push(1, Point(5, 5));
    }
    if (linkNow() - searchStarted > 200 * TicksPerSecond) throw SearchRanAway{};
}

TEST_F(IpxLinkTest, APeerThatNeverRepliesCannotHoldTheSearchAndEscapeOrAClickEndsIt) {
    Mouse mouse(nullptr, nullptr);
    graphicsSystem.mouse = &mouse;
    for (Meanwhile m : {Meanwhile::Nothing, Meanwhile::Escape, Meanwhile::Click}) {
        SCOPED_TRACE(int(m));
        ScriptedPrompts player;  // this round's notices
        IpxLink searching;
        peer.take();
        peer.send(frame(Hello, 0, 0, std::vector<uint8_t>(HelloGreeting, HelloGreeting + sizeof HelloGreeting)));
        meanwhile = m;
        answeringPeer = &peer;
        searchStarted = linkNow();
        platform::setYieldHook(acknowledgeButNeverReply);
        int result = 0;
        try {
            result = searching.connect();
        } catch (const SearchRanAway&) {
            ADD_FAILURE() << "the search never ended";
        }
        platform::setYieldHook(nullptr);
        answeringPeer = nullptr;
        int32_t took = linkNow() - searchStarted;
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(searching.connected);
        EXPECT_EQ(player.noticesHidden, int(player.notices.size()));
        if (m == Meanwhile::Nothing) {
            // The count ran on while the reply was awaited, down to 0.
            EXPECT_GE(took, 29 * 3 * TicksPerSecond);
            EXPECT_LT(took, 30 * 3 * TicksPerSecond);
            ASSERT_EQ(player.notices.size(), size_t(1 + IpxGreetings));
            EXPECT_EQ(player.notices.back(), "0");
        } else {
            EXPECT_LT(took, 3 * TicksPerSecond);
        }
    }
    graphicsSystem.mouse = nullptr;
    platform::clearKeys();
}

TEST_F(IpxLinkTest, PacketsFromAnyOtherNodeAreIgnoredOnceConnected) {
    connectToPeer();
    RawNode stranger;
    stranger.send(frame(ScreenResult, 0, 1, {1, 0, 0, 0}));
    stranger.send(frame(Hello, 1, 0, {}));
    pump();
    EXPECT_EQ(link.received.count(), 0);
    EXPECT_TRUE(stranger.take().empty());  // not even acknowledged
    EXPECT_TRUE(peer.take().empty());
    // The peer is still heard.
    peer.send(frame(ScreenResult, 8, 1, {2, 0, 0, 0}));
    pump();
    EXPECT_EQ(link.received.count(), 1);
}

TEST_F(IpxLinkTest, AClickOrEscapeEndsTheSearch) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "click");
        ScriptedPrompts player;  // this round's notices
        IpxLink searching;
        Mouse mouse(nullptr, nullptr);
        graphicsSystem.mouse = &mouse;
        mouse.queue.push(0, Point(5, 5));  // a move alone does not count
        platform::pushKey({'a', 0x1E});    // nor another key
        if (escape)
            platform::pushKey({27, 0x01});
        else
            mouse.queue.push(1, Point(5, 5));
        int32_t start = linkNow();
        int result = searching.connect();
        graphicsSystem.mouse = nullptr;
        EXPECT_EQ(result, -1);
        EXPECT_LT(linkNow() - start, 3 * TicksPerSecond);
        EXPECT_EQ(player.noticesHidden, int(player.notices.size()));
    }
}

struct LengthCase {
    const char* name;
    int lengthField;
    size_t dataBytes;   // payload bytes that actually travel
    const char* magic;
    bool delivered;
};

class IpxLengthTest : public IpxLinkTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(IpxLengthTest, TheLengthFieldIsCheckedAgainstWhatArrivedAndTheBuffer) {
    const LengthCase& c = GetParam();
    connectToPeer();
    std::vector<uint8_t> payload = pattern(c.dataBytes, 1);
    peer.send(frame(ScreenResult, 8, 1, payload, c.lengthField, c.magic));
    pump();
    std::vector<Packet> out = peer.take();
    if (!c.delivered) {
        EXPECT_EQ(link.received.count(), 0);
        EXPECT_TRUE(out.empty());
        return;
    }
    ASSERT_EQ(link.received.count(), 1);
    auto* m = static_cast<LinkMessage*>(link.received.popFront());
    size_t length = c.lengthField < 0 ? c.dataBytes : size_t(c.lengthField);
    EXPECT_EQ(m->length, length);
    EXPECT_EQ(std::vector<uint8_t>(m->payload, m->payload + m->length),
              std::vector<uint8_t>(payload.begin(), payload.begin() + long(length)));
    delete m;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type(), Ack);
    EXPECT_EQ(out[0].sequence(), 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, IpxLengthTest,
    ::testing::Values(LengthCase{"Empty", -1, 0, "MRK_00", true},
                      LengthCase{"FullBuffer", -1, 53, "MRK_00", true},
                      LengthCase{"PaddedPacket", 10, 12, "MRK_00", true},
                      LengthCase{"LongerThanArrived", 20, 19, "MRK_00", false},
                      LengthCase{"OverTheBuffer", 54, 53, "MRK_00", false},
                      LengthCase{"OverflowedBuffer", -1, 54, "MRK_00", false},
                      LengthCase{"HugeField", 0xFFFF, 10, "MRK_00", false},
                      LengthCase{"WrongMagic", -1, 4, "MRK_01", false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST_F(IpxLinkTest, MessagesTravelAsOnePacketOrTwoHalves) {
    connectToPeer();
    // The peer's acknowledgement of the HelloReply.
    peer.send(frame(Ack, 1, 0, {}));
    pump();
    ASSERT_EQ(link.pendingHead, nullptr);
    link.sendMessage(ScreenResult, copyOf(pattern(53, 2)), 53);
    std::vector<Packet> out = peer.take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 30u + 15 + 53);
    EXPECT_EQ(out[0].length(), 53);
    peer.send(frame(Ack, out[0].sequence(), 0, {}));
    pump();

    link.sendMessage(ScreenResult, copyOf(pattern(64, 3)), 64);
    out = peer.take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), 30u + 15 + 53);
    EXPECT_EQ(out[1].size(), 30u + 15 + 11);
    EXPECT_EQ(out[0].sequence(), out[1].sequence());

    // Halves from the peer, second first: put together once both are in, delivered once.
    // They carry the number the link expects next.
    std::vector<uint8_t> whole = pattern(60, 4);
    const uint32_t next = link.expectedSequence;
    std::vector<uint8_t> second = frame(FileChosen, next, 1, std::vector<uint8_t>(whole.begin() + 53, whole.end()));
    second[14] = 2;
    std::vector<uint8_t> first = frame(FileChosen, next, 1, std::vector<uint8_t>(whole.begin(), whole.begin() + 53));
    first[14] = 1;
    peer.send(second);
    pump();
    EXPECT_EQ(link.received.count(), 0);
    peer.send(first);
    pump();
    ASSERT_EQ(link.received.count(), 1);
    auto* m = static_cast<LinkMessage*>(link.received.popFront());
    EXPECT_EQ(std::vector<uint8_t>(m->payload, m->payload + m->length), whole);
    delete m;
}

TEST(IpxLinkDriverTest, WithoutADriverNoLinkIsMade) {
    LinkTestEnvironment env;
    platform::IpxSettings settings;
    settings.installed = false;
    platform::configureIpx(settings);
    ScriptedPrompts prompts;
    EXPECT_EQ(createIpxLink(), nullptr);
    EXPECT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.noticesHidden, 1);
}

TEST(IpxLinkDriverTest, TransmitGivesUpWhenTheSendBufferStaysBusyForFiveSeconds) {
    // No tick timer: the link counts ticks off the machine clock, which runs on while
    // interrupts are off and the driver cannot complete the send.
    platform::resetHeadless();
    useNetwork(freeports::udpRange(NetworkPorts));
    ASSERT_EQ(tickTimer, nullptr);
    IpxLink link;
    platform::InterruptGuard guard;
    EXPECT_EQ(link.transmit(ScreenResult, nullptr, 0, 1, 0), 0);
    int32_t start = linkNow();
    EXPECT_EQ(link.transmit(ScreenResult, nullptr, 0, 1, 1), -1);
    EXPECT_GE(linkNow() - start, 5 * TicksPerSecond);
    EXPECT_LT(linkNow() - start, 5 * TicksPerSecond + 2);
}

} // namespace
