#include "shell/link/link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/core/error.h"
#include "framework/dialogs/file_requester.h"
#include "framework/dialogs/info_popup.h"
#include "framework/files/language.h"
#include "framework/dialogs/message_box.h"
#include "framework/core/tick_timer.h"
#include "platform/machine.h"
#include "data/texts/names.h"

namespace {

int askWithMessageBox(const char* message, const char* buttons) {
    return runMessageBox(nullptr, message, buttons);
}

int chooseWithFileRequester(char* name, size_t size, const char* title, int nameFixed) {
    return runFileRequester(name, title, nameFixed != 0, size);
}

void* showInfoPopup(const char* text) { return new InfoPopup(text); }
void hideInfoPopup(void* popup) { delete static_cast<InfoPopup*>(popup); }

constexpr LinkPrompts DefaultPrompts = {askWithMessageBox, chooseWithFileRequester, showInfoPopup,
                                        hideInfoPopup};

// a is later than b, on a clock that may wrap.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

void freeMessages(List& list) {
    while (void* m = list.popFront()) delete static_cast<LinkMessage*>(m);
}

} // namespace

LinkPrompts linkPrompts = DefaultPrompts;

void resetLinkPrompts() { linkPrompts = DefaultPrompts; }

int32_t linkNow() {
    if (tickTimer) return tickTimer->tick;
    // Without the tick timer (early start-up) count the same ticks off the machine clock.
    return int32_t(platform::nowMicros() * TicksPerSecond / 1000000);
}

uint32_t ticksFromNow(int32_t ticks) { return uint32_t(linkNow()) + uint32_t(ticks); }

bool tickReached(uint32_t tick) { return int32_t(uint32_t(linkNow()) - tick) >= 0; }

bool askStopWaiting() {
    return linkPrompts.ask(getString(texts::StopWaitingQuestion), getString(texts::StopWaitingButtons)) == 1;
}

namespace {

struct RefusalLog {
    uint64_t windowStart = 0;
    int written = 0;      // lines in the current second
    uint32_t left = 0;    // refusals not written since the last line
};

RefusalLog refusalLog;

} // namespace

void reportRefused(const char* format, ...) {
    RefusalLog& log = refusalLog;
    const uint64_t now = platform::nowMicros();
    if (now - log.windowStart >= 1000000 || now < log.windowStart) {
        log.windowStart = now;
        log.written = 0;
    }
    if (log.written >= RefusalLinesPerSecond) {
        ++log.left;
        return;
    }
    ++log.written;
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (log.left)
        std::fprintf(stderr, "link: refused from the other player: %s (and %u more before it)\n", text,
                     unsigned(log.left));
    else
        std::fprintf(stderr, "link: refused from the other player: %s\n", text);
    log.left = 0;
}

void resetRefusalLog() { refusalLog = RefusalLog{}; }

void refusePeerMessage(const LinkMessage& message, const char* why) {
    if (message.fromPeer) reportRefused("message type %u: %s", unsigned(message.type), why);
}

bool stopWaitingFor(Link* link) {
    if (!link->givenUp && askStopWaiting()) link->givenUp = 1;
    return link->givenUp != 0;
}

Link::~Link() {
    freeMessages(received);
    freeMessages(echo);
    dropPending();
}

int Link::connect() { return -1; }
bool Link::isLocal() { return true; }
void Link::disconnect() {}
int Link::transmit(uint8_t, const uint8_t*, uint16_t, uint8_t, uint32_t) { return -1; }
void Link::poll() {}

void Link::peerLeft() {
    if (peerHungUp) return;
    peerHungUp = 1;
    auto* message = new LinkMessage;
    message->type = HangUp;
    message->fromPeer = 1;
    received.append(message);
}

void Link::endForPeerFault(const char* why) {
    reportRefused("%s; the link is ended", why);
    if (peerFault) return;
    // The peer learns it at once rather than from silence: what it has not yet acknowledged
    // goes first (one message at a time), then the HangUp, each given a bounded time.
    if (!isLocal() && !peerHungUp && !givenUp) {
        const uint32_t deadline = ticksFromNow(HangUpPatience);
        if (settleBy(deadline)) {
            queueNow(HangUp, nullptr, 0);
            settleBy(deadline);
        }
    }
    peerFault = 1;
}

bool Link::settleBy(uint32_t deadline) {
    while (pendingHead && !peerHungUp && !tickReached(deadline)) {
        resendDue();
        if (pendingHead) platform::yield();
    }
    return !pendingHead;
}

int waitForAcknowledgement(Link* link) {
    uint32_t deadline = ticksFromNow(StopWaitingInterval);
    while (link->pendingHead) {
        if (link->givenUp || link->peerFault) return -1;
        int r = link->resendDue();
        if (link->peerHungUp && link->pendingHead) return -1;
        if (r != 0 || later(uint32_t(linkNow()), deadline)) {
            if (stopWaitingFor(link)) return -1;
            // Waiting on: the count of resends and the time both start again.
            for (PendingSend* p = link->pendingHead; p; p = p->next) p->retriesLeft = ResendsBeforeQuestion;
            deadline = ticksFromNow(StopWaitingInterval);
        }
        if (link->pendingHead) platform::yield();
    }
    return 0;
}

