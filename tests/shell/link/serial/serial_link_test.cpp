/*
 * Tests the serial link's framing, receiving, handshake and two-machine exchange against scripted
 * peers. Frames are built with encodeSerialFrame and fed straight to a SerialLink's receiveBytes,
 * and takeReceived drains what it delivered as "type:payload" strings. The parameterised stream
 * cases cover resynchronisation, checks and repeats. SerialConnectTest drives connect() on COM1
 * against a SerialPeer whose onFrame callback answers the handshake inside yield.
 * SerialLinkPairTest joins two turn-taking machines by the relay cable, which may lose or damage
 * bytes, and checks that each gets the other's messages once, in order, with exactly one master.
 */
#include "shell/link/serial/serial_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "platform/comm/serial_ports.h"
#include "shell/link/link_creation.h"
#include "shell/link/serial/serial_port.h"
#include "tests/shell/link/serial/serial_pair.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Encodes into a stack buffer of the largest frame size and copies out only the n bytes written.
// The payload length is narrowed to 16 bits, so callers keep payloads within the frame limit.
std::vector<uint8_t> frame(uint8_t type, const std::string& payload, uint8_t ackRequest, uint32_t sequence) {
    uint8_t out[SerialFrameMaxSize];
    size_t n = encodeSerialFrame(out, type, reinterpret_cast<const uint8_t*>(payload.data()),
                                 uint16_t(payload.size()), ackRequest, sequence);
    return std::vector<uint8_t>(out, out + n);
}

// Lets stream cases be written as garbage + frame + frame; a is taken by value, so neither operand
// changes.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the link delivered, as "type:payload" strings; the list is emptied.
std::vector<std::string> takeReceived(Link& link) {
    std::vector<std::string> out;
    // popFront gives null once the list is empty, which ends the loop; the caller deletes each
    // popped message after copying its payload.
    while (auto* m = static_cast<LinkMessage*>(link.received.popFront())) {
        out.push_back(std::to_string(m->type) + ":" + std::string(reinterpret_cast<char*>(m->payload), m->length));
        delete m;
    }
    return out;
}


// The check string 123456789 gives 0x31C3 under CRC-16/XMODEM. The third argument carries a
// running value, so 4 + 5 bytes in two calls match one call. An empty input gives 0.
TEST(SerialFrameTest, CrcIsXmodem) {
    const auto* check = reinterpret_cast<const uint8_t*>("123456789");
    EXPECT_EQ(crc16(check, 9), 0x31C3);
    EXPECT_EQ(crc16(check + 4, 5, crc16(check, 4)), 0x31C3);
    EXPECT_EQ(crc16(nullptr, 0), 0);
}

// Traced for a 3-byte payload: 16 header bytes (magic 0..5, sequence le32 at 6, ackRequest at 10,
// check le16 at 11, type at 13, length le16 at 14), then the payload at 16, 19 bytes in all.
TEST(SerialFrameTest, LayoutIsLittleEndianAndTheCheckCoversTheHeader) {
    std::vector<uint8_t> f = frame(ScreenResult, "abc", 1, 0x01020304);
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "MRK_00");
    EXPECT_EQ(bytes::le32(&f[6]), 0x01020304u);
    EXPECT_EQ(f[10], 1);
    EXPECT_EQ(f[13], ScreenResult);
    EXPECT_EQ(bytes::le16(&f[14]), 3);
    EXPECT_EQ(std::string(f.begin() + 16, f.end()), "abc");
    uint16_t check = bytes::le16(&f[11]);
    // serialFrameCheck takes the header and the payload with its length, and the encoder's stored
    // check must equal it.
    EXPECT_EQ(check, serialFrameCheck(f.data(), f.data() + 16, 3));
    // The same payload under another type or sequence has another check.
    std::vector<uint8_t> g = frame(RealismChange, "abc", 1, 0x01020304);
    std::vector<uint8_t> h = frame(ScreenResult, "abc", 1, 0x01020305);
    EXPECT_NE(check, bytes::le16(&g[11]));
    EXPECT_NE(check, bytes::le16(&h[11]));
}

