/*
 * Emulates an IPX driver for real-mode programs on top of host UDP sockets. ipxInterrupt answers
 * the 0x2F installation check and hands every other vector to ipxFunction, which dispatches on BL
 * and always serves the card chosen by selectIpxCard. Sends go out on the wire at once but are
 * only completed later: ipxPoll, guarded against nesting, first completes each card's queued
 * sends, then drains up to 64 datagrams per card into waiting listen ECBs. Completing an ECB
 * writes its code, clears in-use and runs a registered callback when the ESR points into the
 * callback segment. Settings are read once, lazily, and a card's UDP socket is bound on first use.
 */
#include "platform/comm/ipx_driver.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/machine.h"
#include "platform/comm/net.h"

namespace platform {
namespace {

// Only the fixed part of an ECB is mapped through mapEcb; the 6-byte fragment descriptors after it
// are mapped separately by fragmentsOf.
constexpr uint32_t EcbSize = 36;          // up to the fragment descriptors
constexpr uint32_t HeaderSize = 30;
constexpr uint32_t MaxPacket = 576;
constexpr uint16_t MaxFragments = 8;
constexpr size_t MaxSockets = 20;
constexpr size_t MaxListens = 64;
// An ESR far address with this segment and an offset that is a multiple of 4 below 64 selects one
// of the 16 callback slots; offset 8 is slot 2.
constexpr uint16_t CallbackSegment = 0xF100;
constexpr int CallbackCount = 16;

// Byte offsets into an ECB as the program lays it out.
enum EcbField : uint32_t {
    EsrOffset = 4, EsrSegment = 6, InUse = 8, Completion = 9, Socket = 10,
    Immediate = 28, FragmentCount = 34, Fragments = 36,
};
// Byte offsets into the 30-byte IPX header; Length is stored big-endian.
enum HeaderField : uint32_t {
    Checksum = 0, Length = 2, Transport = 4, PacketType = 5,
    DestNetwork = 6, DestNode = 10, DestSocket = 16, SrcNetwork = 18, SrcNode = 22, SrcSocket = 28,
};

// An ECB is known only by its linear address; completion is filled in for sends and is 0 for
// listens.
struct PendingEcb {
    uint32_t linear;
    uint8_t completion;   // for sends: the code to post
};

// One machine's network adapter: its node (a UDP port of the range), its sockets and the
// ECBs it holds.
struct IpxCard {
    // -1 means unbound; bindFailed makes ensureBound give up without trying the range again or
    // repeating its message.
    int fd = -1;
    bool bindFailed = false;
    uint32_t hostAddress = 0;   // network order
    uint16_t port = 0;
    std::vector<uint16_t> sockets;
    std::vector<PendingEcb> listens;
    std::vector<PendingEcb> sends;   // completed on the next delivery
    // Next candidate for a socket opened with number 0.
    uint16_t nextDynamic = 0x4000;
};

struct IpxState {
    // Set once settings exist, from the environment or configureIpx; while set, loadSettings does
    // nothing.
    bool loaded = false;
    IpxSettings settings;
    // A program has one card; tests that run several machines in one process add more.
    std::vector<IpxCard> cards = std::vector<IpxCard>(1);
    size_t selected = 0;
    RealModeCallback callbacks[CallbackCount] = {};
    // Set for the duration of ipxPoll so that a nested call returns at once.
    bool delivering = false;
};

IpxState& ipx() {
    static IpxState s;
    return s;
}

IpxCard& card() { return ipx().cards[ipx().selected]; }

using detail::loadWord;
// The word at p+2 is the segment, at p the offset: 1234:0010 gives 0x12340 + 0x10 = 0x12350.
uint32_t farToLinear(const uint8_t* p) { return uint32_t(loadWord(p + 2)) * 16 + loadWord(p); }

// Settings come from the environment: "none" uninstalls, and a value without a colon keeps every
// default. Out-of-range numbers keep the default, so "h:0:100" sets only the host, and a missing
// count falls back to 8.
void loadSettings() {
    IpxState& s = ipx();
    if (s.loaded) return;
    s.loaded = true;
    s.settings = IpxSettings{};
    const char* v = getenv("MRK_IPX");
    if (!v) return;
    std::string text = v;
    if (text == "none") {
        s.settings.installed = false;
        return;
    }
    size_t a = text.find(':');
    if (a == std::string::npos) return;
    size_t b = text.find(':', a + 1);
    s.settings.host = text.substr(0, a);
    unsigned long first = strtoul(text.c_str() + a + 1, nullptr, 10);
    unsigned long count = b == std::string::npos ? 8 : strtoul(text.c_str() + b + 1, nullptr, 10);
    if (first > 0 && first <= 65535) s.settings.firstPort = uint16_t(first);
    if (count > 0 && count <= 64) s.settings.portCount = uint16_t(count);
}

// Pending ECBs are dropped without being completed, and only a fresh card 0 is left selected.
void closeAll() {
    IpxState& s = ipx();
    for (IpxCard& c : s.cards) detail::closeFd(c.fd);
    s.cards.assign(1, IpxCard{});
    s.selected = 0;
}

// Binds this machine's node to the first free port of the range.
bool ensureBound() {
    // With the driver uninstalled this returns false, so every IPX function goes unhandled. The
    // port given to resolveEndpoint is replaced on each bind attempt.
    IpxState& s = ipx();
    IpxCard& c = card();
    loadSettings();
    if (!s.settings.installed) return false;
    if (c.fd >= 0) return true;
    if (c.bindFailed) return false;
    sockaddr_in address{};
    if (!detail::resolveEndpoint(s.settings.host, 1, address)) {
        c.bindFailed = true;
        return false;
    }
    for (uint32_t i = 0; i < s.settings.portCount; ++i) {
        uint32_t port = uint32_t(s.settings.firstPort) + i;
        // The range is cut at 65535: first port 65530 with count 8 tries only 65530 to 65535.
        if (port > 65535) break;
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) break;
        address.sin_port = htons(uint16_t(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            detail::setNonBlocking(fd);
            c.fd = fd;
            c.port = uint16_t(port);
            c.hostAddress = address.sin_addr.s_addr;
            return true;
        }
        detail::closeFd(fd);
    }
    sayOnStderr("no free UDP port for the IPX driver at %s:%u-%u", s.settings.host.c_str(),
                unsigned(s.settings.firstPort), unsigned(s.settings.firstPort + s.settings.portCount - 1));
    c.bindFailed = true;
    return false;
}

void ownNode(const IpxCard& c, uint8_t* node) {
    memcpy(node, &c.hostAddress, 4);
    node[4] = uint8_t(c.port >> 8);
    node[5] = uint8_t(c.port);
}

uint8_t* mapEcb(uint32_t linear) { return mapLinear(linear, EcbSize, true); }

// Searches only the selected card's sockets.
bool socketOpen(uint16_t socket) {
    const std::vector<uint16_t>& v = card().sockets;
    return std::find(v.begin(), v.end(), socket) != v.end();
}

struct Fragment {
    uint8_t* data;
    uint32_t size;
};

// The ECB's fragments, each mapped; false when the list is malformed.
bool fragmentsOf(uint32_t ecbLinear, std::vector<Fragment>& out) {
    uint8_t* ecb = mapEcb(ecbLinear);
    if (!ecb) return false;
    uint16_t count = loadWord(ecb + FragmentCount);
    if (count == 0 || count > MaxFragments) return false;
    uint8_t* list = mapLinear(ecbLinear + Fragments, uint32_t(count) * 6, false);
    if (!list) return false;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t size = loadWord(list + i * 6 + 4);
        uint8_t* data = size ? mapLinear(farToLinear(list + i * 6), size, true) : nullptr;
        if (size && !data) return false;
        out.push_back(Fragment{data, size});
    }
    return true;
}

// The code and in-use flag are written before the handler runs, so it sees a finished ECB. The
// linear address is split back as ES = linear / 16, SI = remainder: 0x12351 gives 1235:0001.
void complete(uint32_t ecbLinear, uint8_t code) {
    uint8_t* ecb = mapEcb(ecbLinear);
    if (!ecb) return;
    ecb[Completion] = code;
    ecb[InUse] = 0;
    uint16_t esrOff = loadWord(ecb + EsrOffset), esrSeg = loadWord(ecb + EsrSegment);
    if (esrSeg == CallbackSegment && esrOff % 4 == 0 && esrOff / 4 < CallbackCount) {
        RealModeCallback handler = ipx().callbacks[esrOff / 4];
        if (handler) {
            RealModeRegs regs;
            regs.es = uint16_t(ecbLinear / 16);
            regs.setSi(uint16_t(ecbLinear % 16));
            regs.setAx(0x00FF);
            handler(regs);
        }
    }
}

// Closing a socket ends every event on it, sends included, so that a program may free the
// ECBs as soon as the socket is closed.
void cancelEventsOn(uint16_t socket) {
    IpxCard& c = card();
    std::vector<uint32_t> cancelled;
    for (std::vector<PendingEcb>* list : {&c.listens, &c.sends}) {
        std::vector<PendingEcb> keep;
        for (const PendingEcb& e : *list) {
            uint8_t* ecb = mapEcb(e.linear);
            if (ecb && loadWord(ecb + Socket) == socket) cancelled.push_back(e.linear);
            else keep.push_back(e);
        }
        list->swap(keep);
    }
    for (uint32_t linear : cancelled) complete(linear, 0xFC);
}

// Returns the completion code to post later. Malformed fragments (FDh) are reported before a
// closed socket (FFh). The total must lie between 30 and 576 bytes, and the first fragment must
// hold the whole header because the header is written in place.
uint8_t sendPacket(uint32_t ecbLinear) {
    const IpxState& s = ipx();
    const IpxCard& c = card();
    uint8_t* ecb = mapEcb(ecbLinear);
    if (!ecb) return 0xFD;
    std::vector<Fragment> fragments;
    if (!fragmentsOf(ecbLinear, fragments)) return 0xFD;
    uint32_t total = 0;
    for (const Fragment& f : fragments) total += f.size;
    if (total < HeaderSize || total > MaxPacket || fragments[0].size < HeaderSize) return 0xFD;
    if (!socketOpen(loadWord(ecb + Socket))) return 0xFF;

    // The driver fills in the header as it goes out.
    uint8_t* header = fragments[0].data;
    // These header fields are overwritten in the program's own memory, not in a copy.
    header[Checksum] = 0xFF;
    header[Checksum + 1] = 0xFF;
    header[Length] = uint8_t(total >> 8);
    header[Length + 1] = uint8_t(total);
    header[Transport] = 0;
    memset(header + SrcNetwork, 0, 4);
    ownNode(c, header + SrcNode);
    memcpy(header + SrcSocket, ecb + Socket, 2);

    std::vector<uint8_t> packet;
    packet.reserve(total);
    for (const Fragment& f : fragments) packet.insert(packet.end(), f.data, f.data + f.size);

    const uint8_t* node = header + DestNode;
    static const uint8_t broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    bool sent = false;
    // A broadcast goes to every port of the range at this card's host address, its own port
    // included; it counts as sent when any one sendto succeeds.
    if (memcmp(node, broadcast, 6) == 0) {
        to.sin_addr.s_addr = c.hostAddress;
        // The range ends at the last port: never wrapped round to the lowest.
        for (uint32_t i = 0; i < s.settings.portCount && s.settings.firstPort + i <= 65535; ++i) {
            to.sin_port = htons(uint16_t(s.settings.firstPort + i));
            if (sendto(c.fd, packet.data(), packet.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0)
                sent = true;
        }
    } else {
        memcpy(&to.sin_addr.s_addr, node, 4);
        to.sin_port = htons(uint16_t(node[4] << 8 | node[5]));
        // A destination port of 0 is never sent to, so it completes with FEh.
        sent = to.sin_port != 0 &&
               sendto(c.fd, packet.data(), packet.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0;
    }
    return sent ? 0x00 : 0xFE;
}

// Hands one arrived datagram to the first ECB listening on its socket.
void deliverPacket(IpxCard& c, const uint8_t* data, size_t length, const sockaddr_in& from) {
    // ipxPoll reads into a 577-byte buffer, so an oversized datagram shows up as 577 bytes and is
    // dropped here instead of being truncated into a packet that looks valid.
    if (length < HeaderSize || length > MaxPacket) return;
    uint16_t socket = loadWord(data + DestSocket);
    for (size_t i = 0; i < c.listens.size(); ++i) {
        uint32_t linear = c.listens[i].linear;
        uint8_t* ecb = mapEcb(linear);
        if (!ecb || loadWord(ecb + Socket) != socket) continue;
        // The ECB is removed before its fragments are checked, so a malformed one is completed
        // with FDh once and not retried.
        c.listens.erase(c.listens.begin() + long(i));

        // The source is where the datagram came from, whatever the packet claims.
        uint8_t packet[MaxPacket];
        memcpy(packet, data, length);
        // The length field is rewritten to the size actually received.
        packet[Length] = uint8_t(length >> 8);
        packet[Length + 1] = uint8_t(length);
        memset(packet + SrcNetwork, 0, 4);
        memcpy(packet + SrcNode, &from.sin_addr.s_addr, 4);
        packet[SrcNode + 4] = uint8_t(ntohs(from.sin_port) >> 8);
        packet[SrcNode + 5] = uint8_t(ntohs(from.sin_port));

        std::vector<Fragment> fragments;
        if (!fragmentsOf(linear, fragments)) {
            complete(linear, 0xFD);
            return;
        }
        // Fragments are filled in order until the datagram runs out; if they hold less than the
        // datagram, the remainder is lost and the code is FDh.
        size_t at = 0;
        for (const Fragment& f : fragments) {
            size_t n = std::min<size_t>(f.size, length - at);
            if (n) memcpy(f.data, packet + at, n);
            at += n;
        }
        ecb = mapEcb(linear);
        // The immediate address becomes the sender's node, ready to be used for a reply.
        memcpy(ecb + Immediate, packet + SrcNode, 6);
        complete(linear, at < length ? 0xFD : 0x00);
        return;
    }
}

// ES:SI, using only the low 16 bits of ESI.
bool ecbFromRegs(const RealModeRegs& regs, uint32_t& linear) {
    linear = uint32_t(regs.es) * 16 + (regs.esi & 0xFFFF);
    return mapEcb(linear) != nullptr;
}

// Returns false when the card cannot be bound, an ECB cannot be mapped or the function is unknown;
// true means AX and the other outputs have been set.
bool ipxFunction(RealModeRegs& regs) {
    if (!ensureBound()) return false;
    IpxCard& s = card();
    switch (regs.bx() & 0xFF) {
    case 0x00: {   // open socket
        uint16_t socket = regs.dx();
        // A full table is reported before a duplicate.
        if (s.sockets.size() >= MaxSockets) {
            regs.setAx(0x00FE);
            return true;
        }
        if (socket == 0) {
            // Dynamic numbers start at 0x4000 and skip any socket already open.
            do socket = s.nextDynamic++;
            while (socketOpen(socket));
        } else if (socketOpen(socket)) {
            regs.setAx(0x00FF);
            return true;
        }
        s.sockets.push_back(socket);
        regs.setDx(socket);
        regs.setAx(0);
        return true;
    }
    // Closing a socket that was never opened still cancels events on that number; AX is not set.
    case 0x01: {   // close socket
        uint16_t socket = regs.dx();
        std::vector<uint16_t>& v = s.sockets;
        v.erase(std::remove(v.begin(), v.end(), socket), v.end());
        cancelEventsOn(socket);
        return true;
    }
    // The 12-byte address is network 4, node 6, socket 2; its node becomes the immediate address.
    // memmove is used because the two areas may overlap.
    case 0x02: {   // local target: no routers, the node itself
        uint8_t* address = mapLinear(uint32_t(regs.es) * 16 + (regs.esi & 0xFFFF), 12, false);
        uint8_t* immediate = mapLinear(uint32_t(regs.es) * 16 + (regs.edi & 0xFFFF), 6, true);
        if (!address || !immediate) {
            regs.setAx(0x00FA);
            return true;
        }
        memmove(immediate, address + 4, 6);
        regs.setCx(1);
        regs.setAx(0);
        return true;
    }
    case 0x03: {   // send
        uint32_t linear;
        if (!ecbFromRegs(regs, linear)) return false;
        uint8_t* ecb = mapEcb(linear);
        // In-use stays FFh until the next ipxPoll completes the ECB with the code from sendPacket;
        // AX is 0 whatever that code is.
        ecb[InUse] = 0xFF;
        uint8_t code = sendPacket(linear);
        s.sends.push_back(PendingEcb{linear, code});
        regs.setAx(0);
        return true;
    }
    case 0x04: {   // listen
        uint32_t linear;
        if (!ecbFromRegs(regs, linear)) return false;
        uint8_t* ecb = mapEcb(linear);
        // A closed socket and a full listen table both give FFh, both in AL and as the completion
        // code.
        if (!socketOpen(loadWord(ecb + Socket))) {
            ecb[InUse] = 0;
            ecb[Completion] = 0xFF;
            regs.setAx(0x00FF);
            return true;
        }
        if (s.listens.size() >= MaxListens) {
            ecb[InUse] = 0;
            ecb[Completion] = 0xFF;
            regs.setAx(0x00FF);
            return true;
        }
        for (const PendingEcb& e : s.listens)
            if (e.linear == linear) {   // already posted: nothing changes
                regs.setAx(0);
                return true;
            }
        ecb[InUse] = 0xFE;
        s.listens.push_back(PendingEcb{linear, 0});
        regs.setAx(0);
        return true;
    }
    // Only listens can be cancelled; a queued send gives F9h.
    case 0x06: {   // cancel event
        uint32_t linear;
        if (!ecbFromRegs(regs, linear)) return false;
        auto it = std::find_if(s.listens.begin(), s.listens.end(), [&](const PendingEcb& e) { return e.linear == linear; });
        if (it == s.listens.end()) {
            regs.setAx(0x00F9);
            return true;
        }
        s.listens.erase(it);
        complete(linear, 0xFC);
        regs.setAx(0);
        return true;
    }
    case 0x08:     // interval marker, in timer ticks of 18.2 a second
        // Microseconds times 182 over 10^7: one second gives 18 ticks. The result is cut to 16
        // bits and wraps.
        regs.setAx(uint16_t(nowMicros() * 182 / 10000000));
        return true;
    case 0x09: {   // internetwork address
        // Writes network 0 and the node only; AX is left as it was.
        uint8_t* out = mapLinear(uint32_t(regs.es) * 16 + (regs.esi & 0xFFFF), 10, true);
        if (!out) return false;
        memset(out, 0, 4);
        ownNode(s, out + 4);
        return true;
    }
    case 0x0A:     // relinquish control
        yield();
        return true;
    default:
        return false;
    }
}

} // namespace

// Marking the settings loaded keeps the environment from overriding them later.
void configureIpx(const IpxSettings& settings) {
    closeAll();
    ipx().loaded = true;
    ipx().settings = settings;
}

IpxSettings ipxSettings() {
    loadSettings();
    return ipx().settings;
}

// 0 until the selected card has been bound.
uint16_t ipxBoundPort() { return card().port; }

// The new card is unbound and is not selected.
int addIpxCard() {
    ipx().cards.emplace_back();
    return int(ipx().cards.size() - 1);
}

// Numbers out of range are ignored.
void selectIpxCard(int number) {
    if (number >= 0 && size_t(number) < ipx().cards.size()) ipx().selected = size_t(number);
}

// Takes the first free slot; offset i * 4 matches the decoding in complete and
// freeRealModeCallback.
bool allocateRealModeCallback(RealModeCallback handler, uint16_t& segment, uint16_t& offset) {
    for (int i = 0; i < CallbackCount; ++i) {
        if (!ipx().callbacks[i]) {
            ipx().callbacks[i] = handler;
            segment = CallbackSegment;
            offset = uint16_t(i * 4);
            return true;
        }
    }
    return false;
}

// Addresses not handed out by allocateRealModeCallback are ignored.
void freeRealModeCallback(uint16_t segment, uint16_t offset) {
    if (segment == CallbackSegment && offset % 4 == 0 && offset / 4 < CallbackCount) ipx().callbacks[offset / 4] = nullptr;
}

namespace detail {

// For 0x2F only AX = 7A00h is claimed; when the driver cannot run, AX comes back unchanged, so AL
// stays 00h and the program sees no driver.
bool ipxInterrupt(uint8_t vector, RealModeRegs& regs) {
    if (vector == 0x2F) {
        if (regs.ax() != 0x7A00) return false;
        if (ensureBound()) {
            regs.setAx(0x7AFF);
            regs.es = 0xF000;
            regs.setDi(0x7A00);
        }
        return true;
    }
    return ipxFunction(regs);
}

void ipxPoll() {
    IpxState& s = ipx();
    if (s.delivering) return;
    s.delivering = true;
    // Every card works in the background, whichever machine runs.
    for (size_t i = 0; i < s.cards.size(); ++i) {
        if (s.cards[i].fd < 0) continue;
        std::vector<PendingEcb> sends;
        // Sends are swapped out before they are completed, so any send posted from an ESR waits
        // for the next poll.
        sends.swap(s.cards[i].sends);
        for (const PendingEcb& e : sends) complete(e.linear, e.completion);
        uint8_t buffer[MaxPacket + 1];
        // At most 64 datagrams per card in each poll.
        for (int guard = 0; guard < 64 && s.cards[i].fd >= 0; ++guard) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            ssize_t n = recvfrom(s.cards[i].fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 0) break;
            deliverPacket(s.cards[i], buffer, size_t(n), from);
        }
    }
    s.delivering = false;
}

// True when any bound card has at least one open socket.
bool ipxSocketsOpen() {
    for (const IpxCard& c : ipx().cards)
        if (c.fd >= 0 && !c.sockets.empty()) return true;
    return false;
}

// Also forgets the settings, so the environment is read again on next use, and frees every
// callback slot.
void ipxReset() {
    closeAll();
    IpxState& s = ipx();
    s.loaded = false;
    for (RealModeCallback& c : s.callbacks) c = nullptr;
}

} // namespace detail
} // namespace platform
