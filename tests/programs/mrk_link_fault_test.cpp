// Two game programs play a campaign linked by serial cable or by network, with a hostile proxy
// of this test between them: on the first night the proxy alters the Union's first unit order
// on its way (its fields but the unit 0x7fff, the frame's check made good again), as damage a
// check cannot see or mischief would. The Confederacy's machine refuses it, says why on stderr
// and ends the link with a HangUp; within 2 s both machines show a notice, and neither goes on
// linked with a world the other does not have: their world hashes (MRK_HASH) are the same.
//
// The proxy is a real one over both media, no hook of the build: the cable's TCP stream is cut
// into frames and the order's check written again; the network's cards see the proxy as the
// other's node (each its own pair of ports of the range, so that broadcasts reach only it).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/files/byte_order.h"
#include "shell/link/link.h"
#include "shell/link/serial/serial_link.h"
#include "tests/programs/campaign_pair_scripts.h"
#include "tests/programs/two_programs.h"
#include "tests/support/free_ports.h"

namespace {

using namespace session;
using namespace campaign_pair;

// A unit order's payload altered as the proxy did: the unit kept, the rest 0x7fff.
void alterOrder(uint8_t* payload) {
    for (int k = 4; k + 1 < 18; k += 2) bytes::putLe16(payload + k, 0x7fff);
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int boundSocket(int type, uint16_t port) {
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

// Between the first program (the master, the Union) and the second: what goes from the first
// to the second passes the alteration, the rest as it came. Runs on a thread of its own until
// it is destroyed.
class HostileProxy {
public:
    virtual ~HostileProxy() { stopRunning(); }
    int altered() const { return altered_; }

protected:
    void start() { thread_ = std::thread([this] { run(); }); }
    void stopRunning() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    virtual void run() = 0;

    std::atomic<bool> stop_{false};
    std::atomic<int> altered_{0};

private:
    std::thread thread_;
};

// The cable: the second program connects here, the proxy connects on to the first, which
// listens. The first's frames are read whole and a unit order's check is made good again.
class CableProxy : public HostileProxy {
public:
    CableProxy(uint16_t listenPort, uint16_t firstsPort) : firstsPort_(firstsPort) {
        listener_ = boundSocket(SOCK_STREAM, listenPort);
        if (listener_ >= 0 && listen(listener_, 1) == 0) start();
    }
    ~CableProxy() override {
        stopRunning();
        for (int fd : {listener_, second_, first_})
            if (fd >= 0) close(fd);
    }
    bool listening() const { return listener_ >= 0; }

private:
    void run() override {
        while (!stop_ && second_ < 0) {
            if (waitReadable(listener_)) second_ = accept(listener_, nullptr, nullptr);
        }
        while (!stop_ && first_ < 0) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = loopback(firstsPort_);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                first_ = fd;
            } else {
                close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        std::vector<uint8_t> stream;
        while (!stop_) {
            pollfd fds[2] = {{first_, POLLIN, 0}, {second_, POLLIN, 0}};
            if (poll(fds, 2, 10) <= 0) continue;
            uint8_t buffer[4096];
            if (fds[1].revents) {
                const ssize_t n = read(second_, buffer, sizeof buffer);
                if (n <= 0) break;  // the cable is out: the other end sees its carrier drop
                if (!sendAll(first_, buffer, size_t(n))) break;
            }
            if (fds[0].revents) {
                const ssize_t n = read(first_, buffer, sizeof buffer);
                if (n <= 0) break;
                stream.insert(stream.end(), buffer, buffer + n);
                if (!forwardFrames(stream)) break;
            }
        }
        // Each end learns the other has gone.
        for (int* fd : {&first_, &second_})
            if (*fd >= 0) shutdown(*fd, SHUT_RDWR);
    }

    // Sends on what is whole of the first's stream, a unit order altered; keeps a frame's start.
    bool forwardFrames(std::vector<uint8_t>& stream) {
        size_t done = 0;
        while (stream.size() - done >= SerialHeaderSize) {
            uint8_t* at = stream.data() + done;
            if (std::memcmp(at, SerialFrameMagic, SerialMagicSize) != 0) {
                if (!sendAll(second_, at, 1)) return false;
                ++done;
                continue;
            }
            const uint16_t length = bytes::le16(at + SerialLengthAt);
            if (length > LinkPayloadSize) {
                if (!sendAll(second_, at, 1)) return false;
                ++done;
                continue;
            }
            if (stream.size() - done < size_t(SerialHeaderSize + length)) break;
            if (at[SerialTypeAt] == UnitOrder && length == 18) {
                alterOrder(at + SerialHeaderSize);
                bytes::putLe16(at + SerialCheckAt, serialFrameCheck(at, at + SerialHeaderSize, length));
                ++altered_;
            }
            if (!sendAll(second_, at, SerialHeaderSize + length)) return false;
            done += SerialHeaderSize + length;
        }
        stream.erase(stream.begin(), stream.begin() + long(done));
        return true;
    }

    bool waitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 10) > 0;
    }
    static bool sendAll(int fd, const uint8_t* data, size_t size) {
        while (size) {
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    uint16_t firstsPort_;
    int listener_ = -1, second_ = -1, first_ = -1;
};

// The network: four ports in a row. The first program's range is the first two (the proxy
// holds the first, the program takes the second), the second's the last two (the program takes
// the third, the proxy holds the fourth). Each program's broadcasts reach only the proxy, and
// each sees it as the other's node: the first the lower one (so it is master), the second the
// higher.
class NetworkProxy : public HostileProxy {
public:
    explicit NetworkProxy(uint16_t first) : first_(first) {
        facingFirst_ = boundSocket(SOCK_DGRAM, first);
        facingSecond_ = boundSocket(SOCK_DGRAM, uint16_t(first + 3));
        if (facingFirst_ >= 0 && facingSecond_ >= 0) start();
    }
    ~NetworkProxy() override {
        stopRunning();
        for (int fd : {facingFirst_, facingSecond_})
            if (fd >= 0) close(fd);
    }
    bool bound() const { return facingFirst_ >= 0 && facingSecond_ >= 0; }

private:
    // Where the game's data starts in a packet, after the IPX header, and its fields.
    static constexpr size_t Data = 30, Type = Data + 11, Length = Data + 12, Payload = Data + 15;

    void run() override {
        while (!stop_) {
            pollfd fds[2] = {{facingFirst_, POLLIN, 0}, {facingSecond_, POLLIN, 0}};
            if (poll(fds, 2, 10) <= 0) continue;
            uint8_t packet[1500];
            if (fds[0].revents) {
                const ssize_t n = recv(facingFirst_, packet, sizeof packet, 0);
                if (n > 0) {
                    if (size_t(n) >= Payload + 18 && packet[Type] == UnitOrder && bytes::le16(packet + Length) == 18) {
                        alterOrder(packet + Payload);
                        ++altered_;
                    }
                    sendTo(facingSecond_, packet, size_t(n), uint16_t(first_ + 2));
                }
            }
            if (fds[1].revents) {
                const ssize_t n = recv(facingSecond_, packet, sizeof packet, 0);
                if (n > 0) sendTo(facingFirst_, packet, size_t(n), uint16_t(first_ + 1));
            }
        }
    }
    static void sendTo(int fd, const uint8_t* packet, size_t size, uint16_t port) {
        sockaddr_in a = loopback(port);
        sendto(fd, packet, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    uint16_t first_;
    int facingFirst_ = -1, facingSecond_ = -1;
};

// The notice of the link's end: a box in the middle of the screen, awaited 2 s at the most
// from the order's click (the first) or from the first's picture just after it (the second).
const char* const NoticeWithin2s = "await pixel 320 238 f7ebcf 2000\nshot notice\n";
// Alone again: the campaign left for the main menu, and the program quit.
const char* const LeaveAndQuit = "key Enter\nwait {L}\nclick 64 425\nwait {L}\nkey Enter\nwait 3000\n"
                                 "click 64 425\nwait {L}\nkey Enter\nwait 500\n";

std::string script(LinkKind link, int machine) {
    // Through the proxy the first program is master over the network too: it keeps the Union.
    const std::string connect = connection(link).script[machine];
    std::string orders = UnionOrders;
    orders.erase(orders.rfind("wait {L}\n"));  // the notice comes while it would wait
    if (machine == 0)
        return withWaits(connect + CampaignStart[0] + FullSizeAroundWashington + orders + "shot sent\n" +
                         NoticeWithin2s + LeaveAndQuit);
    return withWaits(connect + CampaignStart[1] + "await {other}/sent.png 120000\n" + NoticeWithin2s + LeaveAndQuit);
}

class MrkLinkFault : public TwoPrograms, public testing::WithParamInterface<LinkKind> {};

TEST_P(MrkLinkFault, AnOrderAlteredOnItsWayEndsTheLinkWithANoticeOnBothWithinTwoSeconds) {
    if (!dataTreeBuilt() || !fs::exists(MRK_DATA_DIR "/gamedata/start.cam"))
        GTEST_SKIP() << "the data tree has no campaign yet";
    patience = std::chrono::seconds(120);
    const LinkKind link = GetParam();
    std::vector<std::string> settings[2];
    for (auto& s : settings) s = {"MRK_SCRIPT_LIMIT=3", "MRK_HASH=hash.txt", "MRK_COM2=none"};
    std::unique_ptr<HostileProxy> proxy;
    if (link == LinkKind::Cable) {
        const uint16_t first = freeports::tcp(), second = freeports::tcp();
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        auto cable = std::make_unique<CableProxy>(second, first);
        ASSERT_TRUE(cable->listening());
        proxy = std::move(cable);
        settings[0].insert(settings[0].end(), {"MRK_COM1=listen:127.0.0.1:" + std::to_string(first), "MRK_IPX=none"});
        settings[1].insert(settings[1].end(), {"MRK_COM1=connect:127.0.0.1:" + std::to_string(second), "MRK_IPX=none"});
    } else {
        const uint16_t range = freeports::udpRange(4);
        ASSERT_NE(range, 0);
        auto network = std::make_unique<NetworkProxy>(range);
        ASSERT_TRUE(network->bound());
        proxy = std::move(network);
        settings[0].insert(settings[0].end(), {"MRK_COM1=none", "MRK_IPX=127.0.0.1:" + std::to_string(range) + ":2"});
        settings[1].insert(settings[1].end(),
                           {"MRK_COM1=none", "MRK_IPX=127.0.0.1:" + std::to_string(range + 2) + ":2"});
    }
    start(0, script(link, 0), settings[0]);
    ASSERT_TRUE(awaitShot(0, "start"));
    start(1, script(link, 1), settings[1]);
    int status[2];
    finish(status);
    const int altered = proxy->altered();
    proxy.reset();

    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(status[m], 0) << errors(m);
        // Each notice came within its 2 s (an await that gives up says so).
        EXPECT_EQ(errors(m).find("gave up"), std::string::npos) << errors(m);
        EXPECT_EQ(output(m), "");
        ASSERT_FALSE(shot(m, "night1").empty());
        ASSERT_FALSE(shot(m, "notice").empty());
    }
    // The order was altered once at least (a resend is altered alike), the Confederacy's
    // machine refused it and said why; the Union's refused nothing.
    EXPECT_GE(altered, 1);
    EXPECT_NE(errors(1).find("link: refused from the other player: message type 15: an order that this game refuses; "
                             "the link is ended"),
              std::string::npos)
        << errors(1);
    EXPECT_EQ(errors(0).find("link: refused"), std::string::npos) << errors(0);
    // Both wrote the night's hash while linked, the same; neither wrote one linked after.
    const std::string hashes[2] = {readFile(dirs_[0] / "hash.txt"), readFile(dirs_[1] / "hash.txt")};
    EXPECT_FALSE(hashes[0].empty());
    EXPECT_EQ(hashes[0], hashes[1]);
    // Two notices: the one that refused says why, the other that the link was lost.
    EXPECT_GT(compareScreens(shot(0, "notice"), shot(1, "notice"), Area{0, 200, 640, 80}).inside, 100);
    // The refusing machine's notice stands within its box: the map beside it is as it was.
    EXPECT_EQ(compareScreens(shot(1, "night1"), shot(1, "notice"), Area{0, 150, 60, 180}).inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, MrkLinkFault, testing::Values(LinkKind::Cable, LinkKind::Network),
                         [](const testing::TestParamInfo<LinkKind>& info) {
                             return std::string(info.param == LinkKind::Cable ? "Cable" : "Network");
                         });

} // namespace
