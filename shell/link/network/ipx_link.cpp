/*
 * Carries the link over an IPX network. One block of conventional memory holds a send slot (slot
 * 0), several receive slots (each an event control block, an IPX header and a data buffer) and,
 * after them, the local and peer addresses. connect opens the game socket, arms every receive slot
 * and broadcasts Hello until a peer answers, then records the peer's address and picks the master.
 * After that, poll drains finished receive slots into receiveFrame and re-arms them, while
 * transmit sends through slot 0, splitting a message too long for one buffer into two halves.
 */
#include "shell/link/network/ipx_link.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/files/byte_order.h"
#include "framework/files/dos_services.h"
#include "framework/display/graphics_system.h"
#include "framework/files/language.h"
#include "framework/display/mouse.h"
#include "framework/core/tick_timer.h"
#include "framework/toolkit/dialog.h"
#include "platform/machine.h"
#include "shell/link/link_creation.h"
#include "data/texts/names.h"

namespace {

// Every packet's data begins with these six bytes; receive and connect drop any packet without
// them.
constexpr uint8_t Magic[6] = {'M', 'R', 'K', '_', '0', '0'};

// Byte offsets in an event control block. Each fragment entry is a far address followed by a
// 16-bit size, hence FragmentSize; the immediate address is the node the driver sends to directly.
enum EcbField : uint32_t {
    EcbInUse = 8,
    EcbCompletion = 9,
    EcbSocket = 10,
    EcbImmediate = 28,
    EcbFragmentCount = 34,
    EcbFragment1 = 36,
    EcbFragment2 = 42,
};
constexpr uint32_t FragmentSize = 4;  // after the far address

// Byte offsets in the IPX header. Destination and source are 12 bytes each (4 network, 6 node, 2
// socket), so the source's node starts 4 bytes into the source.
enum HeaderField : uint32_t {
    HeaderLength = 2,  // big-endian, the whole packet
    HeaderPacketType = 5,
    HeaderDestination = 6,
    HeaderSource = 18,
    HeaderSourceNode = 22,
};

// The game's own header follows the magic bytes: a little-endian 32-bit sequence, the ack flag,
// the type, a 16-bit payload length and the part byte, then the payload.
enum PacketField : uint32_t {
    PacketSequence = 6,
    PacketAckRequest = 10,
    PacketType = 11,
    PacketLength = 12,
    PacketPart = 14,
    PacketPayload = 15,
};

// The packet's reserved byte: 0 for a whole message. A message longer than one receive buffer
// holds travels as two halves under one sequence number.
constexpr uint8_t FirstHalf = 1;
constexpr uint8_t SecondHalf = 2;

// The two 12-byte addresses sit after the last slot, the local one first; AddressNode and
// AddressSocket are offsets within either address.
constexpr uint32_t LocalAddressOffset = IpxSlotCount * IpxSlotSize;
constexpr uint32_t PeerAddressOffset = LocalAddressOffset + 12;
constexpr uint32_t AddressNode = 4;
constexpr uint32_t AddressSocket = 10;

constexpr int32_t SendSlotPatience = 5 * TicksPerSecond;
constexpr int32_t GreetingInterval = 3 * TicksPerSecond;

// A real-mode far pointer (offset, segment) to a linear address.
void putFar(uint8_t* p, uint32_t linear) {
    bytes::putLe16(p, uint16_t(linear & 0xF));
    bytes::putLe16(p + 2, uint16_t(linear >> 4));
}

// IPX function 0Ah lets the driver do its background work; every busy wait in this file calls it
// between polls.
void relinquishControl() { ipxCall(10, 0); }

// Reads one queued mouse event; any button set in it counts as a click, and with no mouse there is
// never one.
bool mouseClicked() {
    Mouse* mouse = graphicsSystem.mouse;
    if (!mouse) return false;
    const MouseEvent* event = mouse->pollEvent();
    return event && event->buttons;
}

// The player ends the search with a click or with Escape; other keys are dropped.
bool searchCancelled() { return mouseClicked() || readPassKey() == keys::Esc; }

// The search's notice with its count: a new text replaces the old notice.
class SearchNotice {
public:
    SearchNotice() = default;
    ~SearchNotice() { hide(); }
    SearchNotice(const SearchNotice&) = delete;
    SearchNotice& operator=(const SearchNotice&) = delete;

