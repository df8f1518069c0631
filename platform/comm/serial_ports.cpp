/*
 * Emulates ComPortCount UARTs at the I/O ranges in ComPortBases, each backed by a SerialLine: a
 * null-modem cable over a host stream socket, or a modem. Port writes and reads go first to the
 * interrupt controller, then to the matching UART's registers. After each access and each
 * serialPoll, the UARTs' asserted interrupts are gathered into controller levels. All state lives
 * in one static SerialState, loaded on first use from defaults and MRK_COMn environment variables.
 * serialPoll drives the lines' sockets and timers, fills receive buffers and refreshes status
 * deltas.
 */
#include "platform/comm/serial_ports.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/internal.h"
#include "platform/machine.h"
#include "platform/comm/net.h"
#include "platform/comm/serial_line.h"

namespace platform {
namespace detail {
namespace {

// One second between a failed connect or listen and the next attempt, since the poll clock counts
// microseconds.
constexpr uint64_t RetryMicros = 1000000;

// A null-modem cable over a host stream socket.
class CableLine : public SerialLine {
public:
    // A given stream fd makes the line fixed: it is connected from the start, and once that stream
    // ends it stays Closed instead of reconnecting.
    CableLine(const ComPortSettings& settings, int streamFd)
        : settings_(settings), fixed_(streamFd >= 0), fd_(streamFd) {
        state_ = fixed_ ? State::Connected : State::Idle;
    }
    ~CableLine() override {
        closeFd(fd_);
        closeFd(listenFd_);
    }

    // Idle waits for DTR. Waiting retries once retryAt_ passes. Connecting checks without
    // blocking; a failed connect turns to listening in Auto mode and to a timed retry otherwise.
    void poll(uint64_t now) override {
        switch (state_) {
        case State::Idle:
        case State::Closed:
            break;
        case State::Waiting:
            if (now >= retryAt_) start(now);
            break;
        case State::Connecting: {
            int r = tcpConnectResult(fd_);
            if (r > 0) {
                state_ = State::Connected;
            } else if (r < 0) {
                closeFd(fd_);
                if (settings_.cableMode == CableMode::Auto) startListening(now);
                else wait(now);
            }
            break;
        }
        case State::Listening: {
            int fd = tcpAccept(listenFd_);
            if (fd >= 0) {
                fd_ = fd;
                closeFd(listenFd_);
                state_ = State::Connected;
            }
            break;
        }
        case State::Connected:
            if (!buffers_.pump(fd_)) {
                // What arrived before the peer left stays readable.
                closeFd(fd_);
                buffers_.outbound.clear();
                if (fixed_) state_ = State::Closed;
                else wait(now);
            }
            break;
        }
    }

    // Only DTR edges matter; RTS is ignored. Raising DTR starts a connection only from Idle.
    // Dropping DTR gives buffered output one more non-blocking pump before the socket closes and
    // both buffers are cleared.
    void controlChanged(bool dtr, bool) override {
        if (dtr == dtr_) return;
        dtr_ = dtr;
        if (dtr) {
            if (!fixed_ && state_ == State::Idle) start(nowMicros());
            return;
        }
        // Unplugged: the far end gets what was sent before and then sees the connection go.
        if (state_ == State::Connected) buffers_.pump(fd_);
        closeFd(fd_);
        closeFd(listenFd_);
        buffers_.clear();
        state_ = fixed_ ? State::Closed : State::Idle;
    }

    void send(uint8_t byte) override {
        if (state_ == State::Connected) buffers_.outbound.push_back(byte);
    }
    // Depends only on buffer fill, so the transmitter never stalls while unplugged. In that state
    // send discards the byte.
    bool canSend() const override { return !buffers_.outboundFull(); }
    bool hasByte() const override { return !buffers_.inbound.empty(); }
    uint8_t takeByte() override {
        uint8_t b = buffers_.inbound.front();
        buffers_.inbound.pop_front();
        return b;
    }
    // While connected, CTS, DSR and DCD read high; RI never does.
    uint8_t statusLines() const override { return connected() ? (MsrCts | MsrDsr | MsrDcd) : 0; }
    bool connected() const override { return state_ == State::Connected; }
    uint16_t listenPort() const override { return listenFd_ >= 0 ? localPort(listenFd_) : 0; }

private:
    enum class State { Idle, Waiting, Connecting, Listening, Connected, Closed };

