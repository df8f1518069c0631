#include "shell/link/serial/serial_link.h"

#include <cstdio>
#include <cstring>

#include "framework/dialogs/info_popup.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"
#include "framework/display/mouse.h"
#include "framework/core/tick_timer.h"
#include "platform/devices/keyboard.h"
#include "platform/machine.h"
#include "shell/link/serial/comm_settings.h"
#include "shell/link/serial/serial_port.h"
#include "data/texts/names.h"

namespace {

constexpr int Greetings = 30;
constexpr int32_t SerialGreetingInterval = 3 * TicksPerSecond;
constexpr int32_t DrainTicks = 2 * TicksPerSecond;
constexpr size_t PopupTextSize = 500;

uint32_t rawTimerCount() {
    if (tickTimer) return uint32_t(tickTimer->rawCount);
    return uint32_t(platform::nowMicros() * 320 / 1000000);
}

LinkMessage* popReceived(Link& link) { return static_cast<LinkMessage*>(link.received.popFront()); }

// A reply to the greeting carries the sender's 32-bit timer count and nothing else.
bool isHelloReply(const LinkMessage* m) { return m->type == HelloReply && m->length == 4; }

} // namespace

uint16_t crc16(const uint8_t* data, size_t size, uint16_t crc) {
    for (size_t i = 0; i < size; ++i) {
        crc = uint16_t(crc ^ (uint16_t(data[i]) << 8));
        for (int k = 0; k < 8; ++k) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

uint16_t serialFrameCheck(const uint8_t* header, const uint8_t* payload, uint16_t length) {
    uint16_t crc = crc16(header, SerialCheckAt);
    crc = crc16(header + SerialTypeAt, SerialHeaderSize - SerialTypeAt, crc);
    if (length) crc = crc16(payload, length, crc);
    return crc;
}

size_t encodeSerialFrame(uint8_t* out, uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence) {
    std::memcpy(out, SerialFrameMagic, SerialMagicSize);
    bytes::putLe32(out + SerialSequenceAt, sequence);
    out[SerialAckRequestAt] = ackRequest;
    out[SerialTypeAt] = type;
    bytes::putLe16(out + SerialLengthAt, length);
    if (length) std::memcpy(out + SerialHeaderSize, payload, length);
    bytes::putLe16(out + SerialCheckAt, serialFrameCheck(out, out + SerialHeaderSize, length));
    return SerialHeaderSize + size_t(length);
}

// --- Frame reader -----------------------------------------------------------------------------

uint32_t SerialFrameReader::sequence() const { return bytes::le32(header + SerialSequenceAt); }
uint16_t SerialFrameReader::length() const { return bytes::le16(header + SerialLengthAt); }

bool SerialFrameReader::take(uint8_t byte) {
    switch (state) {
    case SeekingMagic:
        if (byte != SerialFrameMagic[count]) {
            // The byte that broke the magic may begin the next one; as no magic byte repeats
            // an earlier one, this finds every complete magic.
            count = 0;
            if (byte != SerialFrameMagic[0]) return false;
        }
        header[count++] = byte;
        if (count == SerialMagicSize) state = ReadingHeader;
        return false;
    case ReadingHeader:
        header[count++] = byte;
        if (count < SerialHeaderSize) break;
        count = 0;
        if (length() > LinkPayloadSize) {
            ++rejected;
            state = SeekingMagic;
            return false;
        }
        state = ReadingPayload;
        break;
    default:
        payload[count++] = byte;
        break;
    }
    if (state != ReadingPayload || count < length()) return false;
    state = SeekingMagic;
    count = 0;
    if (bytes::le16(header + SerialCheckAt) != serialFrameCheck(header, payload, length())) {
        ++rejected;
        return false;
    }
    return true;
}

// --- Link -------------------------------------------------------------------------------------

void waitLinkTicks(int32_t n) {
    if (tickTimer) {
        tickTimer->waitTicks(n);
        return;
    }
    uint32_t until = ticksFromNow(n);
    while (!tickReached(until)) platform::yield();
}

bool linkMouseClicked() {
    if (!activeMouse) return false;
    while (MouseEvent* e = activeMouse->pollEvent())
        if (e->buttons) return true;
    return false;
}

bool linkInputCancels() {
    if (linkMouseClicked()) return true;
    if (platform::keyAvailable()) {
        if (platform::readKey() == 0) platform::readKey();
        return true;
    }
    return false;
}

int chooseMaster(uint32_t mine, uint32_t peer) {
    if (mine == peer) return -1;
    return mine > peer ? 1 : 0;
}

SerialLink::SerialLink() {
    for (ComPortEntry* row = comPorts; row->name; ++row) row->uartType = UartNone;
}

SerialLink::~SerialLink() {
    if (portOpen) SerialLink::disconnect();
    portOpen = 0;
}

void SerialLink::releasePort() {
    delete activeSerialPort;
    activeSerialPort = nullptr;
}

bool SerialLink::openPort(int baudIndex, uint16_t base, uint8_t irq, uint8_t uartType) {
    if (!SerialPort::open(baudIndex, base, irq, uartType, LinkReceiveRingSize, LinkTransmitRingSize)) return false;
    waitLinkTicks(TicksPerSecond / 2);
    // What the line carried while it settled is noise, not frames.
    platform::InterruptGuard guard;
    if (activeSerialPort) activeSerialPort->receiveRing.clear();
    return activeSerialPort != nullptr;
}

int SerialLink::connect() {
    portsFound = uint8_t(detectComPorts());
    if (!portsFound) {
        linkPrompts.ask(getString(texts::NoSerialPort), getString(texts::Cancel));
        return -1;
    }
    SerialSettings settings;
    if (commSetupPrompts.serialSetup(settings) != SerialSetupOk) return -1;
    // Nothing may stay installed on the port's interrupt once the link is given up.
    PortGuard guard;
    guard.opened = true;
    if (!openPort(settings.baudIndex, settings.base, settings.irq, settings.uartType)) return -1;
    int r = handshake();
    if (r == 0) {
        portOpen = 1;
        guard.kept = true;
    }
    return r;
}

void SerialLink::disconnect() {
    SerialPort* port = activeSerialPort;
    if (!port) return;
    // What is still to go is let out, unless the carrier has gone: nobody would take it.
    const bool carrierGone = carrierSeen && !(port->lastModemStatus & ModemStatusCarrier);
    uint32_t until = ticksFromNow(DrainTicks);
    while (!carrierGone && port->transmitRing.hasData() && !tickReached(until)) platform::yield();
    releasePort();
}

int SerialLink::transmit(uint8_t type, const uint8_t* payload, uint16_t length, uint8_t ackRequest,
                         uint32_t sequence) {
    SerialPort* port = activeSerialPort;
    if (!port || length > LinkPayloadSize) return -1;
    uint8_t frame[SerialFrameMaxSize];
    size_t size = encodeSerialFrame(frame, type, payload, length, ackRequest, sequence);
    // Header and payload go in as two pieces, each started on its own; a piece that does not
    // fit leaves what did in the ring, and the receiver finds the next magic.
    const size_t pieces[2][2] = {{0, SerialHeaderSize}, {SerialHeaderSize, size}};
    for (const auto& piece : pieces) {
        if (piece[0] == piece[1]) continue;
        platform::InterruptGuard guard;
        for (size_t i = piece[0]; i < piece[1]; ++i)
            if (!port->transmitRing.put(frame[i])) return -1;
        port->startTransmit();
    }
    return 0;
}

void SerialLink::poll() {
    SerialPort* port = activeSerialPort;
    if (!port) return;
    // The handler moves only the head: the ring is read with interrupts enabled.
    while (port == activeSerialPort && port->receiveRing.hasData()) {
        uint8_t byte = port->receiveRing.get();
        if (reader.take(byte))
            receiveFrame(reader.type(), reader.payload, reader.length(), reader.ackRequest(), reader.sequence());
    }
    // The peer's last bytes are in before its carrier is looked at: what it sent before it went
    // is applied first.
    if (!portOpen || port != activeSerialPort || port->receiveRing.hasData()) return;
    if (port->lastModemStatus & ModemStatusCarrier)
        carrierSeen = 1;
    else if (carrierSeen)
        peerLeft();
}

void SerialLink::receiveBytes(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (reader.take(bytes[i]))
            receiveFrame(reader.type(), reader.payload, reader.length(), reader.ackRequest(), reader.sequence());
}

int SerialLink::handshake() {
    char text[PopupTextSize];
    std::snprintf(text, sizeof text, "%s", getString(texts::CallingPeer));
    size_t countAt = std::strlen(text);
    InfoPopup popup(text);

    uint32_t nextHello = uint32_t(linkNow());
    int hellosLeft = Greetings;
    for (;;) {
        if (linkInputCancels()) return -1;
        poll();
        resendDue();
        while (LinkMessage* first = popReceived(*this)) {
            if (first->type != Hello && !isHelloReply(first)) {
                delete first;
                continue;
            }
            // Each side measures its count when it first hears the other.
            uint32_t mine = rawTimerCount();
            uint32_t peer = 0;
            bool havePeer = first->type == HelloReply;
            if (havePeer) peer = bytes::le32(first->payload);
            delete first;
            auto* reply = new uint8_t[4];
            bytes::putLe32(reply, mine);
            // A reply the ring refused stays queued and is resent; the waits below catch a
            // player who gives up.
            sendToPeer(HelloReply, reply, 4);
            while (!havePeer) {
                if (linkInputCancels()) return -1;
                if (flush() != 0) return -1;
                poll();
                resendDue();
                while (LinkMessage* m = popReceived(*this)) {
                    if (!havePeer && isHelloReply(m)) {
                        peer = bytes::le32(m->payload);
                        havePeer = true;
                    }
                    delete m;
                    if (havePeer) break;
                }
                if (!havePeer) platform::yield();
            }
            int role = chooseMaster(mine, peer);
            if (role < 0) return -1;
            master = uint8_t(role);
            // The peer must have this machine's reply before either goes on.
            return flush();
        }
        if (tickReached(nextHello)) {
            std::snprintf(text + countAt, sizeof text - countAt, "%d", hellosLeft);
            popup.show(text);
            nextHello = ticksFromNow(SerialGreetingInterval);
            --hellosLeft;
            transmit(Hello, reinterpret_cast<const uint8_t*>(HelloGreeting), sizeof HelloGreeting, 0,
                     nextSendSequence++);
        }
        if (hellosLeft == 0) return -1;
        platform::yield();
    }
}
