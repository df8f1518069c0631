// The modem link: two machines joined over a telephone line by Hayes-style modems on their
// COM ports. One player dials, the other answers; once the modems report a connection the line
// carries the serial link's frames and handshake unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/core/tick_timer.h"
#include "shell/link/serial/serial_link.h"

class InfoPopup;

// Result words that end an attempt as failed; matched within the upper-cased line.
extern const char* const modemFailureWords[7];

// The line reader's buffer, with its NUL: longer lines are cut.
constexpr size_t ModemLineSize = 80;
// The status window's text: when full, the oldest lines make room.
constexpr size_t ModemStatusSize = 1024;
// How long the reader waits for a line.
constexpr int32_t ModemLineTimeout = 60 * TicksPerSecond;

class ModemLink : public SerialLink {
public:
    ModemLink() = default;
    // Removes the status window and frees the strings; the serial link closes the port.
    ~ModemLink() override;

    // Settings, port, the modem dialogue (again after each failed attempt), then the
    // handshake; a failed handshake resets the modem.
    int connect() override;
    // Resets the modem, then closes the port like the serial link.
    void disconnect() override;

    // Sends a command string: "~" waits half a second, "^c" sends the control character c
    // ("^^" a "^"; a "^" at the end ends the string).
    void sendString(const char* text);
    // Reads one result line into buffer (ModemLineSize bytes), upper-cased: 0, or -1 on a
    // failure word, a click or 60 seconds without a line. The modem's echo of a command
    // (a line beginning with "AT") and empty lines are skipped.
    int readLine(char* buffer);
    // Reads lines until one contains word; -1 when the line reader fails first.
    int readUntil(const char* word);
    // Drops DTR for 1.5 seconds, sends the init string and waits for "OK"; 0 or -1.
    int resetModem(const char* init);
    // Formats into the status window (appended to what it shows) and shows it.
    void status(bool append, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Removes the status window and forgets its text.
    void removeStatus();

    InfoPopup* statusPopup = nullptr;
    char* statusText = nullptr;     // ModemStatusSize bytes once used
    size_t statusWrite = 0;         // where the next text goes
    char* initString = nullptr;     // new[] copies, filled by the modem form
    char* dialString = nullptr;
    char* answerString = nullptr;
    char* phoneNumber = nullptr;

private:
    // One character into the transmit ring, started at once when the transmitter is idle.
    void sendCharacter(uint8_t c);
    int dialogue(int choice);
};
