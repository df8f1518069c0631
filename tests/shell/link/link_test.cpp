/*
 * Tests the reliable-delivery rules of Link: a queued send is resent every half second until
 * acknowledged, and after twenty seconds the player is asked whether to stop waiting. It also
 * covers the sequence rules applied to incoming frames, rate-limited refusal logging, freeing
 * memory on destruction, and NullLink's immediate release. RecordingLink replaces the medium with
 * a record of every transmit call, and its poll can deliver one scripted acknowledgement. The
 * fixture's ScriptedPrompts supplies the answers to the question and records when it was asked.
 * Each test builds its own link and reads time through linkNow.
 */
#include "shell/link/link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "shell/link/link_receiver.h"
#include "shell/link/null_link.h"
#include "tests/shell/link/link_pair.h"

namespace {

// One transmit call's arguments plus the tick it happened at, so tests can check resend spacing
// and compare payloads by value.
struct SentFrame {
    int32_t tick;
    uint8_t type;
    uint32_t sequence;
    uint8_t ackRequest;
    std::vector<uint8_t> payload;
};

// A link whose medium records what goes out and acknowledges the oldest send at a given tick.
class RecordingLink : public Link {
public:
    bool isLocal() override { return false; }
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override {
        // Copies the bytes so the record does not depend on the sender's buffer; a null payload is
        // recorded as empty whatever the length.
        sent.push_back({linkNow(), type, sequence, ackRequest,
                        std::vector<uint8_t>(payload, payload + (payload ? length : 0))});
        // With refuse set, every transmit reports failure, which lets a test check that the
        // message stays queued.
        return refuse ? -1 : 0;
    }
    void poll() override {
        // Captured only once, at the first poll (the first wait). The send-ordering test expects 2
        // here, showing that the second message's echo is queued before the link waits on the
        // first acknowledgement.
        if (echoCountAtFirstPoll < 0) echoCountAtFirstPoll = echo.count();
        // Acknowledges only the current head of the pending queue, once, when ackAt is reached;
        // resetting ackAt to -1 stops later polls from acknowledging again.
        if (pendingHead && ackAt >= 0 && linkNow() >= ackAt) {
            receiveFrame(Ack, nullptr, 0, 0, pendingHead->sequence);
            ackAt = -1;
        }
    }
    using Link::receiveFrame;

    std::vector<SentFrame> sent;
    bool refuse = false;
    int32_t ackAt = -1;
    int echoCountAtFirstPoll = -1;
};

// Returns a heap array handed to sendMessage or sendToPeer. The tests never delete it, and the
// leak-checked destruction test relies on the link releasing it.
uint8_t* bytes(std::initializer_list<uint8_t> list) {
    auto* p = new uint8_t[list.size()];
    std::copy(list.begin(), list.end(), p);
    return p;
}

// Walks the list in order, treating each node's data as a LinkMessage, and collects the message
// types.
std::vector<uint8_t> types(const List& list) {
    std::vector<uint8_t> out;
    for (List::Node* n = list.head(); n; n = n->next) out.push_back(static_cast<LinkMessage*>(n->data)->type);
    return out;
}

class LinkDelivery : public ::testing::Test {
protected:
    LinkTestEnvironment env;
    ScriptedPrompts prompts;
};

TEST_F(LinkDelivery, ResendsEveryHalfSecondAndAsksEveryTwentySeconds) {
    RecordingLink link;
    // Answers are used in order: the first question gets 0, the second gets 1.
    prompts.answers = {0, 1};  // keep waiting once, then stop
    int32_t start = linkNow();
    EXPECT_EQ(link.sendMessage(UnitOrder, bytes({1, 2, 3}), 3), 0);
    EXPECT_EQ(link.flush(), -1);

    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0], LinkTestEnvironment::StopWaitingQuestion);
    EXPECT_NEAR(prompts.askedAt[0] - start, 20 * TicksPerSecond, 2);
    EXPECT_NEAR(prompts.askedAt[1] - prompts.askedAt[0], 20 * TicksPerSecond, 2);

    // Forty seconds of waiting at two sends a second gives more than 80 frames.
    ASSERT_GT(link.sent.size(), 80u);
    for (size_t i = 0; i < link.sent.size(); ++i) {
        EXPECT_EQ(link.sent[i].sequence, 0u);
        EXPECT_EQ(link.sent[i].ackRequest, 1);
        EXPECT_EQ(link.sent[i].payload, (std::vector<uint8_t>{1, 2, 3}));
        if (i) {
            // Each resend goes out exactly half a second after the previous one, with no drift.
            EXPECT_EQ(link.sent[i].tick - link.sent[i - 1].tick, TicksPerSecond / 2) << i;
        }
    }
    // Giving up leaves the message queued: it still goes out if the wait is resumed.
    ASSERT_NE(link.pendingHead, nullptr);
    EXPECT_EQ(link.pendingHead->sequence, 0u);
}

