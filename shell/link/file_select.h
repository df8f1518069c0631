// Choosing a file that both machines of a linked game then open: the master's player chooses,
// the other machine checks that it has a file of that name, and both go on only when it has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/link/link_receiver.h"

// What the callers hold a chosen name in.
constexpr size_t SelectFileNameSize = 80;

// The receiver of one linked choice, named "FileSelect".
class FileSelect : public LinkReceiver {
public:
    // result (resultSize bytes) receives the master's name on the other machine; a name from
    // the peer is taken only when it is a plain name of the pattern.
    FileSelect(char* result, size_t resultSize, const char* pattern);

    // Only the peer's messages count, and of those only what this machine's part awaits: the
    // name on the other machine, the answer on the master.
    void onMessage(LinkMessage* message) override;

    char* result;
    size_t resultSize;
    const char* pattern;
    uint8_t done = 0;
    uint8_t peerHasFile = 0;
    // The peer sent a name that cannot be used here (unterminated, too long or not a plain
    // name of the pattern): answered as a missing file.
    uint8_t nameRefused = 0;

private:
    uint8_t master_;
};

// Whether a file that opens also reads as the caller needs it: "" when it does, else why not.
using FileCheck = std::function<std::string(const char* path)>;

// Lets the player choose a file matching pattern, from the current directory and, with also,
// the install directory; in a linked game the master chooses and the peer must have the file.
// True when a file was chosen and both machines have it; name (nameSize bytes) then holds its
// path, the install directory's when the file is only there.
// In a linked game a file that check refuses counts as missing on either machine: the master
// sends a cancelled choice, the other machine FileMissing, and unreadable (when given) gets
// check's reason for this machine's caller to say. What the peer's answer means is told here:
// the master hears that the other player cannot open the file, the other machine that no file
// was chosen.
bool selectFile(char* name, const char* title, const char* pattern, bool also,
                size_t nameSize = SelectFileNameSize, const FileCheck& check = nullptr,
                std::string* unreadable = nullptr);
