// Loopback ports that nobody uses now, picked by the system, so that test programs running in
// parallel each get cables, modems and networks of their own.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace freeports {

// The port the system gives a socket of the type bound to 127.0.0.1 (0: the given port is
// taken).
inline uint16_t bindLoopback(int type, uint16_t port) {
    int fd = socket(AF_INET, type, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t n = sizeof a;
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
    close(fd);
    return bound ? ntohs(a.sin_port) : 0;
}

// A TCP port for a cable or a modem to listen on.
inline uint16_t tcp() { return bindLoopback(SOCK_STREAM, 0); }

// The first of `count` UDP ports in a row, for a network of that many cards; 0 when none
// was found.
inline uint16_t udpRange(int count) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        uint16_t first = bindLoopback(SOCK_DGRAM, 0);
        if (first == 0 || uint32_t(first) + uint32_t(count) > 65536) continue;
        bool free = true;
        for (int i = 1; i < count && free; ++i) free = bindLoopback(SOCK_DGRAM, uint16_t(first + i)) != 0;
        if (free) return first;
    }
    return 0;
}

} // namespace freeports
