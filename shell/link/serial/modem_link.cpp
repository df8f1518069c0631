/*
 * Talks to a Hayes-style modem over the active serial port until a connection is reported, then
 * hands over to the serial link's handshake. Commands go out one character at a time into the
 * port's transmit ring, with pauses for the escapes, and answers come back as result lines from
 * the receive ring. Each step is reported in a status window whose text keeps only its newest
 * lines. connect runs the COM port form, opens the port, then loops over the modem form, a modem
 * reset, dialling or answering, and waiting for "CONNECT"; a PortGuard uninstalls the port on
 * every failing return.
 */
#include "shell/link/serial/modem_link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/dialogs/info_popup.h"
#include "framework/files/language.h"
#include "framework/core/tick_timer.h"
#include "platform/machine.h"
#include "shell/link/serial/comm_settings.h"
#include "shell/link/serial/serial_port.h"
#include "data/texts/names.h"

// readLine upper-cases the line first and looks for each word anywhere in it, so "no carrier" also
// fails the attempt.
const char* const modemFailureWords[7] = {"BUSY", "NO CARRIER", "ERROR", "NO DIAL TONE", "NO ANSWER", "VOICE", "FAX"};

namespace {

// A character's worth of time on the slowest line, and a little more before a command ends.
constexpr int32_t CharacterDelay = (TicksPerSecond + 59) / 60;
// UART register offsets: 4 is the modem control register, 0 the data register.
constexpr uint8_t ModemControlRegister = 4;
constexpr uint8_t DataRegister = 0;
// Bit 0 of the modem control register is DTR; bits 1 and 3 are RTS and OUT2.
constexpr uint8_t DtrOff = 0x0A;   // RTS and OUT2 stay on
constexpr uint8_t DtrOn = 0x0B;
// Bit 4 of the modem status register is CTS.
constexpr uint8_t MsrCts = 0x10;

const char* orEmpty(const char* s) { return s ? s : ""; }

} // namespace

// The status window goes first; the strings may be null, which delete[] accepts.
ModemLink::~ModemLink() {
    removeStatus();
    delete[] initString;
    delete[] dialString;
    delete[] answerString;
    delete[] phoneNumber;
}

void ModemLink::status(bool append, const char* format, ...) {
    // The text buffer is allocated on the first call.
    if (!statusText) {
        statusText = new char[ModemStatusSize];
        statusText[0] = 0;
        statusWrite = 0;
    }
    char piece[ModemStatusSize];
    va_list args;
    va_start(args, format);
    // One piece holds at most ModemStatusSize - 1 characters, so it always fits once the buffer is
    // empty.
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    size_t length = std::strlen(piece);
    // The window keeps the newest lines: the oldest make room for what does not fit.
    while (statusWrite > 0 && statusWrite + length >= ModemStatusSize) {
        char* end = static_cast<char*>(std::memchr(statusText, '\r', statusWrite));
        size_t drop = end ? size_t(end - statusText) + 1 : statusWrite;
        std::memmove(statusText, statusText + drop, statusWrite - drop);
        statusWrite -= drop;
    }
    // The NUL is copied too, so the window shows exactly the kept lines plus the new piece.
    std::memcpy(statusText + statusWrite, piece, length + 1);
    if (!statusPopup) statusPopup = new InfoPopup;
    statusPopup->show(statusText);
    // Without append the piece is shown but the write position stays, so the next call overwrites
    // it.
    if (append) statusWrite += length;
}

void ModemLink::removeStatus() {
    delete statusPopup;
    statusPopup = nullptr;
    delete[] statusText;
    statusText = nullptr;
    statusWrite = 0;
}

void ModemLink::sendCharacter(uint8_t c) {
    SerialPort* port = activeSerialPort;
    if (!port) return;
    // Interrupts stay off while the ring and the idle flag are used, so the port's interrupt
    // cannot act between the check and the start.
    platform::InterruptGuard guard;
    bool stored = port->transmitRing.put(c);
    // Only an idle transmitter with CTS last seen high is started here; otherwise the byte waits
    // in the ring, and a byte the ring refuses is not sent.
    if (port->transmitterIdle && stored && (port->lastModemStatus & MsrCts)) {
        // The oldest byte in the ring goes out first, keeping the order when earlier bytes are
        // still waiting.
        port->writeRegister(DataRegister, port->transmitRing.get());
        port->transmitterIdle = 0;
    }
}

void ModemLink::sendString(const char* text) {
    for (const char* p = orEmpty(text); *p; ++p) {
        uint8_t c = uint8_t(*p);
        // "~" sends nothing and waits half a second.
        if (c == '~') {
            waitLinkTicks(TicksPerSecond / 2);
            continue;
        }
        if (c == '^') {
            // A "^" at the very end has no character to make a control code of.
            if (!p[1]) break;
            ++p;
            // The next character's low five bits make the control code: "^M" gives 13, a carriage
            // return.
            c = *p == '^' ? uint8_t('^') : uint8_t(*p & 0x1F);
        }
        // A carriage return ends a command, so it gets an extra character delay before it.
        if (c == '\r') waitLinkTicks(CharacterDelay);
        sendCharacter(c);
        // Pacing of one sixtieth of a second rounded up to whole ticks, at least one tick.
        waitLinkTicks(CharacterDelay);
    }
}

