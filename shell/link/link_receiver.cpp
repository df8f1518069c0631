#include "shell/link/link_receiver.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/files/language.h"
#include "framework/core/memory.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "shell/link/link_payloads.h"
#include "data/texts/names.h"

namespace {

constexpr size_t SaveNameBufferSize = 80;

Link* currentLink() { return gameOptions->link; }

// True once a nested exchange gave the link up and put a new one in its place: the old one
// and everything in its lists are gone.
bool replaced(Link* link) { return gameOptions->link != link; }

const char* savePattern() { return gameOptions->players == 1 ? "*.sav" : "*.sv2"; }

// The link is given up: back to one player, and the player is told why (each text says what
// the game does next).
void giveUpLink(int16_t why) {
    resetLink(gameOptions);
    linkPrompts.ask(getString(why), getString(texts::Ok));
}

int16_t whyGivenUp(const Link* link) { return link->peerFault ? texts::PeerFault : texts::LinkLost; }

// The peer is gone: wait for what is still unacknowledged (or until the player stops), go back
// to one player and say so.
void handleLostPeer(LinkReceiver* receiver) {
    if (!receiver->peerGone) return;
    Link* link = currentLink();
    if (link->isLocal()) return;
    link->flush();
    giveUpLink(whyGivenUp(link));
    receiver->peerGone = 0;
}

void exchange(LinkReceiver* receiver, bool sync, const std::function<bool()>* until = nullptr) {
    Link* link = currentLink();
    int r = applyLockstep(link, receiver, sync, until);
    // The player stopped waiting, or the peer broke the rules: the link is given up, with the
    // same notice as for a peer that left. A peer that hung up is given up by the lost-peer
    // handling, which also says so.
    if (r != 0 && !receiver->peerGone) giveUpLink(whyGivenUp(link));
    handleLostPeer(receiver);
}

// Applies the whole echo list; false when a message gave the link up on the way.
bool dispatchEcho(Link* link, LinkReceiver* receiver) {
    while (auto* message = static_cast<LinkMessage*>(link->echo.popFront())) {
        dispatchLinkMessage(receiver, message);
        if (replaced(link)) return false;
    }
    return true;
}

// This machine's player asked to save: the name is chosen here and both machines save under it.
void chooseSaveName() {
    char name[SaveNameBufferSize];
    std::strcpy(name, savePattern());
    int chosen = linkPrompts.chooseFile(name, sizeof name, getString(texts::SaveGame), 0);
    name[SaveNameBufferSize - 1] = 0;
    size_t length = std::strlen(name);
    // A name that one message cannot carry is not saved on either machine.
    if (chosen == 0 && length > 0 && length < LinkPayloadSize) {
        auto* copy = new uint8_t[length + 1];
        std::memcpy(copy, name, length + 1);
        currentLink()->sendMessage(SaveName, copy, uint16_t(length + 1));
    } else {
        currentLink()->sendMessage(SaveName, nullptr, 0);
    }
}

// The peer's player is choosing a name: wait for it, with the notice up. A further request of
// the peer during the wait (its player pressed save again) is counted rather than waited for
// in a nested wait: the one wait goes on until every requested name has come.
void awaitSaveName(LinkReceiver* receiver) {
    if (receiver->waitingForSaveName) {
        if (receiver->waitingForSaveName < UINT8_MAX) ++receiver->waitingForSaveName;
        return;
    }
    WaitingNotice notice(getString(texts::WaitingForPeer));
    receiver->waitingForSaveName = 1;
    // A reset link ends the wait: nothing more can come over it.
    if (!waitForPeer(receiver, [receiver] { return receiver->waitingForSaveName == 0; }))
        receiver->waitingForSaveName = 0;
}

void applySaveName(LinkReceiver* receiver, const LinkMessage* message) {
    // The peer's name answers one of its requests; one it sent unasked is dropped. The echo of
    // this machine's own name leaves the count of the peer's requests alone.
    if (message->fromPeer) {
        if (!receiver->waitingForSaveName) {
            refusePeerMessage(*message, "a save name nobody asked for");
            return;
        }
        --receiver->waitingForSaveName;
    }
    char name[LinkPayloadSize];
    if (!decodeFileName(*message, name, sizeof name)) {
        refusePeerMessage(*message, "a save name that is no text");
        return;
    }
    if (!name[0]) return;
    if (message->fromPeer && !acceptableSaveName(name, savePattern())) {
        refusePeerMessage(*message, "a save name that is no plain name of a saved game");
        return;
    }
    receiver->saveGameAs(name);
}

// This machine's own request is out and not yet answered: its wait is on, or it was sent and
// its wait has not begun.
bool requestPending(const LinkReceiver* receiver) { return receiver->waitingForAnswer || currentLink()->requestOut; }

// The peer's answer to this machine's request (a crossing request of the peer counts as no):
// the wait's, or kept for the wait when it comes before.
void takeAnswer(LinkReceiver* receiver, bool yes) {
    Link* link = currentLink();
    if (!receiver->waitingForAnswer && link->requestOut) {
        link->keptAnswer = yes ? Yes : No;
        return;
    }
    receiver->waitingForAnswer = 0;
    receiver->answer = yes;
}

bool isOwnName(const LinkReceiver* receiver, const LinkMessage* message) {
    if (!receiver->name || message->length == 0) return false;
    if (!std::memchr(message->payload, 0, message->length)) return false;
    return std::strcmp(reinterpret_cast<const char*>(message->payload), receiver->name) == 0;
}

} // namespace

