// The message layer shared by every kind of link: the messages the screens apply, the queue of
// unacknowledged sends, stop-and-wait delivery with a resend every half second, and the
// question that lets the player stop waiting for a silent peer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "framework/core/list.h"

enum LinkMessageType : uint8_t {
    Hello = 0,
    HelloReply = 1,
    Ack = 2,
    SyncMark = 3,
    // 4 is discarded by the dispatcher; 11 and 14 are never sent.
    BattleReady = 5,  // a campaign battle both chose to fight: whether the sender can
    HangUp = 6,
    Yes = 7,
    No = 8,
    ScreenResult = 9,
    TwoPlayerSetup = 10,
    Side = 12,
    RealismChange = 13,
    UnitOrder = 15,
    ShipOrder = 16,
    CityBuild = 17,
    AnswerChoice = 18,
    CampaignClock = 19,
    BattleUnitOrder = 20,
    BattleClockStep = 21,
    MoveUnit = 22,
    AssignGeneral = 23,
    RaiseFormation = 24,
    Rejoin = 25,
    RecallSubordinates = 26,
    RecallAll = 27,
    SaveRequest = 28,
    SaveName = 29,
    FileChosen = 30,
    FilePresent = 31,
    FileMissing = 32,
};

constexpr uint16_t LinkPayloadSize = 64;

// The payload of Hello, sent with its NUL.
constexpr char HelloGreeting[] = "Hello Quillfen Player!\n\r";

// One message as the screens see it.
struct LinkMessage {
    uint8_t type = 0;
    uint16_t length = 0;     // payload bytes in use, 0 to LinkPayloadSize
    uint8_t fromPeer = 0;    // 0: local echo of this machine's own message; 1: from the peer
    uint8_t payload[LinkPayloadSize] = {};
};

// A reliable message waiting for its acknowledgement.
struct PendingSend {
    PendingSend* next = nullptr;
    uint32_t sequence = 0;
    uint8_t type = 0;
    uint16_t length = 0;
    uint32_t resendTick = 0;
    uint8_t* payload = nullptr;  // owned (new[]); null when length is 0
    uint8_t retriesLeft = 0;
};

constexpr uint8_t ResendsBeforeQuestion = 40;
constexpr int32_t ResendInterval = 80 / 2;        // TicksPerSecond / 2
constexpr int32_t StopWaitingInterval = 20 * 80;  // 20 x TicksPerSecond

// What an applier of a message does with one that passes its checks: applies it, or only says
// that it would (the sender's check before sending, which changes nothing).
enum class MessageUse : uint8_t { Apply, Check };

// sendCheckedMessage's result for a message this machine would refuse: nothing was sent.
constexpr int SendRefusedHere = -2;

// Sequence numbers this far ahead of the expected one are not believed: a peer that waits for
// every acknowledgement never gets there, only a damaged or hostile frame does. Repeats this
// far behind are still acknowledged.
constexpr uint32_t SequenceWindow = 4096;

// Lines a second that reportRefused writes at most; what goes over is counted.
constexpr int RefusalLinesPerSecond = 4;

// The game tick the link counts its time-outs in. It wraps: compare ticks only through the
// two helpers below.
int32_t linkNow();
// The tick that many ticks from now.
uint32_t ticksFromNow(int32_t ticks);
// Whether now is at or past the tick.
bool tickReached(uint32_t tick);

