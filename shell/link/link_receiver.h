// The receiving end of the link on a shared screen: applies the messages in lockstep order (the
// master's first), passes named sync points, handles the messages every screen shares (sync
// marks, hang-up, answers, saves) and runs the questions between the two players.
#pragma once
#include <cstdint>
#include <functional>

#include "framework/core/idle_task.h"
#include "shell/link/link.h"

class LinkReceiver {
public:
    // The name is kept, not copied: it must outlive the receiver.
    explicit LinkReceiver(const char* name);
    virtual ~LinkReceiver() = default;
    LinkReceiver(const LinkReceiver&) = delete;
    LinkReceiver& operator=(const LinkReceiver&) = delete;

    // Saves the game under a name both machines agreed on.
    virtual void saveGameAs(const char* name);
    // True for the screens that save (those that implement saveGameAs): elsewhere the peer's
    // save request is refused rather than waited on.
    virtual bool savesGames() const;
    // Applies a message that the dispatcher does not handle itself.
    virtual void onMessage(LinkMessage* message);

    // One exchange on the current link; with sync, a sync point under the receiver's name.
    void pump(bool sync);
    // Asks this player a question that the peer raised and sends the answer; true for the
    // first button.
    bool answerPeerRequest(const char* question, const char* buttons);
    // Waits for the peer player's answer to this machine's own request.
    bool awaitPeerAnswer();
    // The peer's request (its screen's result) cannot be granted here: logged, then answered
    // as a player's no is, after the screen's sync point, so that the asker is told at once.
    void refusePeerRequest(const LinkMessage& message, const char* why);
    // The peer's request answered without asking this player, after the screen's sync point as
    // a player's answer is.
    void answerUnasked(const LinkMessage& message, bool yes);
    // A screen's result both players must agree to: this machine's own request waits for the
    // peer's answer (a no calls `refused`); the peer's is asked of this player with the question
    // and buttons. True when both agreed.
    bool agreeWithPeer(const LinkMessage& message, const char* question, const char* buttons,
                       const std::function<void()>& refused);

    int32_t syncCount = 0;
    const char* name;
    uint8_t waitingForAnswer = 0;
    uint8_t answer = 0;
    uint8_t peerGone = 0;
    uint8_t waitingForSaveName = 0;
};

// The exchange: 0, or -1 when the player gave up waiting. An exchange without sync that is
// given `until` stops applying the peer's messages once it holds (see applyPeerMessages).
int applyLockstep(Link* link, LinkReceiver* receiver, bool sync, const std::function<bool()>* until = nullptr);
// Applies the peer's messages, with sync up to and including its sync mark: 0, or -1. Without
// sync all that has come, or, given `until`, up to the message after which it holds: a wait for
// one message of the peer leaves what the peer sent after it to the next exchange, so that each
// is applied at the same sync point as on the peer (a request that followed a battle's clock step
// is answered after the next clock step's sync point, as its asker awaits the answer).
int applyPeerMessages(Link* link, LinkReceiver* receiver, bool sync, const std::function<bool()>* until = nullptr);
// Applies one message and frees it.
void dispatchLinkMessage(LinkReceiver* receiver, LinkMessage* message);

// A message that both machines apply (an order, a set-up) was refused. This machine never
// sends what it would refuse itself, so the peer's copy refused means damage or mischief: it
// is logged and the link is ended (Link::endForPeerFault). This machine's own echo refused
// alike changes nothing on either machine and is left alone.
void refuseSharedMessage(const LinkMessage& message, const char* why);

// Pumps the receiver without sync until done holds, or until the link is local (the peer was
// lost or given up): false then. Every 20 s the player is asked whether to stop waiting;
// stopping gives the peer up. For waits on the other player that have no sync point. The wait
// applies the peer's messages only up to the one that makes done hold.
bool waitForPeer(LinkReceiver* receiver, const std::function<bool()>& done);

// The link heard while nothing pumps it. A box or a requester of its own (the link's questions
// and notices, a file requester) runs passes that pump no receiver; this task, run at every
// pass of every dialog, polls the link, so that what arrives is acknowledged and kept unapplied
// for the next exchange, and the peer's acknowledgement wait never runs out because this
// machine shows a box. The game keeps one in its idle tasks.
class LinkListener : public IdleTask {
public:
    bool run() override;
    // Only a link to another machine has anything to poll.
    bool waiting() const override;
};

// A name the peer may have this machine save under: a plain file name matching the pattern.
bool acceptableSaveName(const char* name, const char* pattern);