LinkReceiver::LinkReceiver(const char* receiverName) : name(receiverName) {}

void LinkReceiver::saveGameAs(const char*) {}
bool LinkReceiver::savesGames() const { return false; }
void LinkReceiver::onMessage(LinkMessage*) {}

void LinkReceiver::pump(bool sync) { exchange(this, sync); }

bool waitForPeer(LinkReceiver* receiver, const std::function<bool()>& done) {
    uint32_t deadline = ticksFromNow(StopWaitingInterval);
    for (;;) {
        if (done()) return true;
        if (currentLink()->isLocal()) return false;
        exchange(receiver, false, &done);
        if (done()) return true;
        if (tickReached(deadline)) {
            if (stopWaitingFor(currentLink())) {
                receiver->peerGone = 1;
                handleLostPeer(receiver);
                return done();
            }
            deadline = ticksFromNow(StopWaitingInterval);
        }
        platform::yield();
    }
}

// A message of ours never reached the peer, or the player stopped waiting for it: the
// machines are apart. Our own actions still take effect here; then the link is given up.
static bool apart(Link* link) {
    return link->givenUp || link->peerFault || (link->abandoned && !link->peerHungUp);
}

int applyLockstep(Link* link, LinkReceiver* receiver, bool sync, const std::function<bool()>* until) {
    if (link->isLocal()) sync = false;
    if (apart(link)) {
        dispatchEcho(link, receiver);
        return -1;
    }
    if (sync) {
        char* mark = strDup(receiver->name);
        uint16_t length = uint16_t(std::strlen(mark) + 1);
        if (length > LinkPayloadSize || waitForAcknowledgement(link) != 0)
            delete[] mark;
        else
            link->sendToPeer(SyncMark, reinterpret_cast<uint8_t*>(mark), length);
        // Stopped while waiting to send the mark: no second wait, for the peer's mark.
        if (apart(link)) {
            dispatchEcho(link, receiver);
            return -1;
        }
    }
    if (link->master) {
        if (!dispatchEcho(link, receiver)) return 0;
        int r = applyPeerMessages(link, receiver, sync, until);
        if (r != 0 || replaced(link)) return replaced(link) ? 0 : r;
    } else {
        int r = applyPeerMessages(link, receiver, sync, until);
        if (r != 0 || replaced(link)) return replaced(link) ? 0 : r;
        if (!dispatchEcho(link, receiver)) return 0;
    }
    return waitForAcknowledgement(link) != 0 ? -1 : 0;
}

int applyPeerMessages(Link* link, LinkReceiver* receiver, bool sync, const std::function<bool()>* until) {
    uint32_t deadline = ticksFromNow(StopWaitingInterval);
    // A message of ours has gone unacknowledged for as long as the acknowledgement wait allows:
    // the player is asked now, not only at the next send.
    bool overdue = false;
    for (;;) {
        if (sync && receiver->syncCount > 0) break;
        // A peer that hung up sends no mark: the sync point ends here and the lost-peer
        // handling takes over.
        if (sync && receiver->peerGone) return 0;
        link->poll();
        if (link->resendDue() != 0) overdue = true;
        if (auto* message = static_cast<LinkMessage*>(link->received.popFront())) {
            dispatchLinkMessage(receiver, message);
            if (replaced(link)) return 0;
            // Nothing more of a peer that broke the rules is applied.
            if (link->peerFault) return -1;
            if (sync || !until || !(*until)()) continue;
        }
        if (!sync) return overdue && stopWaitingFor(link) ? -1 : 0;
        if (overdue || tickReached(deadline)) {
            overdue = false;
            bool stop = stopWaitingFor(link);
            deadline = ticksFromNow(StopWaitingInterval);
            if (stop) break;
        }
        platform::yield();
    }
    if (sync) {
        if (receiver->syncCount <= 0) return -1;
        --receiver->syncCount;
    }
    return 0;
}

void refuseSharedMessage(const LinkMessage& message, const char* why) {
    if (!message.fromPeer) return;
    // No link to end without a peer machine (a message put in by hand).
    if (currentLink()->isLocal()) return refusePeerMessage(message, why);
    char text[120];
    std::snprintf(text, sizeof text, "message type %u: %s", unsigned(message.type), why);
    currentLink()->endForPeerFault(text);
}

