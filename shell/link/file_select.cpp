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

// The master's choice: the name to the peer, then its answer.
bool chooseAsMaster(FileSelect& receiver, char* name, size_t nameSize, const char* title, const char* pattern,
                    bool also) {
    copyBounded(name, nameSize, pattern);
    int c = linkPrompts.chooseFile(name, nameSize, title, also);
    uint16_t length = 0;
    uint8_t* payload = nullptr;
    if (c == 0) {
        name[nameSize - 1] = 0;
        // A name one message cannot carry, or a file this machine could not open through the
        // buffer, goes to the peer as a cancelled choice: both machines then give up alike.
        if (locate(name, also, nameSize) != Found::PathTooLong) payload = encodeFileName(name, length);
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
    return receiver.done && receiver.peerHasFile;
}

// The other machine: wait for the master's name, then say whether the file is here.
bool answerAsPeer(FileSelect& receiver, char* name, size_t nameSize, bool also) {
    name[0] = 0;
    {
        WaitingNotice notice(getString(texts::WaitingForPeer));
        waitForPeer(&receiver, [&receiver] { return receiver.done != 0; });
    }
    if (!receiver.done || gameOptions->link->isLocal()) return false;
    if (!receiver.nameRefused && !name[0]) return false;  // the master cancelled: nothing is sent
    Found found = receiver.nameRefused ? Found::Nowhere : locate(name, also, nameSize);
    bool present = found == Found::Here || found == Found::InInstallDirectory;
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

bool selectFile(char* name, const char* title, const char* pattern, bool also, size_t nameSize) {
    if (nameSize == 0) return false;
    if (gameOptions->link->isLocal()) {
        copyBounded(name, nameSize, pattern);
        bool ok = linkPrompts.chooseFile(name, nameSize, title, also) == 0;
        name[nameSize - 1] = 0;
        return finish(name, nameSize, ok, also);
    }
    bool ok;
    {
        FileSelect receiver(name, nameSize, pattern);
        if (gameOptions->link->master)
            ok = chooseAsMaster(receiver, name, nameSize, title, pattern, also);
        else
            ok = answerAsPeer(receiver, name, nameSize, also);
        // Both machines open the file at the same point of the message stream.
        receiver.pump(true);
    }
    return finish(name, nameSize, ok, also);
}
