// A proxy of the test between two `mrk` programs, over the cable's TCP stream or the IPX network,
// no hook of the build: every frame going either way passes through it, and the test's rule may
// alter it (damage a check cannot see, or mischief), hold it back a while or lose it, as a slow or
// lossy line does. On the cable a held frame holds what comes after it (a line keeps its order)
// and an altered frame's check is made good again; on the network each packet goes on at its own
// time.
//
// The cable: the second program connects to the proxy, the proxy on to the first, which listens.
// The network: four ports in a row. The first program's range is the first two (the proxy holds
// the first, the program takes the second), the second's the last two (the program takes the
// third, the proxy holds the fourth); each program's broadcasts reach only the proxy, and each
// sees it as the other's node, the first the lower one (so it is master).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/files/byte_order.h"
#include "shell/link/link.h"
#include "shell/link/serial/serial_link.h"
#include "tests/programs/campaign_pair_scripts.h"
#include "tests/support/free_ports.h"

namespace frame_proxy {

// One frame on its way: from which program (0 the first), its type, sequence number and payload,
// which the rule may alter in place.
struct Frame {
    int from;
    uint8_t type;
    uint32_t sequence;
    uint8_t* payload;
    uint16_t length;
};

// How long to hold the frame, in milliseconds: 0 on at once, below 0 lost whole (as a frame a
// line damages is). Called on the proxy's thread only.
using Rule = std::function<int(Frame& frame)>;

class FrameProxy {
public:
    enum Medium { Cable, Network };

    // Cable: the second program connects at port, the first listens at firstsPort. Network: the
    // four ports from port (firstsPort unused).
    FrameProxy(Medium medium, uint16_t port, uint16_t firstsPort, Rule rule)
        : rule_(std::move(rule)), cable_(medium == Cable), port_(port), firstsPort_(firstsPort) {
        if (cable_) {
            listener_ = bound(SOCK_STREAM, port);
            if (listener_ < 0 || listen(listener_, 1) != 0) return;
        } else {
            fd_[0] = bound(SOCK_DGRAM, port);
            fd_[1] = bound(SOCK_DGRAM, uint16_t(port + 3));
            if (fd_[0] < 0 || fd_[1] < 0) return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~FrameProxy() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : {listener_, fd_[0], fd_[1]})
            if (fd >= 0) close(fd);
    }
    FrameProxy(const FrameProxy&) = delete;
    FrameProxy& operator=(const FrameProxy&) = delete;

    bool running() const { return thread_.joinable(); }

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<uint8_t> bytes;
    };

    static sockaddr_in loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    static int bound(int type, uint16_t port) {
        int fd = socket(AF_INET, type, 0);
        if (fd < 0) return -1;
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a = loopback(port);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    void run();
    bool take(int from);
    void pass(int from, std::vector<uint8_t> bytes, bool framed);
    bool deliver(int from);

    // Where the game's data starts in a network packet, after the IPX header, and its fields.
    static constexpr size_t Data = 30, Sequence = Data + 6, Type = Data + 11, Length = Data + 12, Payload = Data + 15;

    Rule rule_;
    bool cable_;
    uint16_t port_, firstsPort_;
    int listener_ = -1;
    int fd_[2] = {-1, -1};      // facing the first program, the second
    std::deque<Held> queue_[2];  // from each program
    std::vector<uint8_t> stream_[2];
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

inline void FrameProxy::run() {
    using namespace std::chrono;
    if (cable_) {
        // The second program connects first, then the proxy calls the first.
        while (!stopping_ && fd_[1] < 0) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) fd_[1] = accept(listener_, nullptr, nullptr);
        }
        while (!stopping_ && fd_[0] < 0) {
            int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = loopback(firstsPort_);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                fd_[0] = s;
            } else {
                close(s);
                std::this_thread::sleep_for(milliseconds(20));
            }
        }
    }
    bool open = true;
    while (!stopping_ && open) {
        // Asleep until something comes, a held frame is due, or (to see a stop) 20 ms pass.
        auto wake = steady_clock::now() + milliseconds(20);
        for (const std::deque<Held>& q : queue_)
            for (const Held& h : q) wake = std::min(wake, h.due);
        const auto wait = duration_cast<milliseconds>(wake - steady_clock::now()).count() + 1;
        pollfd fds[2] = {{fd_[0], POLLIN, 0}, {fd_[1], POLLIN, 0}};
        if (::poll(fds, 2, int(std::max<long long>(wait, 0))) > 0)
            for (int from = 0; from < 2; ++from)
                if (fds[from].revents && !take(from)) open = false;
        for (int from = 0; from < 2; ++from)
            if (!deliver(from)) open = false;
    }
    // Each end learns the other has gone.
    if (cable_)
        for (int s : fd_)
            if (s >= 0) shutdown(s, SHUT_RDWR);
}