// The environment member is declared before the link, so it is built first and torn down last.
class SerialReceiveTest : public ::testing::Test {
protected:
    SerialTestEnvironment env;
    SerialLink link;
};

struct StreamCase {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<std::string> delivered;
};

// Rewrites the length at offset 14 without recomputing the check, so the header claims a length
// the frame does not carry.
std::vector<uint8_t> withLength(std::vector<uint8_t> f, uint16_t length) {
    bytes::putLe16(&f[14], length);
    return f;
}

// Keeps just the 16 header bytes, so the next frame's bytes follow the bad length directly.
std::vector<uint8_t> headerOnly(const std::vector<uint8_t>& f) {
    return std::vector<uint8_t>(f.begin(), f.begin() + SerialHeaderSize);
}

// Flips bit 4 of one byte and keeps the frame's length, so only the check can catch the change.
std::vector<uint8_t> damagedAt(std::vector<uint8_t> f, size_t at) {
    f[at] ^= 0x10;
    return f;
}

// The longest payload the reader accepts; the case below shows that 65 is refused.
const std::string Max(64, 'x');

// The garbage cases end in partial magic ("MRK_ MR", "MRK_0X", and "MRK_0M", whose final M starts
// the real magic), so the reader must restart matching without eating the next frame's first
// bytes. The bad-payload case resends sequence 0 with another payload, and that one is delivered:
// a dropped frame does not advance the expected sequence. The repeat case sends sequence 0 twice
// and gets it once.
const StreamCase streamCases[] = {
    {"GarbageBeforeTheMagic", bytesOf("noise MRK_ MR") + frame(9, "abcd", 1, 0), {"9:abcd"}},
    {"MagicSplitByAStrayByte", bytesOf("MRK_0X") + frame(9, "abcd", 1, 0), {"9:abcd"}},
    {"StrayMagicStartJustBefore", bytesOf("MRK_0M") + frame(9, "abcd", 1, 0), {"9:abcd"}},
    {"LengthOver64Resynchronises",
     headerOnly(withLength(frame(9, "", 1, 0), 65)) + frame(12, "z", 1, 1),
     {"12:z"}},
    {"BadPayloadCheckDropsTheFrame", damagedAt(frame(9, "abcd", 1, 0), 17) + frame(9, "abce", 1, 0), {"9:abce"}},
    {"ZeroLengthFrames", frame(HangUp, "", 1, 0) + frame(Yes, "", 1, 1), {"6:", "7:"}},
    {"LongestPayload", frame(SaveName, Max, 1, 0), {"29:" + Max}},
    {"DamagedTypeIsNotDelivered", damagedAt(frame(13, "ab", 1, 0), 13) + frame(13, "ab", 1, 0), {"13:ab"}},
    {"RepeatIsDeliveredOnce", frame(9, "abcd", 1, 0) + frame(9, "abcd", 1, 0), {"9:abcd"}},
};

class SerialStreamTest : public SerialReceiveTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(SerialStreamTest, DeliversTheGoodFramesOnly) {
    const StreamCase& c = GetParam();
    // All the bytes arrive in one call, so the reader must find every frame boundary inside a
    // single buffer.
    link.receiveBytes(c.stream.data(), c.stream.size());
    EXPECT_EQ(takeReceived(link), c.delivered);
}

