// The network link: each frame is one IPX packet to the peer's address on the game's socket.
// The peer is found by broadcasting greetings; the greater node address is master. The driver
// owns the event control blocks while their in-use flag is set; the link only polls the flags.
#pragma once
#include <cstdint>

#include "shell/link/link.h"

// Conventional memory: a selector and the block's linear address (0 when none).
struct DosBlock {
    uint16_t selector = 0;
    uint32_t linear = 0;
};

// One event control block with its IPX header and data area, as host pointers into the block,
// with the ECB's linear address for the driver.
struct IpxSlot {
    uint8_t* ecb = nullptr;
    uint8_t* header = nullptr;
    uint8_t* data = nullptr;
    uint32_t ecbLinear = 0;
};

constexpr uint16_t IpxGameSocket = 0x4D4B;
constexpr int IpxSlotCount = 5;         // slot 0 sends, 1 to 4 listen
constexpr uint32_t IpxEcbSize = 48;
constexpr uint32_t IpxHeaderSize = 30;
constexpr uint32_t IpxDataSize = 79;
constexpr uint32_t IpxSlotSize = IpxEcbSize + IpxHeaderSize + IpxDataSize;  // 157
constexpr uint32_t IpxBlockSize = IpxSlotCount * IpxSlotSize + 12 + 12;      // 809
constexpr uint16_t IpxReceiveFragment = 68;
constexpr uint16_t IpxPacketHeader = 15;  // magic, sequence, ack request, type, length, reserved
constexpr uint16_t IpxMaxPayload = IpxReceiveFragment - IpxPacketHeader;  // 53
constexpr int IpxGreetings = 30;

class IpxLink : public Link {
public:
    IpxLink();
    ~IpxLink() override;

    // Opens the socket and looks for the peer; 0 when connected, -1 when there is no driver,
    // nobody answered within 30 greeting intervals (a peer's reply included), or the player
    // clicked, pressed Escape or stopped waiting.
    int connect() override;
    bool isLocal() override;
    void disconnect() override;
    // -1 when the send slot stayed busy for 5 seconds.
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override;
    void poll() override;

    DosBlock block;
    IpxSlot slots[IpxSlotCount];
    uint8_t* localAddress = nullptr;  // network (4), node (6), socket (2)
    uint8_t* peerAddress = nullptr;

private:
    uint16_t ownSocket() const;
    // Hands a listen slot back to the driver.
    void listen(IpxSlot& slot);
    bool sendSlotBusy() const;
    // One packet out of the send slot, once the driver has let go of it.
    int sendPacket(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                   uint32_t sequence, uint8_t part);
    void receive(IpxSlot& slot);
    // Sends one greeting to every node.
    void greet();

    struct HeldHalf {
        bool held = false;
        uint8_t type = 0;
        uint8_t ackRequest = 0;
        uint32_t sequence = 0;
        uint16_t length = 0;
        uint8_t payload[IpxMaxPayload] = {};
    };

    // Set once a node has been taken as the peer: from then on nothing else is listened to.
    bool peerKnown_ = false;
    // The halves of a message too long for one packet, until both are in.
    HeldHalf halves_[2];
};

// Driver calls.
bool ipxInstalled();
// The socket as the driver returned it, or 0.
uint16_t ipxOpenSocket(uint16_t socket);
void ipxCloseSocket(uint16_t socket);
// One IPX function with ES:SI at the linear address; the driver's AL.
uint8_t ipxCall(uint16_t function, uint32_t linear);