// What has come from one program, cut into frames (on the cable, a byte outside a frame goes
// alone); false when the cable is out.
inline bool FrameProxy::take(int from) {
    uint8_t buffer[4096];
    if (!cable_) {
        const ssize_t n = recv(fd_[from], buffer, sizeof buffer, 0);
        if (n > 0) pass(from, std::vector<uint8_t>(buffer, buffer + n), size_t(n) >= Payload);
        return true;
    }
    const ssize_t n = read(fd_[from], buffer, sizeof buffer);
    if (n <= 0) return false;
    std::vector<uint8_t>& s = stream_[from];
    s.insert(s.end(), buffer, buffer + n);
    size_t done = 0;
    while (s.size() - done >= size_t(SerialHeaderSize)) {
        const uint8_t* at = s.data() + done;
        const uint16_t length = bytes::le16(at + SerialLengthAt);
        if (std::memcmp(at, SerialFrameMagic, SerialMagicSize) != 0 || length > LinkPayloadSize) {
            pass(from, {at[0]}, false);
            ++done;
            continue;
        }
        if (s.size() - done < size_t(SerialHeaderSize + length)) break;
        pass(from, std::vector<uint8_t>(at, at + SerialHeaderSize + length), true);
        done += SerialHeaderSize + length;
    }
    s.erase(s.begin(), s.begin() + long(done));
    return true;
}

// The rule's say on a frame, then on to the queue (a lost one nowhere).
inline void FrameProxy::pass(int from, std::vector<uint8_t> bytes, bool framed) {
    int held = 0;
    if (framed) {
        uint8_t* b = bytes.data();
        Frame f = cable_ ? Frame{from, b[SerialTypeAt], bytes::le32(b + SerialSequenceAt), b + SerialHeaderSize,
                                 bytes::le16(b + SerialLengthAt)}
                         : Frame{from, b[Type], bytes::le32(b + Sequence), b + Payload,
                                 uint16_t(std::min<size_t>(bytes::le16(b + Length), bytes.size() - Payload))};
        held = rule_(f);
        if (held < 0) return;
        if (cable_) bytes::putLe16(b + SerialCheckAt, serialFrameCheck(b, b + SerialHeaderSize, f.length));
    }
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(held);
    // A line keeps its order: nothing overtakes what it holds.
    if (cable_ && !queue_[from].empty() && queue_[from].back().due > due) due = queue_[from].back().due;
    queue_[from].push_back({due, std::move(bytes)});
}

// Sends on what is due from one program; false when the other end is gone.
inline bool FrameProxy::deliver(int from) {
    const auto now = std::chrono::steady_clock::now();
    std::deque<Held>& q = queue_[from];
    for (auto it = q.begin(); it != q.end();) {
        if (it->due > now) {
            if (cable_) break;
            ++it;
            continue;
        }
        if (cable_) {
            const uint8_t* data = it->bytes.data();
            size_t size = it->bytes.size();
            while (size) {
                const ssize_t n = send(fd_[1 - from], data, size, MSG_NOSIGNAL);
                if (n <= 0) return false;
                data += n;
                size -= size_t(n);
            }
        } else {
            // The first program's card is the range's second port, the second's the third.
            sockaddr_in a = loopback(uint16_t(port_ + (from == 0 ? 2 : 1)));
            sendto(fd_[1 - from], it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        it = q.erase(it);
    }
    return true;
}

// Two programs joined through a proxy with the rule: the proxy (null when its ports could not be
// had) and each program's MRK_ settings, the common ones and those of its link.
struct Proxied {
    std::unique_ptr<FrameProxy> proxy;
    std::vector<std::string> settings[2];
};

inline Proxied proxied(campaign_pair::LinkKind link, Rule rule, const std::vector<std::string>& common) {
    Proxied p;
    if (link == campaign_pair::LinkKind::Cable) {
        const uint16_t first = freeports::tcp(), second = freeports::tcp();
        if (first == 0 || second == 0) return p;
        p.proxy = std::make_unique<FrameProxy>(FrameProxy::Cable, second, first, std::move(rule));
        p.settings[0] = {"MRK_COM1=listen:127.0.0.1:" + std::to_string(first), "MRK_IPX=none"};
        p.settings[1] = {"MRK_COM1=connect:127.0.0.1:" + std::to_string(second), "MRK_IPX=none"};
    } else {
        const uint16_t range = freeports::udpRange(4);
        if (range == 0) return p;
        p.proxy = std::make_unique<FrameProxy>(FrameProxy::Network, range, 0, std::move(rule));
        p.settings[0] = {"MRK_COM1=none", "MRK_IPX=127.0.0.1:" + std::to_string(range) + ":2"};
        p.settings[1] = {"MRK_COM1=none", "MRK_IPX=127.0.0.1:" + std::to_string(range + 2) + ":2"};
    }
    if (!p.proxy->running()) p.proxy.reset();
    for (std::vector<std::string>& s : p.settings) s.insert(s.begin(), common.begin(), common.end());
    return p;
}

} // namespace frame_proxy
