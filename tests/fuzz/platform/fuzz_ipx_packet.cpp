// Arbitrary datagrams from the network into the IPX driver: each input goes to the driver's
// UDP port, is delivered into a listening ECB of two fragments (the 30-byte header and a
// 68-byte data area) and must never write past them.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/files/byte_order.h"
#include "platform/comm/ipx_driver.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t GameSocket = 0x4D4B;
constexpr uint32_t Guard = 16;

uint32_t ecbLinear = 0;
int sender = -1;
sockaddr_in driverAddress{};

uint8_t* block() { return platform::mapLinear(ecbLinear, 48 + 30 + 68 + Guard, true); }

void post() {
    uint8_t* b = block();
    memset(b, 0, 48 + 30 + 68);
    memset(b + 48 + 30 + 68, 0xA5, Guard);
    bytes::putLe16(b + 10, GameSocket);
    bytes::putLe16(b + 34, 2);
    bytes::putLe16(b + 36, uint16_t((ecbLinear + 48) % 16));
    bytes::putLe16(b + 38, uint16_t((ecbLinear + 48) / 16));
    bytes::putLe16(b + 40, 30);
    bytes::putLe16(b + 42, uint16_t((ecbLinear + 78) % 16));
    bytes::putLe16(b + 44, uint16_t((ecbLinear + 78) / 16));
    bytes::putLe16(b + 46, 68);
    platform::RealModeRegs regs;
    regs.setBx(4);
    regs.es = uint16_t(ecbLinear / 16);
    regs.setSi(uint16_t(ecbLinear % 16));
    platform::simulateRealModeInterrupt(0x7A, regs);
}

void setUp() {
    platform::resetHeadless();
    platform::IpxSettings settings;
    settings.firstPort = uint16_t(10000 + (getpid() % 2000) * 4);
    settings.portCount = 2;
    platform::configureIpx(settings);
    platform::RealModeRegs regs;
    regs.setBx(0);
    regs.setDx(GameSocket);
    if (!platform::simulateRealModeInterrupt(0x7A, regs)) abort();
    uint16_t segment, selector;
    if (!platform::allocateDosMemory(16, segment, selector)) abort();
    ecbLinear = uint32_t(segment) * 16;
    sender = socket(AF_INET, SOCK_DGRAM, 0);
    driverAddress.sin_family = AF_INET;
    driverAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    driverAddress.sin_port = htons(platform::ipxBoundPort());
    post();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (sender < 0) setUp();
    if (size > 1024) return 0;
    // The fuzzer aims at the listening socket often enough when the input names it itself.
    sendto(sender, data, size, 0, reinterpret_cast<sockaddr*>(&driverAddress), sizeof driverAddress);
    for (int i = 0; i < 3; ++i) platform::yield();
    uint8_t* b = block();
    for (uint32_t i = 0; i < Guard; ++i)
        if (b[48 + 30 + 68 + i] != 0xA5) abort();
    if (b[8] == 0) post();
    return 0;
}