INSTANTIATE_TEST_SUITE_P(Streams, SerialStreamTest, ::testing::ValuesIn(streamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// An empty frame is 16 bytes. After 15 of them nothing is out. The 16th byte completes the frame
// and delivers it with no payload to wait for, and the reader goes back to seeking the magic.
TEST_F(SerialReceiveTest, AnEmptyFrameCompletesOnItsLastHeaderByte) {
    std::vector<uint8_t> f = frame(HangUp, "", 1, 0);
    link.receiveBytes(f.data(), 15);
    EXPECT_TRUE(takeReceived(link).empty());
    link.receiveBytes(f.data() + 15, 1);
    EXPECT_EQ(takeReceived(link), std::vector<std::string>{"6:"});
    EXPECT_EQ(link.reader.state, SerialFrameReader::SeekingMagic);
}

// Whatever single bit flips or single byte goes missing in a frame, that frame is never
// delivered in another shape, and the resends that follow deliver the real one exactly once.
TEST_F(SerialReceiveTest, NoDamagedFrameIsEverDelivered) {
    // This 18-byte frame (16 header and 2 payload bytes) gives 144 one-bit flips and 18 one-byte
    // deletions, 162 cases in all.
    const std::vector<uint8_t> original = frame(RealismChange, "\x03\x04", 1, 7);
    const std::vector<uint8_t> resend = original;
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t bit = 0; bit < original.size() * 8; ++bit) {
        std::vector<uint8_t> f = original;
        f[bit / 8] ^= uint8_t(1u << (bit % 8));
        damaged.push_back(f);
    }
    for (size_t at = 0; at < original.size(); ++at) {
        std::vector<uint8_t> f = original;
        f.erase(f.begin() + long(at));
        damaged.push_back(f);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SerialLink fresh;
        // Each case starts a fresh link expecting sequence 7, the frame's own. A good copy is
        // therefore delivered, and a later copy counts as a repeat.
        fresh.expectedSequence = 7;
        fresh.receiveBytes(damaged[i].data(), damaged[i].size());
        std::vector<std::string> got = takeReceived(fresh);
        // A damaged or shortened header can leave the reader inside a frame, so it takes part of a
        // resend as its own bytes. Up to eight resends give it room to resynchronise before the
        // good copy is counted.
        for (int tries = 0; got.empty() && tries < 8; ++tries) {
            fresh.receiveBytes(resend.data(), resend.size());
            got = takeReceived(fresh);
        }
        ASSERT_EQ(got, std::vector<std::string>{"13:\x03\x04"}) << "case " << i;
        // Once delivered, one more identical resend must be dropped as a repeat.
        fresh.receiveBytes(resend.data(), resend.size());
        EXPECT_TRUE(takeReceived(fresh).empty()) << "case " << i;
    }
}

TEST(SerialMasterTest, TheGreaterCountIsMasterAndEqualCountsFail) {
    // chooseMaster gives 1 when the first count is greater, 0 when it is smaller and -1 on a tie.
    // 0xFFFFFFFF against 0 shows a plain unsigned comparison with no wraparound.
    EXPECT_EQ(chooseMaster(10, 9), 1);
    EXPECT_EQ(chooseMaster(9, 10), 0);
    EXPECT_EQ(chooseMaster(0xFFFFFFFFu, 0), 1);
    EXPECT_EQ(chooseMaster(5, 5), -1);
}

// One link on COM1 against a peer the test plays.
class SerialConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // COM1 gets its 16550 and IRQ 4 before the solo machine's form settings name it. The peer
        // is made last, because its constructor needs the port to have a UART.
        configureUart(0, 4);
        soloMachine().settings = SerialSettings{DefaultBaudIndex, 0x3F8, 4, Uart16550};
        peer = std::make_unique<SerialPeer>(0);
    }

    int framesOfType(uint8_t type) const {
        int n = 0;
        // Counts the good frames the link has sent so far, as split out by the peer's pump.
        for (const SerialFrame& f : peer->frames) n += f.type == type;
        return n;
    }

    SerialTestEnvironment env;
    std::unique_ptr<SerialPeer> peer;
    SerialLink link;
};

