/*
 * Wraps POSIX calls for IPv4 TCP endpoints: turning "host:port" text into addresses and back,
 * starting and checking non-blocking connects, listening and accepting, and moving bytes between a
 * socket and a pair of byte queues. Every socket made here is set non-blocking and close-on-exec.
 * Callers therefore drive progress by calling tcpConnectResult, tcpAccept or StreamBuffers::pump
 * again and again rather than waiting.
 */
#include "platform/comm/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform::detail {

// The last colon splits host from port, so ":7000" gives an empty host, which becomes 127.0.0.1.
// Text without a colon uses defaultPort. "70000" passes the five-digit check but fails the 65535
// test.
bool resolveEndpoint(const std::string& text, uint16_t defaultPort, sockaddr_in& out) {
    std::string host = text;
    unsigned long port = defaultPort;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = strtoul(digits.c_str(), nullptr, 10);
    }
    if (port > 65535) return false;
    if (host.empty() || host == "localhost") host = "127.0.0.1";
    memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(port));
    // A dotted address is used as given. Only otherwise is the name looked up, and then only the
    // first IPv4 result is taken.
    if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string endpointText(const sockaddr_in& address) {
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

void setNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // Close-on-exec keeps the socket out of any child process the host starts.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

int tcpConnectStart(const sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    setNonBlocking(fd);
    // A non-blocking connect usually fails with EINPROGRESS. The fd is returned in that case too,
    // and tcpConnectResult later reports the outcome.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (errno == EINPROGRESS) return fd;
    close(fd);
    return -1;
}

int tcpConnectResult(int fd) {
    pollfd p{fd, POLLOUT, 0};
    // A zero timeout makes this a check only. Writability means the connect finished, and SO_ERROR
    // then tells success from refusal.
    int n = ::poll(&p, 1, 0);
    if (n < 0) return -1;
    if (n == 0) return 0;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    return 1;
}

int tcpListen(const sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int on = 1;
    // SO_REUSEADDR before bind lets the port be bound again while an earlier connection on it
    // still lingers.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

int tcpAccept(int listenFd) {
    int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) return -1;
    setNonBlocking(fd);
    return fd;
}

uint16_t localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

bool StreamBuffers::pump(int fd) {
    if (fd < 0) return false;
    uint8_t chunk[4096];
    // A deque is not contiguous, so up to 4096 bytes are copied from its front into a chunk for
    // send. A partial send or a would-block ends sending until the next pump.
    while (!outbound.empty()) {
        size_t n = 0;
        while (n < sizeof chunk && n < outbound.size()) {
            chunk[n] = outbound[n];
            ++n;
        }
        ssize_t sent = send(fd, chunk, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            return false;
        }
        outbound.erase(outbound.begin(), outbound.begin() + sent);
        if (size_t(sent) < n) break;
    }
    // Reads stop at InboundLimit. For example, with 16000 bytes held, at most 384 are requested,
    // and unread data stays in the socket.
    while (inbound.size() < InboundLimit) {
        size_t room = InboundLimit - inbound.size();
        ssize_t got = recv(fd, chunk, room < sizeof chunk ? room : sizeof chunk, MSG_DONTWAIT);
        // A zero-byte read means the peer closed. Bytes already in inbound stay for the caller.
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            return false;
        }
        inbound.insert(inbound.end(), chunk, chunk + got);
    }
    return true;
}

} // namespace platform::detail