    // The endpoint is resolved on every attempt with default port 25501, so a name that fails now
    // is retried later. Listen mode never connects.
    void start(uint64_t now) {
        sockaddr_in address{};
        if (!resolveEndpoint(settings_.cableEndpoint, 25501, address)) {
            wait(now);
            return;
        }
        if (settings_.cableMode == CableMode::Listen) {
            startListening(now);
            return;
        }
        // Port 0 cannot be connected to. In Auto mode ":0" goes straight to listening on a free
        // port, which listenPort then reports.
        fd_ = address.sin_port ? tcpConnectStart(address) : -1;
        if (fd_ >= 0) state_ = State::Connecting;
        else if (settings_.cableMode == CableMode::Auto) startListening(now);
        else wait(now);
    }

    void startListening(uint64_t now) {
        sockaddr_in address{};
        if (resolveEndpoint(settings_.cableEndpoint, 25501, address)) listenFd_ = tcpListen(address);
        if (listenFd_ >= 0) state_ = State::Listening;
        else wait(now);   // the other end listens already: connect to it next time
    }

    void wait(uint64_t now) {
        state_ = State::Waiting;
        retryAt_ = now + RetryMicros;
    }

    ComPortSettings settings_;
    bool fixed_;
    int fd_ = -1;
    int listenFd_ = -1;
    bool dtr_ = false;
    State state_;
    uint64_t retryAt_ = 0;
    StreamBuffers buffers_;
};

// One UART with its line.
struct Uart {
    ComPortSettings settings;
    std::unique_ptr<SerialLine> line;
    // Divisor 0x000C gives 9600 baud through baud().
    uint8_t ier = 0, lcr = 0, mcr = 0, scr = 0, dll = 0x0C, dlm = 0;
    bool fifo = false;
    std::deque<uint8_t> rx;        // receive buffer register, or the 16-byte FIFO
    bool overrun = false;
    bool thrInterrupt = false;     // holding-register-empty interrupt pending
    // The transmitter-empty state at the last check, so refreshStatus raises the THR interrupt
    // only on a not-empty to empty edge.
    bool lastThre = true;
    uint8_t msrLines = 0;          // upper four bits as last seen
    uint8_t msrDelta = 0;          // lower four bits
    bool lineDtr = false, lineRts = false;

    bool present() const { return settings.uart != UartType::None; }
    bool loopback() const { return mcr & 0x10; }
    size_t rxCapacity() const { return fifo ? 16 : 1; }

    // In loopback, or with no line, the holding register always counts as empty.
    bool thre() const { return loopback() || !line || line->canSend(); }

    uint8_t currentLines() const {
        if (loopback()) {
            // Outputs fed back: RTS to CTS, DTR to DSR, OUT1 to RI, OUT2 to DCD.
            return uint8_t(((mcr & 0x02) ? MsrCts : 0) | ((mcr & 0x01) ? MsrDsr : 0) |
                           ((mcr & 0x04) ? MsrRi : 0) | ((mcr & 0x08) ? MsrDcd : 0));
        }
        return line ? line->statusLines() : 0;
    }

    void refreshStatus() {
        uint8_t now = currentLines();
        uint8_t changed = now ^ msrLines;
        if (changed & MsrCts) msrDelta |= 0x01;
        if (changed & MsrDsr) msrDelta |= 0x02;
        if ((msrLines & MsrRi) && !(now & MsrRi)) msrDelta |= 0x04;   // trailing edge only
        if (changed & MsrDcd) msrDelta |= 0x08;
        msrLines = now;
        // For example, a cable's outbound buffer draining below OutboundLimit raises the THR
        // interrupt here, but only while that interrupt is enabled.
        bool t = thre();
        if (t && !lastThre && (ier & 0x02)) thrInterrupt = true;
        lastThre = t;
    }

    // Takes at most one byte, or 16 with the FIFO. The rest waits in the line's buffer, which in
    // turn limits reading from the socket.
    void fillReceiver() {
        if (loopback() || !line) return;
        while (rx.size() < rxCapacity() && line->hasByte()) rx.push_back(line->takeByte());
    }

    // Returns the IIR identification by priority: overrun 0x06, received data 0x04, transmitter
    // empty 0x02, modem status 0x00, and 0x01 when nothing is pending.
    uint8_t pendingSource() const {
        if ((ier & 0x04) && overrun) return 0x06;
        if ((ier & 0x01) && !rx.empty()) return 0x04;
        if ((ier & 0x02) && thrInterrupt) return 0x02;
        if ((ier & 0x08) && msrDelta) return 0x00;
        return 0x01;
    }

    // The request reaches the controller only with OUT2 (MCR bit 3) set and outside loopback.
    bool irqAsserted() const { return (mcr & 0x08) && !loopback() && pendingSource() != 0x01; }