TEST_F(SerialConnectTest, APeerThatRepliesFirstConnectsAtOnce) {
    struct Case {
        uint32_t peerCount;
        uint8_t master;
    };
    // Against 5, the link's own count is larger and the link is master. Nothing exceeds
    // 0xFFFFFFFF, so against that the link is not master.
    for (Case c : {Case{5, 1}, Case{0xFFFFFFFFu, 0}}) {
        // A new cable each time: closing the port unplugs the last.
        peer = std::make_unique<SerialPeer>(0);
        SerialLink fresh;
        bool answered = false;
        // Answers only the first Hello. It sends a 3-byte reply first, then the 4-byte
        // little-endian count; answered keeps later greetings from drawing more replies.
        peer->onFrame = [&](const SerialFrame& f) {
            if (f.type != Hello || answered) return;
            answered = true;
            // A reply of the wrong length is no reply.
            peer->sendFrame(HelloReply, {1, 2, 3}, 1, peer->nextSequence++);
            std::vector<uint8_t> count;
            bytes::appendLe32(count, c.peerCount);
            peer->sendFrame(HelloReply, count, 1, peer->nextSequence++);
        };
        ASSERT_EQ(fresh.connect(), 0);
        EXPECT_EQ(fresh.master, c.master);
        EXPECT_EQ(fresh.portOpen, 1);
        EXPECT_NE(activeSerialPort, nullptr);
        // The link sends exactly one HelloReply, carrying 4 bytes. Its Hellos ask for no
        // acknowledgement and carry exactly HelloGreeting.
        ASSERT_EQ(framesOfType(HelloReply), 1);
        for (const SerialFrame& f : peer->frames) {
            if (f.type == Hello) {
                EXPECT_EQ(f.ackRequest, 0);
                EXPECT_EQ(std::string(f.payload.begin(), f.payload.end()), std::string(HelloGreeting, sizeof HelloGreeting));
            }
            if (f.type == HelloReply) {
                EXPECT_EQ(f.payload.size(), 4u);
            }
        }
        // Both replies were acknowledged by the link's poll; only the good one counted.
        EXPECT_TRUE(fresh.pendingHead == nullptr);
        fresh.disconnect();
        fresh.portOpen = 0;
    }
}

// The cable's far end goes dead: the carrier drops, and the link takes it as the peer's hang-up
// at once. A wait for an acknowledgement that can no longer come ends, and nobody is asked
// whether to go on waiting.
TEST_F(SerialConnectTest, ADroppedCarrierIsThePeerGoneAtOnce) {
    bool answered = false;
    peer->onFrame = [&](const SerialFrame& f) {
        if (f.type != Hello || answered) return;
        answered = true;
        std::vector<uint8_t> count;
        bytes::appendLe32(count, 5);
        peer->sendFrame(HelloReply, count, 1, peer->nextSequence++);
    };
    ASSERT_EQ(link.connect(), 0);
    // A poll after connect lets the link note the carrier of the attached cable.
    link.poll();
    EXPECT_EQ(link.carrierSeen, 1);
    // With acknowledgements off, the Rejoin stays unacknowledged, so flush has something to wait
    // for.
    peer->acknowledge = false;
    link.sendToPeer(Rejoin, new uint8_t[4](), 4);
    // Destroying the peer closes its end of the socket pair, the far end of COM1's cable.
    peer.reset();
    const uint64_t start = platform::nowMicros();
    EXPECT_EQ(link.flush(), -1);
    EXPECT_LT(platform::nowMicros() - start, 2000000u);
    EXPECT_EQ(link.peerHungUp, 1);
    ASSERT_GT(link.received.count(), 0);
    // The hang-up is queued as the last received message and marked as coming from the peer.
    auto* last = static_cast<LinkMessage*>(link.received.at(link.received.count() - 1));
    EXPECT_EQ(last->type, HangUp);
    EXPECT_EQ(last->fromPeer, 1);
    EXPECT_TRUE(soloMachine().asked.empty());
}

TEST_F(SerialConnectTest, EqualCountsFailAndReleaseThePort) {
    peer->onFrame = [&](const SerialFrame& f) {
        // The peer greets back only for the link's first Hello (sequence 0). It then mirrors the
        // link's own HelloReply payload, so both sides hold the same count.
        if (f.type == Hello && f.sequence == 0) peer->sendFrame(Hello, bytesOf("hi"), 0, peer->nextSequence++);
        // Echo the link's own count back: neither side can be master.
        if (f.type == HelloReply) peer->sendFrame(HelloReply, f.payload, 1, peer->nextSequence++);
    };
    // The tie makes connect fail, leaves master at 0, closes the port and clears the active port;
    // the link still sent its single reply.
    EXPECT_EQ(link.connect(), -1);
    EXPECT_EQ(link.master, 0);
    EXPECT_EQ(link.portOpen, 0);
    EXPECT_EQ(activeSerialPort, nullptr);
    EXPECT_EQ(framesOfType(HelloReply), 1);
}