void dispatchLinkMessage(LinkReceiver* receiver, LinkMessage* message) {
    std::unique_ptr<LinkMessage> owned(message);
    // A payload that does not fit its type's layout is damage or mischief: no screen sees it.
    // A request is refused as its asker waits to hear; anything else of a fixed layout is
    // applied on both machines or waited for, so the link cannot go on.
    if (!payloadLengthFits(message->type, message->length)) {
        if (message->type != ScreenResult || !message->fromPeer) {
            refuseSharedMessage(*message, "a payload of the wrong length");
        } else if (requestPending(receiver)) {
            refusePeerMessage(*message, "a payload of the wrong length");
            // Its asker pressed at the same time as ours: it refuses this one's question.
            takeAnswer(receiver, false);
        } else {
            receiver->refusePeerRequest(*message, "a payload of the wrong length");
        }
        return;
    }
    // This machine sends no such message: the peer's copy is damage or mischief.
    if (!isKnownMessageType(message->type)) return refuseSharedMessage(*message, "a message of no known type");
    switch (message->type) {
    case Hello:
    case HelloReply:
    case Ack:
    case 4:
        break;
    case SyncMark:
        if (message->fromPeer && isOwnName(receiver, message) && receiver->syncCount < INT32_MAX)
            ++receiver->syncCount;
        break;
    case HangUp:
        if (message->fromPeer) {
            receiver->peerGone = 1;
            receiver->waitingForAnswer = 0;
            receiver->answer = 1;
            receiver->waitingForSaveName = 0;
        }
        break;
    case Yes:
    case No:
        if (message->fromPeer) takeAnswer(receiver, message->type == Yes);
        break;
    case SaveRequest:
        if (!message->fromPeer)
            chooseSaveName();
        else if (receiver->savesGames())
            awaitSaveName(receiver);
        else
            // No save is made on this screen: nobody waits for a name that is not coming.
            refusePeerMessage(*message, "a save where nothing is saved");
        break;
    case SaveName:
        applySaveName(receiver, message);
        break;
    case ScreenResult:
        // Both players pressed at once: the other's result refuses this one's question, whether
        // its wait has begun or not, and neither player is asked the other's.
        if (message->fromPeer && requestPending(receiver)) {
            takeAnswer(receiver, false);
            break;
        }
        if (receiver->waitingForAnswer) break;
        receiver->onMessage(message);
        // Our own request is done with: its answer was awaited, or its screen had no use for it.
        if (!message->fromPeer) currentLink()->requestOut = 0;
        break;
    default:
        if (!receiver->waitingForAnswer) receiver->onMessage(message);
        break;
    }
}

bool LinkReceiver::answerPeerRequest(const char* question, const char* buttons) {
    exchange(this, true);
    bool yes = linkPrompts.ask(question, buttons) == 0;
    currentLink()->sendToPeer(yes ? Yes : No, nullptr, 0);
    return yes;
}

void LinkReceiver::refusePeerRequest(const LinkMessage& message, const char* why) {
    if (!message.fromPeer) return;
    refusePeerMessage(message, why);
    answerUnasked(message, false);
}

void LinkReceiver::answerUnasked(const LinkMessage& message, bool yes) {
    if (!message.fromPeer) return;
    exchange(this, true);
    currentLink()->sendToPeer(yes ? Yes : No, nullptr, 0);
}

bool LinkReceiver::awaitPeerAnswer() {
    if (currentLink()->isLocal()) return true;
    // The player stopped waiting on the way to the question: as when the answer does not come,
    // the request stands and the peer is gone (with the notice that says so).
    if (applyLockstep(currentLink(), this, true) != 0) peerGone = 1;
    handleLostPeer(this);
    // The answer may have come already, before this wait (the peer answered in the exchange
    // that brought our request back, or before the sync point just passed): it is the answer.
    Link* link = currentLink();
    const uint8_t kept = link->requestOut ? link->keptAnswer : 0;
    link->requestOut = 0;
    link->keptAnswer = 0;
    if (kept) return kept == Yes;
    waitingForAnswer = 1;
    uint32_t deadline = ticksFromNow(StopWaitingInterval);
    while (waitingForAnswer) {
        // A peer that was given up answers nothing more: the request stands.
        if (currentLink()->isLocal()) {
            waitingForAnswer = 0;
            return true;
        }
        if (tickReached(deadline)) {
            if (stopWaitingFor(currentLink())) {
                peerGone = 1;
                waitingForAnswer = 0;
                return true;
            }
            deadline = ticksFromNow(StopWaitingInterval);
        }
        exchange(this, false);
        if (waitingForAnswer) platform::yield();
    }
    return answer != 0;
}

bool LinkReceiver::agreeWithPeer(const LinkMessage& message, const char* question, const char* buttons,
                                 const std::function<void()>& refused) {
    if (message.fromPeer) return answerPeerRequest(question, buttons);
    if (awaitPeerAnswer()) return true;
    if (refused) refused();
    return false;
}

bool LinkListener::run() {
    if (gameOptions && gameOptions->link && !gameOptions->link->isLocal()) gameOptions->link->poll();
    return false;
}

bool LinkListener::waiting() const { return !gameOptions || !gameOptions->link || gameOptions->link->isLocal(); }

bool acceptableSaveName(const char* name, const char* pattern) {
    return !std::strchr(pattern, '\\') && acceptablePeerFileName(name, pattern);
}