    void updateLineControl() {
        if (loopback() || !line) return;   // in loopback the far end keeps what it saw
        bool dtr = mcr & 0x01, rts = mcr & 0x02;
        if (dtr == lineDtr && rts == lineRts) return;
        lineDtr = dtr;
        lineRts = rts;
        line->controlChanged(dtr, rts);
    }

    // A divisor of 0 counts as 65536. For example, dll 0x0C gives 115200 / 12 = 9600, and divisor
    // 1 gives 115200.
    uint32_t baud() const {
        uint32_t divisor = uint32_t(dlm) << 8 | dll;
        return 115200 / (divisor ? divisor : 65536);
    }

    void write(int offset, uint8_t value) {
        bool latch = lcr & 0x80;
        switch (offset) {
        case 0:
            // With DLAB (LCR bit 7) set, offsets 0 and 1 address the divisor latch.
            if (latch) {
                dll = value;
                break;
            }
            // In loopback the byte goes straight into rx; a full rx sets overrun and the byte is
            // dropped.
            if (loopback()) {
                if (rx.size() >= rxCapacity()) overrun = true;
                else rx.push_back(value);
            } else if (line && line->canSend()) {
                line->send(value);
            }
            // Each write re-arms the THR interrupt when the register is empty again, so a program
            // writing from its THR handler keeps getting interrupts.
            lastThre = thre();
            thrInterrupt = lastThre && (ier & 0x02);
            break;
        case 1:
            if (latch) {
                dlm = value;
                break;
            }
            // Enabling the transmitter interrupt with the register empty raises it at once.
            if ((value & 0x02) && thre()) thrInterrupt = true;
            if (!(value & 0x02)) thrInterrupt = false;
            ier = value & 0x0F;
            break;
        case 2:
            // The FIFO control register exists only on a 16550. Clearing the FIFO empties rx;
            // turning the FIFO off trims rx to one byte, dropping the newest bytes.
            if (settings.uart != UartType::Uart16550) break;
            fifo = value & 0x01;
            if ((value & 0x02) || !fifo) {
                if (value & 0x02) rx.clear();
                while (rx.size() > rxCapacity()) rx.pop_back();
            }
            break;
        case 3:
            lcr = value;
            break;
        case 4:
            // DTR and RTS reach the line before refreshStatus samples the status lines, so a cable
            // that reacts at once is seen in the same write.
            mcr = value & 0x1F;
            updateLineControl();
            refreshStatus();
            break;
        case 7:
            // An 8250 has no scratch register; reads of it give 0xFF.
            if (settings.uart != UartType::Uart8250) scr = value;
            break;
        default:
            break;
        }
    }

    uint8_t read(int offset) {
        bool latch = lcr & 0x80;
        switch (offset) {
        // An empty read gives 0. Taking a byte frees a slot that fillReceiver refills at once from
        // the line.
        case 0: {
            if (latch) return dll;
            if (rx.empty()) return 0;
            uint8_t b = rx.front();
            rx.pop_front();
            fillReceiver();
            return b;
        }
        case 1:
            return latch ? dlm : ier;
        case 2: {
            uint8_t source = pendingSource();
            // Reading the IIR clears a THR interrupt only when that is the source reported;
            // higher-priority sources leave it pending.
            if (source == 0x02) thrInterrupt = false;
            return uint8_t(source | (fifo ? 0xC0 : 0x00));
        }
        case 3:
            return lcr;
        case 4:
            return mcr;
        case 5: {
            bool t = thre();
            // Bit 0 is data ready, bit 1 overrun, and bits 5 and 6 an empty transmitter. Reading
            // the register clears overrun.
            uint8_t v = uint8_t((rx.empty() ? 0 : 0x01) | (overrun ? 0x02 : 0) | (t ? 0x60 : 0));
            overrun = false;
            return v;
        }
        case 6: {
            // The lines are sampled first so the read is current, and the deltas clear once read.
            refreshStatus();
            uint8_t v = uint8_t(msrLines | msrDelta);
            msrDelta = 0;
            return v;
        }
        case 7:
            return settings.uart == UartType::Uart8250 ? 0xFF : scr;
        default:
            return 0xFF;
        }
    }