TEST_F(SerialConnectTest, ThirtyGreetingsThreeSecondsApartThenGivesUp) {
    uint64_t start = platform::nowMicros();
    EXPECT_EQ(link.connect(), -1);
    // The peer reads only inside yield, so a few yields let it take the last greeting's bytes
    // before the frames are counted.
    for (int i = 0; i < 10; ++i) platform::yield();
    double seconds = double(platform::nowMicros() - start) / 1e6;
    // Thirty greetings three seconds apart span 29 gaps, or 87 seconds, plus under three seconds
    // of final wait.
    EXPECT_GE(seconds, 87.0);
    EXPECT_LT(seconds, 90.0);
    ASSERT_EQ(framesOfType(Hello), 30);
    // Greetings use consecutive sequences from 0, so the next send sequence ends at 30.
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(peer->frames[i].sequence, i);
    EXPECT_EQ(link.nextSendSequence, 30u);
    EXPECT_EQ(activeSerialPort, nullptr);
}

TEST_F(SerialConnectTest, AKeyEndsTheWait) {
    platform::KeyCode key;
    ASSERT_TRUE(platform::keyFromName("F1", key));
    // A key already queued when connect starts ends the wait in under a second.
    platform::pushKey(key);
    uint64_t start = platform::nowMicros();
    EXPECT_EQ(link.connect(), -1);
    EXPECT_LT(platform::nowMicros() - start, 1000000u);
    // Both codes of the extended key were taken.
    EXPECT_FALSE(platform::keyAvailable());
}

TEST_F(SerialConnectTest, CreationGivesNothingWhenNoPortOrTheFormIsCancelled) {
    // A cancelled form gives no link, runs the form once and asks nothing.
    soloMachine().serialSetupResults = {SerialSetupCancel};
    EXPECT_EQ(createSerialLink(), nullptr);
    EXPECT_EQ(soloMachine().serialSetupRuns, 1);
    EXPECT_TRUE(soloMachine().asked.empty());
    EXPECT_EQ(activeSerialPort, nullptr);

    // With COM1 reset to default settings, creation instead asks NoPortText and does not run the
    // form again.
    platform::configureComPort(0, platform::ComPortSettings{});
    EXPECT_EQ(createSerialLink(), nullptr);
    EXPECT_EQ(soloMachine().serialSetupRuns, 1);
    EXPECT_EQ(soloMachine().asked, std::vector<std::string>{SerialTestEnvironment::NoPortText});
}

// --- Two machines -----------------------------------------------------------------------------

class SerialLinkPairTest : public ::testing::Test {
protected:
    // Connects, sends `count` messages, then polls until the peer's have all arrived.
    std::function<void()> script(int side, int count, int32_t startDelay = 0) {
        // Copies side, count and startDelay, and reaches the fixture through this, so the script
        // can run later on its machine's turn and still fill connected and got.
        return [=, this] {
            SerialMachine& m = pair.machine(side);
            // Lets one machine start later than the other.
            if (startDelay) waitLinkTicks(startDelay);
            m.link = std::make_unique<SerialLink>();
            connected[side] = m.link->connect();
            // On failure, got stays empty for that side and connected keeps the error.
            if (connected[side] != 0) return;
            for (int i = 0; i < count; ++i) {
                char text[16];
                // Each payload is "m<side>-<i>" without its terminator, n bytes, the same text
                // sentBy expects.
                int n = std::snprintf(text, sizeof text, "m%d-%d", side, i);
                auto* payload = new uint8_t[size_t(n)];
                std::memcpy(payload, text, size_t(n));
                m.link->sendMessage(ScreenResult, payload, uint16_t(n));
            }
            m.link->flush();
            // Turns hand over at every yield, so this loop lets the other machine run until all
            // count of its messages have arrived.
            while (m.link->received.count() < count) {
                m.link->poll();
                platform::yield();
            }
            got[side] = takeReceived(*m.link);
        };
    }

