// Small helpers over non-blocking host sockets for the serial cables, the modem and IPX.
// Not for use outside platform/.
#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <string>

namespace platform::detail {

// "host:port", "host" (default port) or ":port"; the host a dotted IPv4 address or a name.
// False when it cannot be resolved or the port is over 65535; port 0 (any free port) is
// for listening.
bool resolveEndpoint(const std::string& text, uint16_t defaultPort, sockaddr_in& out);
std::string endpointText(const sockaddr_in& address);

void setNonBlocking(int fd);
void closeFd(int& fd);

// A non-blocking TCP connect under way; -1 when it could not even start.
int tcpConnectStart(const sockaddr_in& address);
// 1 connected, 0 still under way, -1 failed (refused, unreachable).
int tcpConnectResult(int fd);
// A listening socket (address reuse on); -1 when the address is taken.
int tcpListen(const sockaddr_in& address);
// An accepted connection, non-blocking, or -1 when none is waiting.
int tcpAccept(int listenFd);
uint16_t localPort(int fd);

// A connected byte stream with bounded buffers on both sides. Reads only while the inbound
// buffer has room, so a slow reader holds the peer back instead of losing bytes.
class StreamBuffers {
public:
    static constexpr size_t InboundLimit = 16384;
    static constexpr size_t OutboundLimit = 65536;

    // Moves what the socket allows in both directions. False once the peer has closed the
    // stream or it failed.
    bool pump(int fd);
    bool outboundFull() const { return outbound.size() >= OutboundLimit; }
    void clear() { inbound.clear(); outbound.clear(); }

    std::deque<uint8_t> inbound;
    std::deque<uint8_t> outbound;
};

} // namespace platform::detail
