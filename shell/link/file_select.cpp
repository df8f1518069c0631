#include "shell/link/file_select.h"

#include <cstdio>
#include <cstring>

#include "framework/files/language.h"
#include "shell/options/game_options.h"
#include "shell/link/link_payloads.h"
#include "data/texts/names.h"

namespace {

enum class Found { Here, InInstallDirectory, PathTooLong, Nowhere };

// Where the file is: here, or (with also) in the install directory, when its path there fits
// nameSize and was not cut short.
Found locate(const char* name, bool also, size_t nameSize) {
    if (fileReadable(name)) return Found::Here;
    if (!also) return Found::Nowhere;
    size_t directory = std::strlen(pathInInstallDir(""));
    const char* path = pathInInstallDir(name);
    size_t length = std::strlen(path);
    if (length != directory + std::strlen(name) || !fileReadable(path)) return Found::Nowhere;
    return length < nameSize ? Found::InInstallDirectory : Found::PathTooLong;
}

void copyBounded(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from); }

// Step 5: a file found only in the install directory is opened there.
bool finish(char* name, size_t nameSize, bool ok, bool also) {
    if (!ok || !also) return ok;
    switch (locate(name, also, nameSize)) {
    case Found::InInstallDirectory: copyBounded(name, nameSize, pathInInstallDir(name)); return true;
    case Found::PathTooLong: return false;  // it could not be opened through this buffer
    default: return true;
    }
}

// What the caller needs of the file found: "" when the check passes it (or there is none),
// else why not. A file found nowhere is given to the check as named, for the reader's own
// word on it.
std::string refusal(const FileCheck& check, const char* name, Found found) {
    if (!check) return {};
    const char* path = found == Found::InInstallDirectory ? pathInInstallDir(name) : name;
    std::string why = check(path);
    return why;
}

// The master's choice: the name to the peer, then its answer.
bool chooseAsMaster(FileSelect& receiver, char* name, size_t nameSize, const char* title, const char* pattern,
                    bool also, const FileCheck& check, std::string* unreadable, int16_t& told) {
    copyBounded(name, nameSize, pattern);
    int c = linkPrompts.chooseFile(name, nameSize, title, also);
    uint16_t length = 0;
    uint8_t* payload = nullptr;
    if (c == 0) {
        name[nameSize - 1] = 0;
        // A name one message cannot carry, a file this machine could not open through the
        // buffer, or one that does not read here goes to the peer as a cancelled choice: both
        // machines then give up alike.
        const Found found = locate(name, also, nameSize);
        std::string why = found == Found::PathTooLong ? std::string() : refusal(check, name, found);
        if (!why.empty()) {
            if (unreadable) *unreadable = why;
        } else if (found != Found::PathTooLong) {
            payload = encodeFileName(name, length);
        }
    }
    if (!payload) {
        gameOptions->link->sendMessage(FileChosen, nullptr, 0);
        for (;;) {
            if (gameOptions->link->isLocal()) break;
            if (gameOptions->link->flush() == 0) break;
            if (stopWaitingFor(gameOptions->link)) break;
        }
        return false;
    }
    gameOptions->link->sendMessage(FileChosen, payload, length);
    // A lost peer ends the wait with no answer: no file.
    waitForPeer(&receiver, [&receiver] { return receiver.done != 0; });
    if (receiver.done && !receiver.peerHasFile) told = texts::PeerCannotOpenFile;
    return receiver.done && receiver.peerHasFile;
}

// The other machine: wait for the master's name, then say whether the file is here (and reads
// as the caller needs it).
bool answerAsPeer(FileSelect& receiver, char* name, size_t nameSize, bool also, const FileCheck& check,
                  std::string* unreadable, int16_t& told) {
    name[0] = 0;
    {
        WaitingNotice notice(getString(texts::WaitingForPeer));
        waitForPeer(&receiver, [&receiver] { return receiver.done != 0; });
    }
    if (!receiver.done || gameOptions->link->isLocal()) return false;
    if (!receiver.nameRefused && !name[0]) {
        // The master cancelled, or its copy did not read: nothing is sent.
        told = texts::PeerChoseNoFile;
        return false;
    }
    Found found = receiver.nameRefused ? Found::Nowhere : locate(name, also, nameSize);
    bool present = found == Found::Here || found == Found::InInstallDirectory;
    if (!receiver.nameRefused && found != Found::PathTooLong) {
        std::string why = refusal(check, name, found);
        if (!why.empty()) {
            present = false;
            if (unreadable) *unreadable = why;
        }
    }
    gameOptions->link->sendMessage(present ? FilePresent : FileMissing, nullptr, 0);
    return present;
}

} // namespace

FileSelect::FileSelect(char* resultBuffer, size_t size, const char* filePattern)
    : LinkReceiver("FileSelect"),
      result(resultBuffer),
      resultSize(size),
      pattern(filePattern),
      master_(gameOptions->link->master) {}

void FileSelect::onMessage(LinkMessage* message) {
    if (!message->fromPeer || done) return;
    switch (message->type) {
    case FileChosen:
        // The master chooses; the other machine only answers.
        if (master_) return refusePeerMessage(*message, "a file chosen by the machine that answers");
        if (!decodeFileName(*message, result, resultSize) ||
            (result[0] && !acceptablePeerFileName(result, pattern))) {
            refusePeerMessage(*message, "a file name that is no plain name of the kind asked for");
            result[0] = 0;
            nameRefused = 1;
        }
        done = 1;
        break;
    case FilePresent:
    case FileMissing:
        if (!master_) return refusePeerMessage(*message, "an answer from the machine that chooses");
        peerHasFile = message->type == FilePresent;
        done = 1;
        break;
    default:
        break;
    }
}

bool selectFile(char* name, const char* title, const char* pattern, bool also, size_t nameSize, const FileCheck& check,
                std::string* unreadable) {
    if (nameSize == 0) return false;
    if (gameOptions->link->isLocal()) {
        copyBounded(name, nameSize, pattern);
        bool ok = linkPrompts.chooseFile(name, nameSize, title, also) == 0;
        name[nameSize - 1] = 0;
        return finish(name, nameSize, ok, also);
    }
    bool ok;
    int16_t told = 0;
    {
        FileSelect receiver(name, nameSize, pattern);
        if (gameOptions->link->master)
            ok = chooseAsMaster(receiver, name, nameSize, title, pattern, also, check, unreadable, told);
        else
            ok = answerAsPeer(receiver, name, nameSize, also, check, unreadable, told);
        // Both machines open the file at the same point of the message stream.
        receiver.pump(true);
    }
    // Said once both have passed the sync point: neither waits on the other's player.
    if (told == texts::PeerCannotOpenFile) {
        char text[SelectFileNameSize + 64];
        std::snprintf(text, sizeof text, checkedFormat(told, "%s", "The other player cannot open %s."), name);
        linkPrompts.ask(text, getString(texts::Ok));
    } else if (told) {
        linkPrompts.ask(getString(told), getString(texts::Ok));
    }
    return finish(name, nameSize, ok, also);
}