    void show(const char* text) {
        hide();
        handle_ = linkPrompts.showWaiting(text);
        shown_ = true;
    }
    // The flag makes a second hide do nothing, so an explicit hide followed by the destructor
    // calls hideWaiting only once.
    void hide() {
        if (shown_) linkPrompts.hideWaiting(handle_);
        shown_ = false;
    }

private:
    void* handle_ = nullptr;
    bool shown_ = false;
};

// The search's count of greeting intervals, lowered every 3 seconds and shown after the
// notice's text. It runs on while a peer's reply is awaited, so no peer can hold the search.
class SearchCount {
public:
    // The base text is copied once, and show rewrites only the digits after base_: the text
    // followed by 7, then three seconds later the same text followed by 6.
    SearchCount(SearchNotice& notice, const char* text) : notice_(notice) {
        std::snprintf(text_, sizeof text_, "%s", text);
        base_ = std::strlen(text_);
    }
    // True when an interval has just passed (and the count has been lowered).
    bool intervalPassed() {
        if (!tickReached(next_)) return false;
        next_ = ticksFromNow(GreetingInterval);
        --left_;
        return true;
    }
    void show() {
        std::snprintf(text_ + base_, sizeof text_ - base_, "%d", left_);
        notice_.show(text_);
    }
    bool usedUp() const { return left_ <= 0; }

private:
    SearchNotice& notice_;
    char text_[500];
    size_t base_ = 0;
    uint32_t next_ = uint32_t(linkNow());
    int left_ = IpxGreetings;
};

// After a Hello: until the peer's reply has come in. False when the player gave up, or when
// the search's count ran out first.
bool awaitReply(IpxLink& link, SearchCount& count) {
    // Each pass sends what is queued, reads the receive slots, resends what is unacknowledged and
    // takes one delivered message. Anything other than a HelloReply is deleted unapplied, and a
    // failed flush ends the wait as a failure.
    for (;;) {
        if (searchCancelled()) return false;
        if (link.flush() == -1) return false;
        link.poll();
        link.resendDue();
        auto* message = static_cast<LinkMessage*>(link.received.popFront());
        bool replied = message && message->type == HelloReply;
        delete message;
        if (replied) return true;
        if (count.intervalPassed()) {
            count.show();
            if (count.usedUp()) return false;
        }
        relinquishControl();
    }
}

} // namespace

// INT 2Fh with AX=7A00h reports an IPX driver by returning FFh in AL.
bool ipxInstalled() {
    platform::RealModeRegs regs;
    regs.setAx(0x7A00);
    return platform::simulateRealModeInterrupt(0x2F, regs) && (regs.ax() & 0xFF) == 0xFF;
}

// INT 7Ah function 0 opens the socket in DX; AL 0 means success, with DX holding the socket
// opened. Every failure returns 0, so callers take socket 0 as none.
uint16_t ipxOpenSocket(uint16_t socket) {
    platform::RealModeRegs regs;
    regs.setBx(0);
    regs.setAx(0);  // short-lived
    regs.setDx(socket);
    if (!platform::simulateRealModeInterrupt(0x7A, regs) || (regs.ax() & 0xFF) != 0) return 0;
    return regs.dx();
}

void ipxCloseSocket(uint16_t socket) {
    platform::RealModeRegs regs;
    regs.setBx(1);
    regs.setDx(socket);
    platform::simulateRealModeInterrupt(0x7A, regs);
}

