// The receiving end of the link on a shared screen: applies the messages in lockstep order (the
// master's first), passes named sync points, handles the messages every screen shares (sync
// marks, hang-up, answers, saves) and runs the questions between the two players.
#pragma once
#include <cstdint>
#include <functional>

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

// The exchange: 0, or -1 when the player gave up waiting.
int applyLockstep(Link* link, LinkReceiver* receiver, bool sync);
// Applies the peer's messages, with sync up to and including its sync mark: 0, or -1.
int applyPeerMessages(Link* link, LinkReceiver* receiver, bool sync);
// Applies one message and frees it.
void dispatchLinkMessage(LinkReceiver* receiver, LinkMessage* message);

// A message that both machines apply (an order, a set-up) was refused. This machine never
// sends what it would refuse itself, so the peer's copy refused means damage or mischief: it
// is logged and the link is ended (Link::endForPeerFault). This machine's own echo refused
// alike changes nothing on either machine and is left alone.
void refuseSharedMessage(const LinkMessage& message, const char* why);

// Pumps the receiver without sync until done holds, or until the link is local (the peer was
// lost or given up): false then. Every 20 s the player is asked whether to stop waiting;
// stopping gives the peer up. For waits on the other player that have no sync point.
bool waitForPeer(LinkReceiver* receiver, const std::function<bool()>& done);

// A name the peer may have this machine save under: a plain file name matching the pattern.
bool acceptableSaveName(const char* name, const char* pattern);
