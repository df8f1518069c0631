// A Hayes-style modem on a COM port, dialling and answering over TCP.
//
// Command mode: "AT" command lines ended by S3 (carriage return), echoed while E1; results
// as words (V1) or numbers (V0), none while Q1. Commands: D (dial the rest of the line as
// "host:port", "host", or a number of digits meaning the modem endpoint of the settings),
// A (answer), H (hang up), Z (reset), E, V, Q, Sn=v, Sn?, and the usual option letters and &
// commands, which are accepted and ignored. S0 greater than 0 answers incoming calls.
// Online: bytes pass both ways untouched; there is no "+++" escape, so no byte sequence of
// the data can take the modem off line. Dropping DTR hangs up without a result; the far end
// hanging up gives "NO CARRIER". DCD is up while on line; CTS and DSR are always up.
//
// The two modems of a call agree in a few bytes before the line carries data: the answering
// modem sends AnswerTone once it answers, or BusyTone when it is already in a call.
#include <sys/socket.h>

#include <cctype>
#include <cstring>
#include <strings.h>
#include <deque>
#include <string>

#include "platform/machine.h"
#include "platform/comm/net.h"
#include "platform/comm/serial_line.h"

namespace platform::detail {
namespace {

constexpr char AnswerTone[] = "ANS\n";
constexpr char BusyTone[] = "BSY\n";
constexpr size_t ToneLength = 4;
constexpr size_t MaxCommandLine = 80;
constexpr uint16_t DefaultModemPort = 25502;

enum Result { Ok = 0, Connect = 1, Ring = 2, NoCarrier = 3, Error = 4, NoDialTone = 6, Busy = 7 };

class ModemLine : public SerialLine {
public:
    ModemLine(const ComPortSettings& settings, std::function<uint32_t()> baud)
        : settings_(settings), baud_(std::move(baud)) {
        resetProfile();
    }
    ~ModemLine() override {
        closeFd(fd_);
        closeFd(listenFd_);
    }

    void poll(uint64_t now) override {
        updateListener();
        acceptCalls(now);
        switch (state_) {
        case State::Command:
            break;
        case State::Dialing:
            pollDialing(now);
            break;
        case State::Answering:
            if (now >= deadline_) {
                state_ = State::Command;
                result(NoCarrier);
            }
            break;
        case State::Online:
            if (!buffers_.pump(fd_)) {
                closeFd(fd_);
                buffers_.outbound.clear();
                state_ = State::Command;
                carrierLost_ = true;
            }
            break;
        }
        // The result follows the last data byte the far end sent.
        if (carrierLost_ && buffers_.inbound.empty()) {
            carrierLost_ = false;
            result(NoCarrier);
        }
    }

    void controlChanged(bool dtr, bool) override {
        if (dtr_ && !dtr) {
            // Hang up; the computer dropped DTR to do so and expects no answer.
            hangUp();
            buffers_.clear();
            carrierLost_ = false;
            line_.clear();
        }
        dtr_ = dtr;
    }

    void send(uint8_t byte) override {
        switch (state_) {
        case State::Online:
            buffers_.outbound.push_back(byte);
            return;
        case State::Dialing:
        case State::Answering:
            // Any key aborts a call being made.
            hangUp();
            result(NoCarrier);
            return;
        case State::Command:
            commandByte(byte);
            return;
        }
    }

    bool canSend() const override { return state_ != State::Online || !buffers_.outboundFull(); }
    bool hasByte() const override {
        return !toComputer_.empty() || (state_ == State::Online || carrierLost_ ? !buffers_.inbound.empty() : false);
    }
    uint8_t takeByte() override {
        // Results come before the data that followed them ("CONNECT" before the first byte of
        // the far end); "NO CARRIER" is only queued once the last data byte has been taken.
        if (!toComputer_.empty()) {
            uint8_t b = toComputer_.front();
            toComputer_.pop_front();
            return b;
        }
        uint8_t b = buffers_.inbound.front();
        buffers_.inbound.pop_front();
        return b;
    }
    uint8_t statusLines() const override {
        return uint8_t(MsrCts | MsrDsr | (state_ == State::Online ? MsrDcd : 0));
    }
    bool connected() const override { return state_ == State::Online; }
    uint16_t listenPort() const override { return listenFd_ >= 0 ? localPort(listenFd_) : 0; }

private:
    enum class State { Command, Dialing, Answering, Online };