// The far pointer goes in ES:SI, split as putFar splits it; the result is the driver's AL, or 0xFF
// when the interrupt could not be simulated.
uint8_t ipxCall(uint16_t function, uint32_t linear) {
    platform::RealModeRegs regs;
    regs.setBx(function);
    regs.es = uint16_t(linear >> 4);
    regs.setSi(uint16_t(linear & 0xF));
    if (!platform::simulateRealModeInterrupt(0x7A, regs)) return 0xFF;
    return uint8_t(regs.ax());
}

// Each slot is laid out as ECB, then header, then data buffer. Its two fragments point at the
// header and the data by their real-mode addresses, so the driver reads and fills them in place.
// Packet type 4 is set once; sendPacket later changes only the data fragment's size.
IpxLink::IpxLink() {
    block.linear = dosAlloc(IpxBlockSize, block.selector);
    uint8_t* base = block.linear ? platform::mapLinear(block.linear, IpxBlockSize, true) : nullptr;
    // Without its block the link cannot work: connect then fails.
    if (!base) return;
    std::memset(base, 0, IpxBlockSize);
    for (int i = 0; i < IpxSlotCount; ++i) {
        IpxSlot& slot = slots[i];
        slot.ecbLinear = block.linear + uint32_t(i) * IpxSlotSize;
        slot.ecb = base + uint32_t(i) * IpxSlotSize;
        slot.header = slot.ecb + IpxEcbSize;
        slot.data = slot.header + IpxHeaderSize;
        bytes::putLe16(slot.ecb + EcbFragmentCount, 2);
        putFar(slot.ecb + EcbFragment1, slot.ecbLinear + IpxEcbSize);
        bytes::putLe16(slot.ecb + EcbFragment1 + FragmentSize, IpxHeaderSize);
        putFar(slot.ecb + EcbFragment2, slot.ecbLinear + IpxEcbSize + IpxHeaderSize);
        bytes::putLe16(slot.ecb + EcbFragment2 + FragmentSize, IpxReceiveFragment);
        slot.header[HeaderPacketType] = 4;
    }
    localAddress = base + LocalAddressOffset;
    peerAddress = base + PeerAddressOffset;
}

// The socket is closed before the block is freed, so that no slot is still held by the driver when
// its memory goes.
IpxLink::~IpxLink() {
    IpxLink::disconnect();
    if (block.selector || block.linear) dosFree(block.selector);
}

bool IpxLink::isLocal() { return false; }

uint16_t IpxLink::ownSocket() const { return localAddress ? bytes::le16(localAddress + AddressSocket) : 0; }

// Zeroing the socket makes ownSocket 0, so a second disconnect and any later poll do nothing.
void IpxLink::disconnect() {
    if (uint16_t socket = ownSocket()) {
        // The driver cancels every event on the socket: the block is ours again.
        ipxCloseSocket(socket);
        bytes::putLe16(localAddress + AddressSocket, 0);
    }
    connected = 0;
}

// Slot 0 is the only send slot; the driver keeps its in-use byte set until the send finishes.
bool IpxLink::sendSlotBusy() const { return slots[0].ecb[EcbInUse] != 0; }

// Restores the full receive size and the socket, then hands the slot to the driver with function
// 4, after which the driver may overwrite its buffers at any time.
void IpxLink::listen(IpxSlot& slot) {
    bytes::putLe16(slot.ecb + EcbFragment2 + FragmentSize, IpxReceiveFragment);
    bytes::putLe16(slot.ecb + EcbSocket, ownSocket());
    ipxCall(4, slot.ecbLinear);
}