class Link {
public:
    Link() = default;
    // Frees what is left in the received and echo lists and every queued send.
    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Opens the medium and runs the handshake; 0 on success.
    virtual int connect();
    // True when there is no peer machine.
    virtual bool isLocal();
    virtual void disconnect();
    // Puts one frame on the medium now; 0 when handed over, -1 when the medium refused it.
    virtual int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence);
    // Takes what has arrived and hands each whole frame to receiveFrame.
    virtual void poll();

    // Echoes the message locally, then sends it reliably. The payload (new[], null for length
    // 0) belongs to the link from the call on. -1 when the player gave up waiting for the
    // previous message, else the result of transmit (the message stays queued either way).
    int sendMessage(uint8_t type, uint8_t* payload, uint16_t length);
    // The same without the local echo.
    int sendToPeer(uint8_t type, uint8_t* payload, uint16_t length);
    // A machine never sends what it would refuse itself: sendMessage only when wouldApply
    // passes the message as this machine's own echo will be. SendRefusedHere, with the payload
    // freed and nothing sent, when it does not, or when the same message of ours still waits
    // to be applied (a second click of the same pass: the check cannot see what the first
    // will change, the ships it takes, say).
    int sendCheckedMessage(uint8_t type, uint8_t* payload, uint16_t length,
                           const std::function<bool(const LinkMessage&)>& wouldApply);
    // Waits until every queued message is acknowledged; -1 when the player gave up.
    int flush();
    // Nothing waits to be applied, echoed or acknowledged.
    bool quiet() const { return received.count() == 0 && echo.count() == 0 && !pendingHead; }
    // Polls, then resends what is due; -1 once when a message has used up its resends.
    int resendDue();
    void removePending(uint32_t sequence);
    void dropPending();

    uint8_t master = 0;
    uint8_t connected = 0;
    uint32_t nextSendSequence = 0;
    uint32_t expectedSequence = 0;
    PendingSend* pendingHead = nullptr;
    PendingSend* pendingTail = nullptr;
    List received;  // LinkMessage*, from the peer, not yet applied
    List echo;      // LinkMessage*, this machine's own, not yet applied
    // Set when the player stopped waiting with a message echoed here but never sent: from then
    // on the two machines are apart, and the next exchange gives the link up.
    uint8_t abandoned = 0;
    // Set when the peer's HangUp has arrived: nothing it has not acknowledged yet ever will be,
    // so no wait for an acknowledgement goes on.
    uint8_t peerHungUp = 0;
    // Set when the player chose to stop waiting for the peer: the player is asked once, every
    // later wait on this link ends at once, and the next exchange gives the link up.
    uint8_t givenUp = 0;
    // Set once the peer's first frame that asks for an acknowledgement has come: from then on
    // only the expected sequence number is new. Before it the peer's greetings may have gone
    // out while nobody listened, so its numbering starts where that frame says.
    uint8_t sequenceAgreed = 0;
    // Set when the peer sent what the game cannot follow (an answer no question has, an order
    // or set-up this machine refuses): every wait ends at once, and the next exchange gives the
    // link up and says why.
    uint8_t peerFault = 0;
    // Set when this machine sends a request of its screen (a ScreenResult) and cleared once its
    // echo has been handled: an answer of the peer, or its crossing request (a refusal), that
    // is applied before the request's wait begins is kept for that wait in keptAnswer (Yes or
    // No; 0 for none). Each request starts with none, so an answer to an earlier one is never
    // taken.
    uint8_t requestOut = 0;
    uint8_t keptAnswer = 0;

    // The medium says the peer is gone (its carrier dropped): as if its HangUp had come.
    void peerLeft();
    // The peer broke the rules in a way the game cannot go on from: logs why, tells the peer
    // with HangUp (waiting at most HangUpPatience for its acknowledgement) and gives up.
    void endForPeerFault(const char* why);

protected:
    // The receive rules, for poll: acknowledgements remove their send; a frame that asks for
    // one is acknowledged; a new sequence number is delivered, a repeated one dropped.
    void receiveFrame(uint8_t type, const uint8_t* payload, uint32_t length, uint8_t ackRequest,
                      uint32_t sequence);

private:
    int queueAndTransmit(uint8_t type, uint8_t* payload, uint16_t length);
    // Queues the message and transmits it, with no wait before.
    int queueNow(uint8_t type, uint8_t* payload, uint16_t length);
    // Polls and resends, without asking the player, until the queue is empty or the tick is
    // reached; true when it is empty.
    bool settleBy(uint32_t deadline);
};

// How long a machine that ends the link for a peer's fault waits for the peer to acknowledge
// what it had sent and then its HangUp (the peer's clock may run while it acknowledges).
constexpr int32_t HangUpPatience = 80;  // TicksPerSecond

// One line on stderr for something the peer sent that was refused, and why; a flood is cut to
// RefusalLinesPerSecond lines, the next line written saying how many were left out.
void reportRefused(const char* format, ...) __attribute__((format(printf, 1, 2)));
// reportRefused for a message when it came from the peer (an echo of ours is no peer's doing).
void refusePeerMessage(const LinkMessage& message, const char* why);
// Forgets what reportRefused counted (tests).
void resetRefusalLog();

// The acknowledgement wait: 0 once the queue is empty, -1 when the player stopped waiting or
// the peer has hung up.
int waitForAcknowledgement(Link* link);

// Asks the player whether to stop waiting for the peer; true to stop.
bool askStopWaiting();
// The same for a wait on the link: a stop gives the link up, and a link already given up is
// not asked about again (true at once).
bool stopWaitingFor(Link* link);

// What the link asks of the player, in one place so that two machines in one test can each
// answer from a script. The defaults are the toolkit's boxes.
struct LinkPrompts {
    // A message box without an owner: the index of the pressed button.
    int (*ask)(const char* message, const char* buttons);
    // The file requester on the pattern in name (size bytes): 0 when a file was chosen and
    // its path written into name.
    int (*chooseFile)(char* name, size_t size, const char* title, int nameFixed);
    // A waiting notice shown until hideWaiting gets its handle back.
    void* (*showWaiting)(const char* text);
    void (*hideWaiting)(void* handle);
};

extern LinkPrompts linkPrompts;

// The waiting notice, up for the life of the object.
class WaitingNotice {
public:
    explicit WaitingNotice(const char* text) : handle_(linkPrompts.showWaiting(text)) {}
    ~WaitingNotice() { linkPrompts.hideWaiting(handle_); }
    WaitingNotice(const WaitingNotice&) = delete;
    WaitingNotice& operator=(const WaitingNotice&) = delete;

private:
    void* handle_;
};
// Puts the defaults back.
void resetLinkPrompts();