TEST_F(LinkDelivery, FortyResendsAskBeforeTheWaitsOwnTwentySeconds) {
    RecordingLink link;
    prompts.answers = {1};  // stop
    int32_t start = linkNow();
    EXPECT_EQ(link.sendMessage(UnitOrder, bytes({1}), 1), 0);
    // Ten seconds of resends outside any wait (a screen pumping without sync).
    while (linkNow() - start < 10 * TicksPerSecond) {
        // Resends outside flush still count toward the forty, but never ask the question
        // themselves.
        EXPECT_EQ(link.resendDue(), 0);
        platform::yield();
    }
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(link.flush(), -1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    // The 40th resend went out at 20 s; the next due time reports the count used up.
    EXPECT_EQ(prompts.askedAt[0] - start, 41 * (TicksPerSecond / 2));
    EXPECT_EQ(link.sent.size(), 41u);
    ASSERT_NE(link.pendingHead, nullptr);
    // Once the answer is given, the resend count is back to full for the resumed message.
    EXPECT_EQ(link.pendingHead->retriesLeft, ResendsBeforeQuestion);
}

TEST_F(LinkDelivery, SendWaitsForThePreviousAcknowledgementWithItsEchoAlreadyQueued) {
    RecordingLink link;
    int32_t start = linkNow();
    link.ackAt = start + 100;
    EXPECT_EQ(link.sendMessage(Side, bytes({1}), 1), 0);
    EXPECT_EQ(link.sendMessage(Side, bytes({2}), 1), 0);
    EXPECT_EQ(link.echoCountAtFirstPoll, 2);
    EXPECT_GE(linkNow(), start + 100);
    EXPECT_TRUE(prompts.asked.empty());

    ASSERT_EQ(link.sent.size(), 4u);  // first, two resends, second
    // Two resends half a second apart go out before the acknowledgement at start + 100 releases
    // the second message.
    EXPECT_EQ(link.sent[1].tick, start + 40);
    EXPECT_EQ(link.sent[2].tick, start + 80);
    EXPECT_EQ(link.sent[3].sequence, 1u);
    EXPECT_EQ(link.sent[3].payload, std::vector<uint8_t>{2});
    EXPECT_EQ(link.nextSendSequence, 2u);
    EXPECT_EQ(types(link.echo), (std::vector<uint8_t>{Side, Side}));
    // Only the second one is waiting now.
    ASSERT_NE(link.pendingHead, nullptr);
    EXPECT_EQ(link.pendingHead->sequence, 1u);
    EXPECT_EQ(link.pendingHead->next, nullptr);
}

TEST_F(LinkDelivery, RefusedTransmitKeepsTheMessageQueued) {
    RecordingLink link;
    link.refuse = true;
    // The message is queued before the transmit is refused, so the -1 reports the failed send, not
    // a rejected message.
    EXPECT_EQ(link.sendMessage(HangUp, nullptr, 0), -1);
    ASSERT_NE(link.pendingHead, nullptr);
    EXPECT_EQ(link.pendingHead->payload, nullptr);  // length 0: no payload at all
    link.refuse = false;
    link.ackAt = linkNow() + 50;
    EXPECT_EQ(link.flush(), 0);
    // The refused first send, then one resend before the acknowledgement arrives 50 ticks later.
    EXPECT_EQ(link.sent.size(), 2u);  // the refused one and a resend
    EXPECT_EQ(link.abandoned, 0);
}

TEST_F(LinkDelivery, GivingUpOnTheQueueLeavesTheEchoAndMarksTheLinkAbandoned) {
    RecordingLink link;
    prompts.defaultAnswer = 1;
    EXPECT_EQ(link.sendMessage(Side, bytes({1}), 1), 0);
    // The second send waits for the first acknowledgement; the stop answer ends that wait with -1
    // before anything is transmitted.
    EXPECT_EQ(link.sendMessage(Side, bytes({2}), 1), -1);
    EXPECT_EQ(link.abandoned, 1);
    EXPECT_EQ(link.echo.count(), 2);
    EXPECT_EQ(link.nextSendSequence, 1u);  // the second never went out
}

TEST_F(LinkDelivery, OnceThePlayerStopsWaitingNoWaitOnTheLinkAsksAgain) {
    RecordingLink link;
    prompts.defaultAnswer = 1;
    EXPECT_EQ(link.sendMessage(Side, bytes({1}), 1), 0);
    EXPECT_EQ(link.flush(), -1);
    EXPECT_EQ(link.givenUp, 1);
    int32_t stopped = linkNow();
    EXPECT_EQ(link.flush(), -1);
    EXPECT_EQ(link.sendMessage(Side, bytes({2}), 1), -1);
    // After giving up, waits return at once: no new question is asked and no time passes.
    EXPECT_TRUE(stopWaitingFor(&link));
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(linkNow(), stopped);
}

TEST_F(LinkDelivery, ReceiveRules) {
    struct Frame {
        uint8_t type;
        uint32_t length;
        uint8_t ackRequest;
        uint32_t sequence;
    };
    // Each case feeds its frames to a fresh link, then checks the types delivered, the sequence
    // numbers acknowledged, and expectedSequence. For the reordered pair: 0 is accepted, 2 is
    // refused as ahead, 1 is accepted, and the resent 2 is accepted, so 3 is expected next.
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        std::vector<uint8_t> delivered;
        std::vector<uint32_t> acknowledged;
        uint32_t expected;
    } cases[] = {
        {"in order", {{Side, 1, 1, 0}, {Yes, 0, 1, 1}}, {Side, Yes}, {0, 1}, 2},
        {"duplicate acknowledged again, delivered once", {{Side, 1, 1, 0}, {Side, 1, 1, 0}}, {Side}, {0, 0}, 1},
        {"greeting without ack request", {{Hello, 25, 0, 7}}, {Hello}, {}, 8},
        {"a gap is accepted", {{Side, 1, 1, 3}}, {Side}, {3}, 4},
        {"greetings before the first acknowledged frame set where the numbering starts",
         {{Hello, 25, 0, 3}, {Hello, 25, 0, 5}, {HelloReply, 4, 1, 7}, {Side, 1, 1, 8}},
         {Hello, Hello, HelloReply, Side}, {7, 8}, 9},
        // Once agreed, a frame ahead of its number is neither acknowledged nor delivered: the
        // one before it may still be on its way, and the sender sends it again.
        {"a forged number ahead", {{Side, 1, 1, 0}, {Side, 1, 1, 2}, {Hello, 25, 0, 5}}, {Side}, {0}, 1},
        {"a reordered pair, the later one resent", {{Side, 1, 1, 0}, {Yes, 0, 1, 2}, {No, 0, 1, 1}, {Yes, 0, 1, 2}},
         {Side, No, Yes}, {0, 1, 2}, 3},
        {"payload over 64 bytes", {{SaveName, 65, 1, 0}}, {}, {}, 0},
        {"sequence far ahead", {{Side, 1, 1, 0x80000000u}}, {}, {}, 0},
        {"sequence far ahead after traffic", {{Side, 1, 1, 0}, {Side, 1, 1, 1 + SequenceWindow}}, {Side}, {0}, 1},
        {"unmatched acknowledgement", {{Ack, 0, 0, 9}}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingLink link;
        // Eighty bytes, so the 65-byte case really has more than 64 bytes to read.
        std::vector<uint8_t> payload(80, 'x');
        for (const Frame& f : c.frames) link.receiveFrame(f.type, payload.data(), f.length, f.ackRequest, f.sequence);
        EXPECT_EQ(types(link.received), c.delivered);
        std::vector<uint32_t> acks;
        // Every frame the link sends in reply is a bare Ack with no ack request and no payload.
        for (const SentFrame& s : link.sent) {
            EXPECT_EQ(s.type, Ack);
            EXPECT_EQ(s.ackRequest, 0);
            EXPECT_TRUE(s.payload.empty());
            acks.push_back(s.sequence);
        }
        EXPECT_EQ(acks, c.acknowledged);
        EXPECT_EQ(link.expectedSequence, c.expected);
        for (List::Node* n = link.received.head(); n; n = n->next) {
            auto* m = static_cast<LinkMessage*>(n->data);
            EXPECT_EQ(m->fromPeer, 1);
            // No delivered message may carry more than LinkPayloadSize bytes.
            EXPECT_LE(m->length, LinkPayloadSize);
        }
    }
}

// Each refused frame is one line on stderr, and a flood is cut to a few lines a second: the
// next line written says how many were left out.
TEST_F(LinkDelivery, RefusedFramesAreLoggedAFewLinesASecond) {
    RecordingLink link;
    const uint8_t side[1] = {1};
    link.receiveFrame(Side, side, 1, 1, 0);
    testing::internal::CaptureStderr();
    // Frames 5 to 104 all arrive while 1 is due, so each of the hundred is refused.
    for (uint32_t k = 0; k < 100; ++k) link.receiveFrame(Side, side, 1, 1, 5 + k);
    const std::string flood = testing::internal::GetCapturedStderr();
    // Moves virtual time on so the next refusal falls outside the throttled interval.
    platform::advanceVirtualTime(1100000);
    testing::internal::CaptureStderr();
    link.receiveFrame(Side, side, 1, 1, 7);
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(flood.begin(), flood.end(), '\n'), RefusalLinesPerSecond) << flood;
    EXPECT_NE(flood.find("frame 5 of type 12 where 1 was due"), std::string::npos) << flood;
    EXPECT_EQ(std::count(later.begin(), later.end(), '\n'), 1) << later;
    // Of the 100 refused frames, only the flood's printed lines were logged, leaving 96 for this
    // line to report.
    EXPECT_NE(later.find("(and 96 more before it)"), std::string::npos) << later;
    // Only the in-order frame 0 was delivered and acknowledged.
    EXPECT_EQ(link.received.count(), 1);
    EXPECT_EQ(link.sent.size(), 1u);
}