int ModemLink::readLine(char* buffer) {
    size_t length = 0;
    buffer[0] = 0;
    // The deadline is for the whole line, not for each character.
    uint32_t deadline = ticksFromNow(ModemLineTimeout);
    for (;;) {
        // A click abandons the wait as a failure.
        if (linkMouseClicked()) return -1;
        if (tickReached(deadline)) return -1;
        SerialPort* port = activeSerialPort;
        // The port can disappear while waiting; that ends the read.
        if (!port) return -1;
        if (!port->receiveRing.hasData()) {
            // Nothing to read: give up the time slice and look again.
            platform::yield();
            continue;
        }
        uint8_t c = port->receiveRing.get();
        if (c == '\n') continue;
        // Leading spaces are dropped, so a line is compared from its first word.
        if (c == ' ' && length == 0) continue;
        if (c == '\r') {
            // The line feed of a CR/LF pair and empty lines never end a read.
            if (length == 0) continue;
            // A finished line starting with "AT" is discarded and reading continues in the same
            // buffer.
            if (length >= 2 && buffer[0] == 'A' && buffer[1] == 'T') {
                // The modem's echo of a command.
                length = 0;
                buffer[0] = 0;
                continue;
            }
            break;
        }
        // The rest of an overlong line is dropped; what the line says is at its start.
        if (length + 1 < ModemLineSize) {
            buffer[length++] = char(c);
            buffer[length] = 0;
        }
    }
    // The line is shown as received, before upper-casing.
    status(true, "\001> %s\r", buffer);
    for (char* p = buffer; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    // The failure line is already in the status window when -1 is returned.
    for (const char* word : modemFailureWords)
        if (std::strstr(buffer, word)) return -1;
    return 0;
}

// The match is against the upper-cased line, so word must be upper-case; "CONNECT 9600" satisfies
// "CONNECT".
int ModemLink::readUntil(const char* word) {
    char line[ModemLineSize];
    for (;;) {
        // Each line gets its own 60-second wait, so a stream of lines never times out here.
        if (readLine(line) != 0) return -1;
        if (std::strstr(line, word)) return 0;
    }
}

int ModemLink::resetModem(const char* init) {
    status(true, "%s\r", getString(texts::ResettingModem));
    SerialPort* port = activeSerialPort;
    if (!port) return -1;
    // DTR is held low for 1.5 seconds with RTS and OUT2 still on.
    port->writeRegister(ModemControlRegister, DtrOff);
    waitLinkTicks(3 * TicksPerSecond / 2);
    // The wait may let the active port change; a different or missing port ends the reset with -1.
    if (activeSerialPort != port) return -1;
    port->writeRegister(ModemControlRegister, DtrOn);
    sendString(init);
    // The carriage return ends the init command.
    sendString("\r");
    if (readUntil("OK") != 0) return -1;
    // After "OK", half a second for any remaining output, which is then cleared so it is not read
    // as the answer to the next command.
    waitLinkTicks(TicksPerSecond / 2);
    // The guard keeps interrupts off from the check through the clear.
    platform::InterruptGuard guard;
    if (!activeSerialPort) return -1;
    activeSerialPort->receiveRing.clear();
    return 0;
}

int ModemLink::dialogue(int choice) {
    if (resetModem(initString) != 0) return -1;
    // Dialling sends the dial command and the number as one line; any other choice sends the
    // answer command.
    if (choice == ModemSetupDial) {
        sendString(dialString);
        sendString(phoneNumber);
        sendString("\r");
        status(true, "%s: %s\r", getString(texts::Dial), orEmpty(phoneNumber));
    } else {
        sendString(answerString);
        sendString("\r");
        status(true, "%s\r", getString(texts::WaitingForCall));
    }
    // Both sides succeed only on a line containing "CONNECT".
    return readUntil("CONNECT");
}

int ModemLink::connect() {
    // No COM port at all ends connect at once with a message.
    portsFound = uint8_t(detectComPorts());
    if (!portsFound) {
        linkPrompts.ask(getString(texts::NoSerialPort), getString(texts::Cancel));
        return -1;
    }
    // Nothing may stay installed on the port's interrupt once the link is given up.
    PortGuard guard;
    for (;;) {
        SerialSettings settings;
        if (commSetupPrompts.serialSetup(settings) != SerialSetupOk) return -1;
        // Set before the open so the guard also undoes a half-done open.
        guard.opened = true;
        if (!SerialPort::open(settings.baudIndex, settings.base, settings.irq, settings.uartType, LinkReceiveRingSize,
                              LinkTransmitRingSize))
            return -1;
        int choice;
        // Each Dial or Answer from the modem form makes a new attempt on the same open port.
        while ((choice = commSetupPrompts.modemSetup(initString, dialString, answerString, phoneNumber)) ==
                   ModemSetupDial ||
               choice == ModemSetupAnswer) {
            if (dialogue(choice) == 0) {
                removeStatus();
                int r = handshake();
                if (r == 0) {
                    // kept tells the guard to leave the port installed for the link.
                    portOpen = 1;
                    guard.kept = true;
                    return 0;
                }
                // A failed handshake resets the modem before giving up.
                resetModem(initString);
                removeStatus();
                return -1;
            }
            // A failed attempt is reported, then the modem form is shown again.
            linkPrompts.ask(getString(texts::ModemNotConnected), getString(texts::Ok));
            removeStatus();
        }
        // The modem form was cancelled: back to the port settings.
        removeStatus();
    }
}

void ModemLink::disconnect() {
    // The modem is reset only while a port is active; the serial link then closes it.
    if (activeSerialPort) resetModem(initString);
    removeStatus();
    SerialLink::disconnect();
}