// Waits for slot 0, yielding to the driver, and returns -1 after 5 seconds. The data fragment is
// cut to header plus payload so that only those bytes go out. The result is the driver's AL from
// function 3.
int IpxLink::sendPacket(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                        uint32_t sequence, uint8_t part) {
    uint32_t deadline = ticksFromNow(SendSlotPatience);
    while (sendSlotBusy()) {
        relinquishControl();
        if (tickReached(deadline)) return -1;
    }
    IpxSlot& slot = slots[0];
    std::memcpy(slot.data, Magic, sizeof Magic);
    bytes::putLe32(slot.data + PacketSequence, sequence);
    slot.data[PacketAckRequest] = ackRequest;
    slot.data[PacketType] = type;
    bytes::putLe16(slot.data + PacketLength, length);
    slot.data[PacketPart] = part;
    if (length) std::memcpy(slot.data + PacketPayload, payload, length);

    bytes::putLe16(slot.ecb + EcbSocket, ownSocket());
    bytes::putLe16(slot.ecb + EcbFragment2 + FragmentSize, uint16_t(length + IpxPacketHeader));
    std::memcpy(slot.header + HeaderDestination, peerAddress, 12);
    // No routing query: the peer is on this network.
    std::memcpy(slot.ecb + EcbImmediate, peerAddress + AddressNode, 6);
    return ipxCall(3, slot.ecbLinear);
}

// Refuses a link without its block, an oversized message or a missing payload. A message of
// IpxMaxPayload + 10 bytes goes as a first half of IpxMaxPayload bytes and a second half of 10,
// both under one sequence; the second waits in sendPacket for the first to leave slot 0.
int IpxLink::transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                      uint32_t sequence) {
    if (!localAddress || length > LinkPayloadSize || (length && !payload)) return -1;
    if (length <= IpxMaxPayload) return sendPacket(type, payload, length, ackRequest, sequence, 0);
    if (sendPacket(type, payload, IpxMaxPayload, ackRequest, sequence, FirstHalf) != 0) return -1;
    return sendPacket(type, payload + IpxMaxPayload, uint16_t(length - IpxMaxPayload), ackRequest, sequence,
                      SecondHalf);
}

// Drops packets from this machine's own node (its broadcast Hello comes back to it). Once the peer
// is known, it also drops any whose network and node differ from the peer's, and any whose IPX
// length cannot hold both headers or the stated payload.
void IpxLink::receive(IpxSlot& slot) {
    if (slot.ecb[EcbCompletion] != 0) return;  // cancelled, cut short or never sent
    const uint8_t* header = slot.header;
    const uint8_t* data = slot.data;
    if (std::memcmp(header + HeaderSourceNode, localAddress + AddressNode, 6) == 0) return;
    if (peerKnown_ && std::memcmp(header + HeaderSource, peerAddress, 10) != 0) return;
    uint32_t packet = bytes::be16(header + HeaderLength);
    if (packet < IpxHeaderSize + IpxPacketHeader) return;
    uint32_t arrived = packet - IpxHeaderSize;
    if (std::memcmp(data, Magic, sizeof Magic) != 0) return;
    uint16_t length = bytes::le16(data + PacketLength);
    if (length > IpxMaxPayload || length + uint32_t(IpxPacketHeader) > arrived) return;

    uint8_t type = data[PacketType];
    uint8_t ackRequest = data[PacketAckRequest];
    uint32_t sequence = bytes::le32(data + PacketSequence);
    const uint8_t* payload = data + PacketPayload;
    uint8_t part = data[PacketPart];
    if (part != FirstHalf && part != SecondHalf) {
        receiveFrame(type, length ? payload : nullptr, length, ackRequest, sequence);
        return;
    }

    // The halves may be found in either order: the driver fills whichever buffer it was
    // handed first, and the slots are read in their own order.
    if (part == FirstHalf ? length != IpxMaxPayload : length == 0 || IpxMaxPayload + length > LinkPayloadSize)
        return;
    // A first half must be exactly IpxMaxPayload bytes, and a second half must be non-empty and
    // keep the total within LinkPayloadSize. Each part holds one half, and a newer half replaces
    // the held one.
    HeldHalf& half = halves_[part - 1];
    half.held = true;
    half.type = type;
    half.ackRequest = ackRequest;
    half.sequence = sequence;
    half.length = length;
    std::memcpy(half.payload, payload, length);
    HeldHalf& first = halves_[0];
    HeldHalf& second = halves_[1];
    // The halves join only when both are held under the same sequence and type. Both flags are
    // cleared before delivery, so the pair is delivered once; the ack flag passed on is that of
    // the later half.
    if (!first.held || !second.held || first.sequence != second.sequence || first.type != second.type) return;
    uint8_t whole[LinkPayloadSize];
    std::memcpy(whole, first.payload, first.length);
    std::memcpy(whole + first.length, second.payload, second.length);
    first.held = second.held = false;
    receiveFrame(type, whole, uint32_t(first.length + second.length), ackRequest, sequence);
}