    void resetProfile() {
        echo_ = true;
        verbose_ = true;
        quiet_ = false;
        memset(s_, 0, sizeof s_);
        s_[2] = '+';
        s_[3] = 13;
        s_[4] = 10;
        s_[5] = 8;
        s_[7] = 50;
    }

    void hangUp() {
        // What the computer sent before it hung up still goes out.
        if (state_ == State::Online && fd_ >= 0) buffers_.pump(fd_);
        carrierLost_ = false;
        closeFd(fd_);
        buffers_.clear();
        state_ = State::Command;
    }

    void emit(const std::string& text) { toComputer_.insert(toComputer_.end(), text.begin(), text.end()); }

    void result(Result code, const std::string& extra = {}) {
        if (quiet_) return;
        if (!verbose_) {
            emit(std::to_string(int(code)) + "\r");
            return;
        }
        static const char* const words[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY"};
        std::string text = words[code];
        if (!extra.empty()) text += " " + extra;
        emit("\r\n" + text + "\r\n");
    }

    void goOnline() {
        state_ = State::Online;
        result(Connect, std::to_string(baud_()));
    }

    void commandByte(uint8_t byte) {
        char c = char(byte);
        if (c == char(s_[5])) {
            if (!line_.empty()) {
                line_.pop_back();
                if (echo_) emit("\b \b");
            }
            return;
        }
        if (echo_) toComputer_.push_back(byte);
        if (c == char(s_[3])) {
            std::string text;
            text.swap(line_);
            bool overflow = lineOverflow_;
            lineOverflow_ = false;
            // Whatever came before the attention pair is noise.
            size_t at = std::string::npos;
            for (size_t i = 0; i + 1 < text.size(); ++i) {
                if (toupper(uint8_t(text[i])) == 'A' && toupper(uint8_t(text[i + 1])) == 'T') {
                    at = i;
                    break;
                }
            }
            if (at == std::string::npos) return;
            if (overflow) {
                result(Error);
                return;
            }
            execute(text.substr(at + 2));
            return;
        }
        if (c == '\n' || c == 0) return;
        if (line_.size() < MaxCommandLine) line_.push_back(c);
        else lineOverflow_ = true;
    }

    static bool readNumber(const std::string& text, size_t& i, unsigned& value) {
        size_t start = i;
        value = 0;
        while (i < text.size() && isdigit(uint8_t(text[i])) && i - start < 5) value = value * 10 + unsigned(text[i++] - '0');
        return i > start;
    }

    void execute(const std::string& command) {
        size_t i = 0;
        while (i < command.size()) {
            char c = char(toupper(uint8_t(command[i++])));
            unsigned n = 0;
            switch (c) {
            case ' ':
                break;
            case 'D':
                dial(command.substr(i));
                return;
            case 'A':
                answer();
                return;
            case 'Z':
                readNumber(command, i, n);
                hangUp();
                resetProfile();
                updateListener();
                break;
            case 'E':
                readNumber(command, i, n);
                echo_ = n != 0;
                break;
            case 'V':
                readNumber(command, i, n);
                verbose_ = n != 0;
                break;
            case 'Q':
                readNumber(command, i, n);
                quiet_ = n != 0;
                break;
            case 'H':
                readNumber(command, i, n);
                hangUp();
                break;
            case 'O':
                readNumber(command, i, n);
                result(Error);   // never off line during a call
                return;
            case 'S': {
                unsigned reg = 0;
                if (!readNumber(command, i, reg) || reg >= sizeof s_ || i >= command.size()) {
                    result(Error);
                    return;
                }
                if (command[i] == '?') {
                    ++i;
                    char text[8];
                    snprintf(text, sizeof text, "%03u", unsigned(s_[reg]));
                    emit(std::string("\r\n") + text + "\r\n");
                } else if (command[i] == '=') {
                    ++i;
                    readNumber(command, i, n);
                    if (n > 255) {
                        result(Error);
                        return;
                    }
                    s_[reg] = uint8_t(n);
                } else {
                    result(Error);
                    return;
                }
                break;
            }
            case '&':
                if (i >= command.size() || !isalpha(uint8_t(command[i]))) {
                    result(Error);
                    return;
                }
                ++i;
                readNumber(command, i, n);
                break;
            case 'B': case 'C': case 'I': case 'L': case 'M': case 'N': case 'P': case 'T':
            case 'W': case 'X': case 'Y':
                readNumber(command, i, n);
                break;
            default:
                result(Error);
                return;
            }
        }
        updateListener();
        result(Ok);
    }

    void dial(const std::string& rest) {
        std::string number;
        for (char c : rest) {
            if (c == ';') break;
            if (isalnum(uint8_t(c)) || c == '.' || c == ':' || c == '-' || c == '_') number.push_back(c);
        }
        // Tone and pulse prefixes; dashes belong to telephone numbers but not to host names.
        if (number.size() > 1 && (toupper(uint8_t(number[0])) == 'T' || toupper(uint8_t(number[0])) == 'P') &&
            (isdigit(uint8_t(number[1])) || strncasecmp(number.c_str() + 1, "localhost", 9) == 0))
            number.erase(0, 1);
        bool telephone = number.find_first_of(".:") == std::string::npos &&
                         number.find_first_not_of("0123456789-") == std::string::npos;
        sockaddr_in address{};
        bool ok = !number.empty() &&
                  (telephone ? resolveEndpoint(settings_.modemEndpoint, DefaultModemPort, address)
                             : resolveEndpoint(number, DefaultModemPort, address)) &&
                  address.sin_port != 0;
        if (!ok) {
            result(NoCarrier);
            return;
        }
        buffers_.clear();
        carrierLost_ = false;
        fd_ = tcpConnectStart(address);
        if (fd_ < 0) {
            result(NoCarrier);
            return;
        }
        state_ = State::Dialing;
        deadline_ = nowMicros() + uint64_t(s_[7]) * 1000000;
    }

    void pollDialing(uint64_t now) {
        if (now >= deadline_) {
            hangUp();
            result(NoCarrier);
            return;
        }
        bool alive = buffers_.pump(fd_);
        if (buffers_.inbound.size() >= ToneLength) {
            std::string tone(buffers_.inbound.begin(), buffers_.inbound.begin() + ToneLength);
            buffers_.inbound.erase(buffers_.inbound.begin(), buffers_.inbound.begin() + ToneLength);
            if (tone == AnswerTone) {
                goOnline();
            } else {
                hangUp();
                result(tone == BusyTone ? Busy : NoCarrier);
            }
            return;
        }
        if (!alive) {
            hangUp();
            result(NoCarrier);
        }
    }

    void answer() {
        state_ = State::Answering;
        deadline_ = nowMicros() + uint64_t(s_[7]) * 1000000;
        updateListener();
        if (listenFd_ < 0) {
            state_ = State::Command;
            result(NoCarrier);
        }
    }

    bool wantListener() const { return dtr_ && (s_[0] > 0 || state_ == State::Answering); }

    void updateListener() {
        if (!wantListener()) {
            closeFd(listenFd_);
            return;
        }
        if (listenFd_ >= 0) return;
        sockaddr_in address{};
        if (resolveEndpoint(settings_.modemEndpoint, DefaultModemPort, address))
            listenFd_ = tcpListen(address);
    }

    void acceptCalls(uint64_t now) {
        if (listenFd_ < 0) return;
        for (int guard = 0; guard < 4; ++guard) {
            int fd = tcpAccept(listenFd_);
            if (fd < 0) return;
            bool free = state_ == State::Answering || (state_ == State::Command && s_[0] > 0);
            if (!free) {
                ::send(fd, BusyTone, ToneLength, MSG_NOSIGNAL | MSG_DONTWAIT);
                closeFd(fd);
                continue;
            }
            if (state_ == State::Command) result(Ring);
            fd_ = fd;
            buffers_.clear();
            carrierLost_ = false;
            buffers_.outbound.insert(buffers_.outbound.end(), AnswerTone, AnswerTone + ToneLength);
            goOnline();
            if (s_[0] == 0) closeFd(listenFd_);
        }
        (void)now;
    }

    ComPortSettings settings_;
    std::function<uint32_t()> baud_;
    State state_ = State::Command;
    bool dtr_ = false;
    bool echo_ = true, verbose_ = true, quiet_ = false;
    uint8_t s_[32] = {};
    std::string line_;
    bool lineOverflow_ = false;
    std::deque<uint8_t> toComputer_;
    int fd_ = -1;
    int listenFd_ = -1;
    StreamBuffers buffers_;
    uint64_t deadline_ = 0;
    bool carrierLost_ = false;
};

} // namespace

std::unique_ptr<SerialLine> makeModemLine(const ComPortSettings& settings, std::function<uint32_t()> baud) {
    return std::make_unique<ModemLine>(settings, std::move(baud));
}

} // namespace platform::detail
