// The serial link: two machines joined by a null-modem cable between two COM ports. Each
// message travels as one frame on the byte stream; the receiver finds frames by their magic
// and drops any whose check fails, so the sender's resend repairs damage. The handshake
// exchanges greetings and timer counts to choose the master. The modem link reuses all of it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/link/link.h"

// Frame layout: magic, sequence (32), ack request (8), check (16), type (8), length (16),
// then the payload; every field little-endian.
constexpr uint8_t SerialFrameMagic[6] = {'M', 'R', 'K', '_', '0', '0'};
constexpr int SerialMagicSize = 6;
constexpr int SerialHeaderSize = 16;
constexpr int SerialFrameMaxSize = SerialHeaderSize + LinkPayloadSize;

enum SerialHeaderOffset : int {
    SerialSequenceAt = 6,
    SerialAckRequestAt = 10,
    SerialCheckAt = 11,
    SerialTypeAt = 13,
    SerialLengthAt = 14,
};

// CRC-16/XMODEM (polynomial 0x1021, initial value 0, most significant bit first, no final
// XOR), continued from crc.
uint16_t crc16(const uint8_t* data, size_t size, uint16_t crc = 0);

// The frame check: the CRC over the header without its check field, then the payload. It
// covers the header too, so that a damaged type, length or sequence can neither be delivered
// as another message nor pass as an acknowledgement.
uint16_t serialFrameCheck(const uint8_t* header, const uint8_t* payload, uint16_t length);

// Writes the frame into out (at least SerialHeaderSize + length bytes); its size. The length
// must not exceed LinkPayloadSize.
size_t encodeSerialFrame(uint8_t* out, uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence);

// The receiver's state machine: fed one byte at a time, it reports each frame that arrives
// whole with a good check.
class SerialFrameReader {
public:
    enum State : uint8_t { SeekingMagic = 0, ReadingHeader = 1, ReadingPayload = 2 };

    // True when this byte completed a frame that passed the check; its fields stay readable
    // until the next byte.
    bool take(uint8_t byte);
    void reset() {
        state = SeekingMagic;
        count = 0;
    }

    uint32_t sequence() const;
    uint8_t ackRequest() const { return header[SerialAckRequestAt]; }
    uint8_t type() const { return header[SerialTypeAt]; }
    uint16_t length() const;

    uint8_t header[SerialHeaderSize] = {};
    uint8_t payload[LinkPayloadSize] = {};
    uint8_t state = SeekingMagic;
    uint32_t count = 0;
    // Frames dropped for a bad check or an impossible length, for tests and diagnostics.
    uint32_t rejected = 0;
};

class SerialLink : public Link {
public:
    // Forgets what an earlier detection found in the COM port table.
    SerialLink();
    // Disconnects when connected.
    ~SerialLink() override;

    // Detects the ports, asks for the settings, opens the port and runs the handshake.
    int connect() override;
    bool isLocal() override { return false; }
    // Lets the transmit ring drain (two seconds at most), then closes the port.
    void disconnect() override;
    // The whole frame into the active port's transmit ring; -1 when it did not fit (or no
    // port is open).
    int transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                 uint32_t sequence) override;
    // Takes every byte waiting in the receive ring and delivers the frames it completes; once
    // connected, a carrier that drops is the peer gone (Link::peerLeft).
    void poll() override;

    // Greetings until the peer answers; chooses the master. 0, or -1 on a click or key, after
    // 30 greetings without an answer, on equal counts, or when the player stopped waiting.
    int handshake();

    // The receive path without a port: each byte goes through the frame reader and each good
    // frame through the receive rules.
    void receiveBytes(const uint8_t* bytes, size_t count);

    SerialFrameReader reader;
    uint8_t portOpen = 0;
    uint8_t portsFound = 0;
    // Set once the carrier has been seen up on the open port.
    uint8_t carrierSeen = 0;

protected:
    // Opens the active port with the chosen settings and empties it after half a second;
    // false when no port could be opened.
    bool openPort(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType);
    // Closes the active port if any (a failed connection does not leave it installed).
    static void releasePort();

    // Closes the port opened during a connection unless the connection succeeded, also when
    // an exception leaves it.
    class PortGuard {
    public:
        PortGuard() = default;
        ~PortGuard() {
            if (opened && !kept) releasePort();
        }
        PortGuard(const PortGuard&) = delete;
        PortGuard& operator=(const PortGuard&) = delete;
        bool opened = false;
        bool kept = false;
    };
};

// The master choice from the two timer counts: 1 master, 0 not, -1 when the counts are
// equal and nobody can be chosen.
int chooseMaster(uint32_t mine, uint32_t peer);

// Waits n game ticks (yielding), also before the tick timer exists.
void waitLinkTicks(int32_t n);

// True when a queued mouse event has a button pressed (the events are consumed).
bool linkMouseClicked();
// linkMouseClicked, or a key (read, both codes of an extended key): the ways out of the
// handshake's wait.
bool linkInputCancels();
