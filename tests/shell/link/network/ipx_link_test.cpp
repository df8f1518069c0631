#include "shell/link/network/ipx_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/core/tick_timer.h"
#include "platform/comm/ipx_driver.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "shell/link/link_creation.h"
#include "tests/shell/link/link_pair.h"

using platform::yield;

namespace {

// A port range of its own for each test process, apart from the driver tests' ranges and
// below the host's ephemeral ports.
uint16_t rangeBase() { return uint16_t(10000 + (getpid() % 1200) * 8); }

void useOwnPortRange() {
    platform::IpxSettings settings;
    settings.firstPort = rangeBase();
    settings.portCount = 4;
    platform::configureIpx(settings);
}

// What the link asked of one machine's player.
struct PromptLog {
    std::deque<int> answers;
    int defaultAnswer = 1;  // stop waiting
    std::vector<std::string> asked;
    std::vector<std::string> notices;
    int noticesHidden = 0;
};

class IpxNetwork;
IpxNetwork* activeNetwork = nullptr;
thread_local int currentMachine = -1;
PromptLog singleLog;
PromptLog& promptLog();

int logAsk(const char* message, const char*) {
    PromptLog& log = promptLog();
    log.asked.push_back(message ? message : "");
    if (log.answers.empty()) return log.defaultAnswer;
    int answer = log.answers.front();
    log.answers.pop_front();
    return answer;
}
int logChoose(char*, size_t, const char*, int) { return 1; }
void* logShow(const char* text) {
    promptLog().notices.push_back(text ? text : "");
    return nullptr;
}
void logHide(void*) { ++promptLog().noticesHidden; }

struct NetworkTimeout {};

struct IpxMachine {
    int card = 0;
    std::unique_ptr<Link> link;
    PromptLog prompts;
    std::string error;
    bool scriptDone = false;
    bool exited = false;
};

// Several machines on one network in one process. Each has its own card (node), link and
// answers, and runs its script on a thread of its own; one runs at a time and hands on to the
// next at every yield, so every run is deterministic. A machine whose script has ended keeps
// polling its link until every script has ended.
class IpxNetwork {
public:
    explicit IpxNetwork(int count) {
        useOwnPortRange();
        for (int i = 0; i < count; ++i) {
            auto m = std::make_unique<IpxMachine>();
            m->card = i == 0 ? 0 : platform::addIpxCard();
            machines_.push_back(std::move(m));
        }
    }
    ~IpxNetwork() {
        for (auto& m : machines_) {
            platform::selectIpxCard(m->card);
            m->link.reset();
        }
        platform::selectIpxCard(0);
    }
    IpxNetwork(const IpxNetwork&) = delete;
    IpxNetwork& operator=(const IpxNetwork&) = delete;

    IpxMachine& machine(int i) { return *machines_[size_t(i)]; }
    IpxLink& ipx(int i) { return static_cast<IpxLink&>(*machines_[size_t(i)]->link); }

    void run(const std::vector<std::function<void()>>& scripts) {
        activeNetwork = this;
        linkPrompts = {logAsk, logChoose, logShow, logHide};
        deadline_ = linkNow() + tickLimit;
        turn_ = 0;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < machines_.size(); ++i)
            threads.emplace_back([this, i, &scripts] { body(int(i), i < scripts.size() ? scripts[i] : nullptr); });
        platform::setYieldHook(onYield);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            started_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads) t.join();
        platform::setYieldHook(nullptr);
        platform::selectIpxCard(0);
        resetLinkPrompts();
        activeNetwork = nullptr;
    }

    int32_t tickLimit = 240 * TicksPerSecond;

private:
    static void onYield() {
        if (activeNetwork && currentMachine >= 0) activeNetwork->handOn(currentMachine);
    }

    int next(int from) const {
        int n = int(machines_.size());
        for (int k = 1; k <= n; ++k) {
            int i = (from + k) % n;
            if (!machines_[size_t(i)]->exited) return i;
        }
        return -1;
    }

    void handOn(int from) {
        int to = next(from);
        if (to != from && to >= 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            turn_ = to;
            changed_.notify_all();
            changed_.wait(lock, [&] { return turn_ == from; });
        }
        enter(from);
    }

    void enter(int i) {
        platform::selectIpxCard(machines_[size_t(i)]->card);
        if (linkNow() - deadline_ > 0) throw NetworkTimeout{};
    }

    bool allScriptsDone() const {
        for (const auto& m : machines_)
            if (!m->scriptDone) return false;
        return true;
    }

    void body(int i, const std::function<void()>& script) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return started_ && turn_ == i; });
        }
        currentMachine = i;
        IpxMachine& m = *machines_[size_t(i)];
        try {
            enter(i);
            if (script) script();
        } catch (const NetworkTimeout&) {
            m.error = "timed out";
        } catch (const Error& e) {
            m.error = e.message() ? e.message() : "Error";
        } catch (const std::exception& e) {
            m.error = e.what();
        }
        m.scriptDone = true;
        try {
            while (!allScriptsDone()) {
                if (m.link) m.link->poll();
                yield();
            }
        } catch (const NetworkTimeout&) {
        }
        std::lock_guard<std::mutex> lock(mutex_);
        m.exited = true;
        currentMachine = -1;
        int to = next(i);
        if (to >= 0) turn_ = to;
        changed_.notify_all();
    }

    std::vector<std::unique_ptr<IpxMachine>> machines_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    int turn_ = 0;
    int32_t deadline_ = 0;
};

