// Arbitrary packets into the receive path of a connected network link. Each input is one
// packet as the driver hands it over: the 30-byte IPX header, then at most 68 bytes of data.
// It is put into a listen buffer that the link then polls. The first byte chooses whether the
// packet comes from the peer (bit 0 clear) or from the node its header names, and whether the
// header's length is the driver's (bit 1 clear) or the input's.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/comm/ipx_driver.h"
#include "platform/machine.h"
#include "shell/link/network/ipx_link.h"
#include "tests/fuzz/fuzz_input_dir.h"

namespace {

constexpr uint32_t EcbCompletion = 9;
constexpr uint32_t HeaderLength = 2;
constexpr uint32_t HeaderSource = 18;
constexpr uint16_t IpxCancelEvent = 6;

IpxLink* network = nullptr;
uint8_t peerSource[12];

// A bare peer on the range's second port sends its reply before the first greeting: the link
// connects to it at once. It leaves afterwards; the link's acknowledgements go nowhere.
void setUp() {
    enterFuzzDirectory();
    platform::resetHeadless();
    platform::IpxSettings settings;
    settings.firstPort = uint16_t(12000 + (getpid() % 2000) * 4);
    settings.portCount = 2;
    platform::configureIpx(settings);
    if (!ipxInstalled()) abort();  // binds the driver's port

    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(settings.firstPort + 1));
    if (peer < 0 || bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) abort();
    uint8_t reply[30 + 15] = {};
    reply[5] = 4;
    reply[16] = uint8_t(IpxGameSocket);
    reply[17] = uint8_t(IpxGameSocket >> 8);
    std::memcpy(reply + 30, "MRK_00", 6);
    reply[30 + 6] = 7;      // sequence
    reply[30 + 10] = 1;     // ack request
    reply[30 + 11] = HelloReply;
    a.sin_port = htons(platform::ipxBoundPort());
    sendto(peer, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);

    network = new IpxLink;  // lives for the whole run
    if (network->connect() != 0) abort();
    close(peer);
    std::memcpy(peerSource, network->peerAddress, sizeof peerSource);
}

void drain() {
    while (auto* message = static_cast<LinkMessage*>(network->received.popFront())) {
        if (message->length > LinkPayloadSize) __builtin_trap();
        delete message;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!network) setUp();
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    const size_t dataBytes = size > IpxHeaderSize ? std::min<size_t>(size - IpxHeaderSize, IpxReceiveFragment) : 0;

    // The buffer back from the driver, then filled as the driver would fill it.
    IpxSlot& slot = network->slots[1];
    ipxCall(IpxCancelEvent, slot.ecbLinear);
    std::memset(slot.header, 0, IpxHeaderSize + IpxDataSize);
    std::memcpy(slot.header, data, std::min<size_t>(size, IpxHeaderSize));
    if (dataBytes) std::memcpy(slot.data, data + IpxHeaderSize, dataBytes);
    if (!(mode & 1)) std::memcpy(slot.header + HeaderSource, peerSource, sizeof peerSource);
    if (!(mode & 2)) {
        uint16_t length = uint16_t(IpxHeaderSize + dataBytes);
        slot.header[HeaderLength] = uint8_t(length >> 8);
        slot.header[HeaderLength + 1] = uint8_t(length);
    }
    slot.ecb[EcbCompletion] = 0;
    network->poll();
    drain();
    return 0;
}