    // Settings and the line are left as they are; callers replace or drop the line themselves.
    void resetRegisters() {
        ier = lcr = mcr = scr = dlm = 0;
        dll = 0x0C;
        fifo = false;
        rx.clear();
        overrun = thrInterrupt = false;
        lastThre = true;
        msrLines = msrDelta = 0;
        lineDtr = lineRts = false;
    }
};

struct SerialState {
    bool loaded = false;
    Uart ports[ComPortCount];
};

SerialState& serial() {
    static SerialState s;
    return s;
}

// COM1 has a cable on IRQ 4 and COM2 a modem on IRQ 3. Higher ports start without a UART.
ComPortSettings defaultSettings(int index) {
    ComPortSettings s;
    switch (index) {
    case 0:
        s.uart = UartType::Uart16550;
        s.irq = 4;
        s.attachment = ComAttachment::Cable;
        break;
    case 1:
        s.uart = UartType::Uart16550;
        s.irq = 3;
        s.attachment = ComAttachment::Modem;
        break;
    default:
        s.uart = UartType::None;
        s.irq = index == 2 ? 4 : 3;
        break;
    }
    return s;
}

// MRK_COMn takes kind[:endpoint] split at the first colon, so "listen::7000" gives a Listen cable
// on ":7000". Any attachment on a port without a UART gives it a 16550. The _UART and _IRQ
// variables are applied afterwards, and an IRQ outside 2 to 7 is ignored.
void applyEnvironment(int index, ComPortSettings& s) {
    std::string name = "MRK_COM" + std::to_string(index + 1);
    if (const char* v = getenv(name.c_str())) {
        std::string text = v;
        size_t colon = text.find(':');
        std::string kind = text.substr(0, colon);
        std::string where = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        if (kind == "none") {
            s.uart = UartType::None;
            s.attachment = ComAttachment::Nothing;
        } else if (kind == "idle") {
            s.attachment = ComAttachment::Nothing;
        } else if (kind == "modem") {
            s.attachment = ComAttachment::Modem;
            if (!where.empty()) s.modemEndpoint = where;
        } else if (kind == "cable" || kind == "auto" || kind == "listen" || kind == "connect") {
            s.attachment = ComAttachment::Cable;
            s.cableMode = kind == "listen" ? CableMode::Listen
                        : kind == "connect" ? CableMode::Connect : CableMode::Auto;
            if (!where.empty()) s.cableEndpoint = where;
        } else {
            sayOnStderr("%s=%s not understood; keeping the default", name.c_str(), v);
        }
        if (s.attachment != ComAttachment::Nothing && s.uart == UartType::None)
            s.uart = UartType::Uart16550;
    }
    if (const char* v = getenv((name + "_UART").c_str())) {
        if (!strcmp(v, "8250")) s.uart = UartType::Uart8250;
        else if (!strcmp(v, "16450")) s.uart = UartType::Uart16450;
        else if (!strcmp(v, "16550")) s.uart = UartType::Uart16550;
        else if (!strcmp(v, "none")) s.uart = UartType::None;
    }
    if (const char* v = getenv((name + "_IRQ").c_str())) {
        long irq = strtol(v, nullptr, 10);
        if (irq >= 2 && irq <= 7) s.irq = uint8_t(irq);
    }
}

// The old line is destroyed before the registers are reset. An IRQ outside 2 to 7 becomes 4 for
// even indices and 3 for odd. The modem's baud callback points into the static array, so its Uart
// stays at the same address.
void install(int index, const ComPortSettings& settings) {
    Uart& u = serial().ports[index];
    u.line.reset();
    u.resetRegisters();
    u.settings = settings;
    if (settings.irq < 2 || settings.irq > 7) u.settings.irq = index % 2 == 0 ? 4 : 3;
    if (!u.present()) return;
    if (settings.attachment == ComAttachment::Cable) {
        u.line = makeCableLine(u.settings, -1);
    } else if (settings.attachment == ComAttachment::Modem) {
        Uart* self = &u;
        u.line = makeModemLine(u.settings, [self] { return self->baud(); });
    }
    // Sampling the lines and then clearing the deltas means the first MSR read shows their levels
    // with no change bits.
    u.refreshStatus();
    u.msrDelta = 0;
}

// Runs once; serialReset clears loaded so the ports are loaded again.
void ensureLoaded() {
    SerialState& s = serial();
    if (s.loaded) return;
    s.loaded = true;
    for (int i = 0; i < ComPortCount; ++i) {
        ComPortSettings settings = defaultSettings(i);
        applyEnvironment(i, settings);
        install(i, settings);
    }
}

// Each UART takes eight ports from its base; offset receives the register number 0 to 7.
int portIndex(uint16_t port, int& offset) {
    for (int i = 0; i < ComPortCount; ++i) {
        if (port >= ComPortBases[i] && port < ComPortBases[i] + 8) {
            offset = port - ComPortBases[i];
            return i;
        }
    }
    return -1;
}

// All levels are rebuilt each time, so a UART whose condition clears drops its line. Two UARTs on
// one IRQ share a bit, which stays up while either asserts.
void updateInterruptLines() {
    uint8_t levels = 0;
    for (const Uart& u : serial().ports)
        if (u.present() && u.irqAsserted()) levels = uint8_t(levels | (1u << u.settings.irq));
    picSetLevels(levels);
}

} // namespace

// Ports 0x20 and 0x21 go to the controller. A port outside every UART range returns false.
bool serialPortOut(uint16_t port, uint8_t value) {
    if (picPortOut(port, value)) return true;
    int offset = 0;
    int index = portIndex(port, offset);
    if (index < 0) return false;
    ensureLoaded();
    Uart& u = serial().ports[index];
    if (!u.present()) return true;   // nothing answers on the bus
    u.write(offset, value);
    updateInterruptLines();
    return true;
}

bool serialPortIn(uint16_t port, uint8_t& value) {
    if (picPortIn(port, value)) return true;
    int offset = 0;
    int index = portIndex(port, offset);
    if (index < 0) return false;
    ensureLoaded();
    Uart& u = serial().ports[index];
    // A port with no UART reads 0xFF, and writes to it are ignored.
    value = u.present() ? u.read(offset) : 0xFF;
    updateInterruptLines();
    return true;
}

// Does nothing until a port access or configuration has loaded the ports. For each line, poll
// moves socket data, fillReceiver takes what arrived, and refreshStatus notes status changes and a
// newly empty transmitter.
void serialPoll(uint64_t nowMicros) {
    SerialState& s = serial();
    if (!s.loaded) return;
    for (Uart& u : s.ports) {
        if (!u.present() || !u.line) continue;
        u.line->poll(nowMicros);
        u.fillReceiver();
        u.refreshStatus();
    }
    updateInterruptLines();
}

// Lines are dropped and the controller reset before reloading, so the environment settings apply
// anew.
void serialReset() {
    SerialState& s = serial();
    s.loaded = false;
    for (Uart& u : s.ports) {
        u.line.reset();
        u.resetRegisters();
    }
    picReset();
    ensureLoaded();
}

std::unique_ptr<SerialLine> makeCableLine(const ComPortSettings& settings, int streamFd) {
    return std::make_unique<CableLine>(settings, streamFd);
}

} // namespace detail

void configureComPort(int index, const ComPortSettings& settings) {
    if (index < 0 || index >= ComPortCount) return;
    detail::ensureLoaded();
    detail::install(index, settings);
    detail::updateInterruptLines();
}

ComPortSettings comPortSettings(int index) {
    detail::ensureLoaded();
    if (index < 0 || index >= ComPortCount) return ComPortSettings{};
    return detail::serial().ports[index].settings;
}

// Takes ownership of fd: it is closed on every failure. The new line is told the current DTR and
// RTS at once, so it matches the MCR without a new write to it.
bool attachComStream(int index, int fd) {
    if (index < 0 || index >= ComPortCount) {
        if (fd >= 0) close(fd);
        return false;
    }
    detail::ensureLoaded();
    detail::Uart& u = detail::serial().ports[index];
    if (!u.present() || fd < 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    detail::setNonBlocking(fd);
    // Plugging a cable leaves the UART's registers alone: the modem-status lines change
    // under a program that may have the port open.
    u.settings.attachment = ComAttachment::Cable;
    u.line = detail::makeCableLine(u.settings, fd);
    u.lineDtr = u.mcr & 0x01;
    u.lineRts = u.mcr & 0x02;
    u.line->controlChanged(u.lineDtr, u.lineRts);
    u.refreshStatus();
    detail::updateInterruptLines();
    return true;
}

// Links two ports back to back over a local socket pair. Each end is attached on its own, so one
// side may be attached even though the result is false.
bool joinComPorts(int a, int b) {
    if (a == b) return false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    bool ok = attachComStream(a, fds[0]);
    ok = attachComStream(b, fds[1]) && ok;
    return ok;
}

bool comConnected(int index) {
    detail::ensureLoaded();
    if (index < 0 || index >= ComPortCount) return false;
    const detail::Uart& u = detail::serial().ports[index];
    // A port without a line, or whose line is not connected, reports false.
    return u.line && u.line->connected();
}

uint16_t comListenPort(int index) {
    detail::ensureLoaded();
    if (index < 0 || index >= ComPortCount) return 0;
    const detail::Uart& u = detail::serial().ports[index];
    // Nonzero only while a cable line holds a listening socket.
    return u.line ? u.line->listenPort() : 0;
}

} // namespace platform