TEST_F(LinkDelivery, AcknowledgementRemovesOnlyItsSend) {
    RecordingLink link;
    link.sendToPeer(Side, bytes({1}), 1);
    // An acknowledgement for sequence 5 matches no pending send and changes nothing.
    link.receiveFrame(Ack, nullptr, 0, 0, 5);
    EXPECT_NE(link.pendingHead, nullptr);
    link.receiveFrame(Ack, nullptr, 0, 0, 0);
    EXPECT_EQ(link.pendingHead, nullptr);
    EXPECT_EQ(link.pendingTail, nullptr);
    EXPECT_EQ(link.echo.count(), 0);  // sendToPeer has no echo
}

TEST_F(LinkDelivery, DestroyingFreesBothListsAndTheQueue) {
    // The leak checker of the sanitizer build holds this test to its word.
    auto* link = new RecordingLink;
    link->sendMessage(UnitOrder, bytes({1, 2, 3, 4}), 4);
    uint8_t one = 1;
    link->receiveFrame(Side, &one, 1, 1, 0);
    // Deleting the link must release the pending queue, the echo list and the received list.
    delete link;
}

TEST_F(LinkDelivery, NullLinkReleasesEverySendAtOnce) {
    NullLink link;
    EXPECT_TRUE(link.isLocal());
    EXPECT_EQ(link.connect(), 0);
    EXPECT_EQ(link.sendMessage(UnitOrder, bytes({9, 9}), 2), 0);
    // NullLink never leaves a send pending, but its sequence numbers still advance for every send,
    // including sendToPeer, which makes 3.
    EXPECT_EQ(link.pendingHead, nullptr);
    EXPECT_EQ(link.sendMessage(HangUp, nullptr, 0), 0);
    EXPECT_EQ(link.sendToPeer(SyncMark, bytes({'A', 0}), 2), 0);
    EXPECT_EQ(link.pendingHead, nullptr);
    EXPECT_EQ(link.nextSendSequence, 3u);
    EXPECT_EQ(link.flush(), 0);
    // Only sendMessage leaves an echo; sendToPeer does not.
    EXPECT_EQ(types(link.echo), (std::vector<uint8_t>{UnitOrder, HangUp}));
    EXPECT_TRUE(prompts.asked.empty());
}

} // namespace