    static std::vector<std::string> sentBy(int side, int count) {
        std::vector<std::string> out;
        // Expected deliveries: type 9 (ScreenResult) with the texts the script sends, in order.
        for (int i = 0; i < count; ++i) out.push_back("9:m" + std::to_string(side) + "-" + std::to_string(i));
        return out;
    }

    SerialPair pair;
    // -9 marks a script that never reached connect.
    int connected[2] = {-9, -9};
    std::vector<std::string> got[2];
};

TEST_F(SerialLinkPairTest, TwoMachinesStartedTenSecondsApartConnectAndExchange) {
    pair.cable();
    // An offset of 777 keeps the two timer counts apart. Machine 1 waits ten seconds of link ticks
    // before connecting.
    pair.machine(1).rawOffset = 777;
    pair.run(script(0, 12), script(1, 12, 10 * TicksPerSecond));
    ASSERT_EQ(pair.machine(0).error, "");
    ASSERT_EQ(pair.machine(1).error, "");
    ASSERT_EQ(connected[0], 0);
    ASSERT_EQ(connected[1], 0);
    // Exactly one of the two machines is master.
    EXPECT_EQ(pair.machine(0).link->master + pair.machine(1).link->master, 1);
    EXPECT_EQ(got[0], sentBy(1, 12));
    EXPECT_EQ(got[1], sentBy(0, 12));
    EXPECT_TRUE(pair.machine(0).asked.empty());
    EXPECT_TRUE(pair.machine(1).asked.empty());
}

// Two machines whose timer counts agree when each first hears the other cannot choose a
// master: both give up rather than both leading.
TEST_F(SerialLinkPairTest, EqualCountsFailOnBothMachines) {
    pair.cable();
    // A zero offset makes the two machines' counts agree.
    pair.machine(1).rawOffset = 0;
    pair.run(script(0, 0), script(1, 0));
    EXPECT_EQ(connected[0], -1);
    EXPECT_EQ(connected[1], -1);
    EXPECT_EQ(activeSerialPort, nullptr);
}

struct FaultCase {
    const char* name;
    SerialFaults faults;
    uint32_t seed;
};

class SerialFaultTest : public SerialLinkPairTest, public ::testing::WithParamInterface<FaultCase> {};

// Over a wire that loses and damages bytes the two machines stay in step: each gets exactly
// what the other sent, in order, however many resends it took.
TEST_P(SerialFaultTest, MachinesStayInStep) {
    const FaultCase& c = GetParam();
    pair.cable(c.faults, c.seed);
    pair.run(script(0, 30), script(1, 30));
    // Checks that the seed and rates really hit bytes, so a pass means recovery was exercised.
    EXPECT_GT(pair.dropped + pair.damaged, 0u);
    ASSERT_EQ(pair.machine(0).error, "");
    ASSERT_EQ(pair.machine(1).error, "");
    ASSERT_EQ(connected[0], 0);
    ASSERT_EQ(connected[1], 0);
    EXPECT_EQ(pair.machine(0).link->master + pair.machine(1).link->master, 1);
    EXPECT_EQ(got[0], sentBy(1, 30));
    EXPECT_EQ(got[1], sentBy(0, 30));
}

// Rates are per thousand bytes, drop first and damage second. Each case has its own seed, so its
// faults repeat from run to run.
const FaultCase faultCases[] = {
    {"Damage", {0, 8}, 3},
    {"Loss", {8, 0}, 5},
    {"LossAndDamage", {10, 10}, 11},
};

INSTANTIATE_TEST_SUITE_P(Wire, SerialFaultTest, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