PromptLog& promptLog() {
    if (activeNetwork && currentMachine >= 0) return activeNetwork->machine(currentMachine).prompts;
    return singleLog;
}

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
        EXPECT_TRUE(net.machine(i).prompts.asked.empty());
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
        EXPECT_TRUE(net.machine(i).prompts.asked.empty());
        ASSERT_EQ(got[i].size(), size_t(Rounds));
        for (int k = 0; k < Rounds; ++k) EXPECT_EQ(got[i][size_t(k)], (Received{Side, {uint8_t(1 - i), uint8_t(k)}}));
        EXPECT_EQ(std::vector<uint8_t>(net.ipx(i).peerAddress + 4, net.ipx(i).peerAddress + 10), node(net.ipx(1 - i)));
    }
    // Nobody answered the third: it gave up after its thirty greetings, which all went out
    // while the pair was talking.
    EXPECT_EQ(thirdResult, -1);
    EXPECT_EQ(net.machine(2).error, "");
    EXPECT_GE(thirdEnded - thirdStarted, 29 * 3 * TicksPerSecond);
    EXPECT_EQ(net.machine(2).prompts.notices.size(), size_t(1 + IpxGreetings));
}

// --- One link against a bare UDP socket that plays the other machine --------------------

uint16_t load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t load32(const uint8_t* p) { return uint32_t(load16(p)) | uint32_t(load16(p + 2)) << 16; }

struct Packet {
    std::vector<uint8_t> bytes;  // IPX header and data
    uint32_t size() const { return uint32_t(bytes.size()); }
    uint8_t type() const { return bytes[30 + 11]; }
    uint32_t sequence() const { return load32(&bytes[30 + 6]); }
    uint8_t ackRequest() const { return bytes[30 + 10]; }
    uint16_t length() const { return load16(&bytes[30 + 12]); }
};

// The data of one packet: magic, sequence, ack request, type, length field, reserved, payload.
std::vector<uint8_t> frame(uint8_t type, uint32_t sequence, uint8_t ackRequest, const std::vector<uint8_t>& payload,
                           int lengthField = -1, const char* magic = "MRK_00") {
    std::vector<uint8_t> d(magic, magic + 6);
    for (int k = 0; k < 4; ++k) d.push_back(uint8_t(sequence >> (8 * k)));
    d.push_back(ackRequest);
    d.push_back(type);
    uint16_t length = uint16_t(lengthField < 0 ? payload.size() : size_t(lengthField));
    d.push_back(uint8_t(length));
    d.push_back(uint8_t(length >> 8));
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
        p[16] = uint8_t(IpxGameSocket);
        p[17] = uint8_t(IpxGameSocket >> 8);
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
        useOwnPortRange();
        singleLog = PromptLog{};
        linkPrompts = {logAsk, logChoose, logShow, logHide};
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
    // The last port of the range: the card takes the first.
    RawNode peer{uint16_t(rangeBase() + 3)};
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
    EXPECT_TRUE(singleLog.asked.empty());
    EXPECT_EQ(singleLog.notices.size(), 2u);
    EXPECT_EQ(singleLog.noticesHidden, 2);
}

TEST_F(IpxLinkTest, OwnGreetingsNeverAnswerAndTheSearchEndsAfterThirty) {
    int32_t start = linkNow();
    EXPECT_EQ(link.connect(), -1);
    EXPECT_GE(linkNow() - start, 29 * 3 * TicksPerSecond);
    EXPECT_LT(linkNow() - start, 30 * 3 * TicksPerSecond);
    // The bare text, then the count from 29 down to 0; all of it removed at the end.
    ASSERT_EQ(singleLog.notices.size(), size_t(1 + IpxGreetings));
    EXPECT_EQ(singleLog.notices[1], "29");
    EXPECT_EQ(singleLog.notices.back(), "0");
    EXPECT_EQ(singleLog.noticesHidden, int(singleLog.notices.size()));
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
        singleLog = PromptLog{};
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
        EXPECT_EQ(singleLog.noticesHidden, int(singleLog.notices.size()));
        if (m == Meanwhile::Nothing) {
            // The count ran on while the reply was awaited, down to 0.
            EXPECT_GE(took, 29 * 3 * TicksPerSecond);
            EXPECT_LT(took, 30 * 3 * TicksPerSecond);
            ASSERT_EQ(singleLog.notices.size(), size_t(1 + IpxGreetings));
            EXPECT_EQ(singleLog.notices.back(), "0");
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
        singleLog = PromptLog{};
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
        EXPECT_EQ(singleLog.noticesHidden, int(singleLog.notices.size()));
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
    std::vector<uint8_t> whole = pattern(60, 4);
    std::vector<uint8_t> second = frame(FileChosen, 9, 1, std::vector<uint8_t>(whole.begin() + 53, whole.end()));
    second[14] = 2;
    std::vector<uint8_t> first = frame(FileChosen, 9, 1, std::vector<uint8_t>(whole.begin(), whole.begin() + 53));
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
    singleLog = PromptLog{};
    linkPrompts = {logAsk, logChoose, logShow, logHide};
    EXPECT_EQ(createIpxLink(), nullptr);
    EXPECT_EQ(singleLog.notices.size(), 1u);
    EXPECT_EQ(singleLog.noticesHidden, 1);
    resetLinkPrompts();
}

TEST(IpxLinkDriverTest, TransmitGivesUpWhenTheSendBufferStaysBusyForFiveSeconds) {
    // No tick timer: the link counts ticks off the machine clock, which runs on while
    // interrupts are off and the driver cannot complete the send.
    platform::resetHeadless();
    useOwnPortRange();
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