// Slot 0 is skipped. Each finished receive slot is read before it is re-armed, since re-arming
// lets the driver overwrite it.
void IpxLink::poll() {
    if (!ownSocket()) return;
    for (int i = 1; i < IpxSlotCount; ++i) {
        IpxSlot& slot = slots[i];
        if (slot.ecb[EcbInUse]) continue;
        receive(slot);
        listen(slot);
    }
}

// Aims the peer address at every node of this network on the same socket and sends Hello there
// without an ack request; connect overwrites the address once a peer answers.
void IpxLink::greet() {
    std::memcpy(peerAddress, localAddress, 4);
    std::memset(peerAddress + AddressNode, 0xFF, 6);
    std::memcpy(peerAddress + AddressSocket, localAddress + AddressSocket, 2);
    transmit(Hello, reinterpret_cast<const uint8_t*>(HelloGreeting), sizeof HelloGreeting, 0, nextSendSequence++);
}

int IpxLink::connect() {
    SearchNotice notice;
    SearchCount count(notice, getString(texts::LookingForPeer));
    notice.show(getString(texts::LookingForPeer));

    if (!localAddress || !ipxInstalled()) return -1;
    uint16_t socket = ipxOpenSocket(IpxGameSocket);
    if (!socket) return -1;
    bytes::putLe16(localAddress + AddressSocket, socket);
    // Function 9 fills in the network and node; the socket written just before lies past them and
    // stays.
    ipxCall(9, block.linear + LocalAddressOffset);
    for (int i = 1; i < IpxSlotCount; ++i) listen(slots[i]);

    for (;;) {
        if (searchCancelled()) return -1;
        if (count.intervalPassed() && !sendSlotBusy()) {
            count.show();
            greet();
        }
        // The slots are checked here directly rather than through receive. A finished packet from
        // another node carrying the magic and a Hello or HelloReply names the peer; anything else
        // is discarded by re-arming its slot.
        for (int i = 1; i < IpxSlotCount; ++i) {
            IpxSlot& slot = slots[i];
            if (slot.ecb[EcbInUse]) continue;
            uint8_t type = slot.data[PacketType];
            bool greeting = slot.ecb[EcbCompletion] == 0 &&
                            std::memcmp(slot.header + HeaderSourceNode, localAddress + AddressNode, 6) != 0 &&
                            std::memcmp(slot.data, Magic, sizeof Magic) == 0 && (type == Hello || type == HelloReply);
            if (!greeting) {
                listen(slot);
                continue;
            }
            std::memcpy(peerAddress, slot.header + HeaderSource, 12);
            peerKnown_ = true;
            // A reply stays in its slot, unread, for the first poll to acknowledge and deliver.
            if (type == Hello) listen(slot);
            sendToPeer(HelloReply, nullptr, 0);
            // Handshake: A hears B's Hello, replies and waits here. B hears that reply, answers
            // with its own HelloReply and finishes at once, and that answer ends A's wait.
            if (type == Hello && !awaitReply(*this, count)) return -1;
            // memcmp compares unsigned bytes, first byte first.
            master = std::memcmp(localAddress + AddressNode, peerAddress + AddressNode, 6) > 0 ? 1 : 0;
            connected = 1;
            return 0;
        }
        relinquishControl();
        // Once IpxGreetings intervals pass with no greeting heard, the search fails.
        if (count.usedUp()) return -1;
    }
}

// On a failed connect, the unique_ptr destroys the link, which closes the socket and frees the
// block, and the caller gets nullptr.
Link* createIpxLink() {
    auto link = std::make_unique<IpxLink>();
    if (link->connect() != 0) return nullptr;
    return link.release();
}