int Link::sendMessage(uint8_t type, uint8_t* payload, uint16_t length) {
    if (length > LinkPayloadSize) {
        delete[] payload;
        throw Error::format("Link message too long (type %d, %d bytes)", type, length);
    }
    // The echo goes first, so the action takes effect here even if it never reaches the peer.
    auto* copy = new LinkMessage;
    copy->type = type;
    copy->length = length;
    copy->fromPeer = 0;
    if (length) std::memcpy(copy->payload, payload, length);
    echo.append(copy);
    if (type == ScreenResult) {
        requestOut = 1;
        keptAnswer = 0;
    }
    return queueAndTransmit(type, payload, length);
}

int Link::sendCheckedMessage(uint8_t type, uint8_t* payload, uint16_t length,
                             const std::function<bool(const LinkMessage&)>& wouldApply) {
    bool refused = length > LinkPayloadSize;
    LinkMessage own;
    if (!refused) {
        own.type = type;
        own.length = length;
        if (length) std::memcpy(own.payload, payload, length);
    }
    for (List::Node* n = echo.head(); n && !refused; n = n->next) {
        const auto* earlier = static_cast<const LinkMessage*>(n->data);
        refused = earlier->type == type && earlier->length == length && std::memcmp(earlier->payload, own.payload, length) == 0;
    }
    if (!refused) refused = !wouldApply(own);
    if (refused) {
        delete[] payload;
        return SendRefusedHere;
    }
    return sendMessage(type, payload, length);
}

int Link::sendToPeer(uint8_t type, uint8_t* payload, uint16_t length) {
    if (length > LinkPayloadSize) {
        delete[] payload;
        throw Error::format("Link message too long (type %d, %d bytes)", type, length);
    }
    return queueAndTransmit(type, payload, length);
}

int Link::queueAndTransmit(uint8_t type, uint8_t* payload, uint16_t length) {
    if (waitForAcknowledgement(this) != 0) {
        delete[] payload;
        abandoned = 1;
        return -1;
    }
    return queueNow(type, payload, length);
}

int Link::queueNow(uint8_t type, uint8_t* payload, uint16_t length) {
    auto* send = new PendingSend;
    send->sequence = nextSendSequence;
    send->type = type;
    send->length = length;
    send->payload = length ? payload : nullptr;
    if (!length) delete[] payload;
    send->resendTick = ticksFromNow(ResendInterval);
    send->retriesLeft = ResendsBeforeQuestion;
    if (pendingTail)
        pendingTail->next = send;
    else
        pendingHead = send;
    pendingTail = send;
    uint32_t sequence = nextSendSequence++;
    // The null link frees the send inside transmit: nothing of it is touched afterwards.
    return transmit(type, send->payload, length, 1, sequence);
}

int Link::flush() { return waitForAcknowledgement(this); }

int Link::resendDue() {
    poll();
    uint32_t now = uint32_t(linkNow());
    PendingSend* p = pendingHead;
    while (p) {
        if (later(p->resendTick, now)) {
            p = p->next;
            continue;
        }
        uint8_t left = p->retriesLeft--;
        if (left == 0) {
            p->retriesLeft = ResendsBeforeQuestion;
            return -1;
        }
        p->resendTick = now + ResendInterval;
        transmit(p->type, p->payload, p->length, 1, p->sequence);
        p = pendingHead;
    }
    return 0;
}

void Link::removePending(uint32_t sequence) {
    PendingSend* previous = nullptr;
    PendingSend* p = pendingHead;
    while (p) {
        PendingSend* next = p->next;
        if (p->sequence == sequence) {
            if (previous)
                previous->next = next;
            else
                pendingHead = next;
            if (pendingTail == p) pendingTail = previous;
            delete[] p->payload;
            delete p;
        } else {
            previous = p;
        }
        p = next;
    }
}

void Link::dropPending() {
    while (PendingSend* p = pendingHead) {
        pendingHead = p->next;
        delete[] p->payload;
        delete p;
    }
    pendingTail = nullptr;
}

void Link::receiveFrame(uint8_t type, const uint8_t* payload, uint32_t length, uint8_t ackRequest,
                        uint32_t sequence) {
    if (type == Ack) {
        removePending(sequence);
        return;
    }
    // A payload that no message can hold is damage; it is neither acknowledged nor delivered.
    if (length > LinkPayloadSize || (length && !payload)) {
        reportRefused("frame %u of type %u: %u bytes", unsigned(sequence), unsigned(type), unsigned(length));
        return;
    }
    // Once the numbering is agreed a new frame has exactly the expected number. One ahead of it
    // is not acknowledged: its sender sends it again, by which time the one before it (if the
    // network had only put them out of order) has come.
    const uint32_t ahead = sequence - expectedSequence;
    const bool fresh = sequenceAgreed ? ahead == 0 : ahead < SequenceWindow;
    const bool repeat = !fresh && expectedSequence - sequence - 1 < SequenceWindow;
    if (!fresh && !repeat) {
        reportRefused("frame %u of type %u where %u was due", unsigned(sequence), unsigned(type),
                      unsigned(expectedSequence));
        return;
    }
    if (ackRequest) transmit(Ack, nullptr, 0, 0, sequence);
    if (!fresh) return;
    if (ackRequest) sequenceAgreed = 1;
    expectedSequence = sequence + 1;
    if (type == HangUp) peerHungUp = 1;
    auto* message = new LinkMessage;
    message->type = type;
    message->length = uint16_t(length);
    message->fromPeer = 1;
    if (length) std::memcpy(message->payload, payload, length);
    received.append(message);
}
