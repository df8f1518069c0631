// Arbitrary message sequences from a peer into a link receiver, mixed with this machine's own
// sends and pumps. Each op is one byte followed by its data:
//   0 type ack seq length payload...  a frame from the peer (seq relative to the expected one)
//   1 type length payload...          a message of this machine's own, sent with its echo
//   2 flags                           a pump, with a sync point when bit 0 is set
//   3 flags                           a linked file choice (selectFile), install directory too
//                                     when bit 0 is set
// The player's answers to questions are taken from the flags of the pumps and choices. The
// first byte chooses the receiver: a screen's ("Battle"), or "FileSelect" awaiting a name
// (bit 0), and whether this machine is the master (bit 1).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "framework/core/tick_timer.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "shell/link/file_select.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "shell/link/link_payloads.h"
#include "shell/link/link_receiver.h"
#include "tools/kit/files/install_writer.h"
#include "tools/kit/files/language_writer.h"
#include "data/texts/names.h"

namespace {

struct Frame {
    uint8_t type, ack;
    uint32_t sequence;
    std::vector<uint8_t> payload;
};

std::deque<Frame> wire;
uint8_t answerBits = 0;

class FuzzLink : public Link {
public:
    explicit FuzzLink(uint8_t isMaster) { master = isMaster; }
    bool isLocal() override { return false; }
    int transmit(uint8_t, const uint8_t*, uint16_t, uint8_t ackRequest, uint32_t sequence) override {
        // The peer acknowledges everything at once: no wait is ever for an acknowledgement.
        if (ackRequest) removePending(sequence);
        return 0;
    }
    void poll() override {
        if (wire.empty()) {
            // Nothing more will come: let the waits run into their questions at once (the
            // tick is moved on directly; yielding through 30 s would take most of the run).
            tickTimer->tick += 30 * TicksPerSecond;
            return;
        }
        Frame f = std::move(wire.front());
        wire.pop_front();
        receiveFrame(f.type, f.payload.empty() ? nullptr : f.payload.data(), uint32_t(f.payload.size()), f.ack,
                     f.sequence);
    }
};

bool savedNameIsSafe(const char* name) {
    return std::strcmp(name, "local.sv2") == 0 || acceptableSaveName(name, "*.sv2") ||
           acceptableSaveName(name, "*.sav");
}

class FuzzReceiver : public LinkReceiver {
public:
    FuzzReceiver() : LinkReceiver("Battle") {}
    void onMessage(LinkMessage* m) override {
        if (m->length > LinkPayloadSize) __builtin_trap();
        if (m->type != ScreenResult || depth > 3) return;
        ++depth;
        if (m->fromPeer)
            answerPeerRequest("?", "Yes|No");
        else
            awaitPeerAnswer();
        --depth;
    }
    void saveGameAs(const char* name) override {
        if (std::strlen(name) >= LinkPayloadSize || !savedNameIsSafe(name)) __builtin_trap();
    }
    bool savesGames() const override { return true; }
    int depth = 0;
};

int ask(const char*, const char*) {
    int a = answerBits & 1;
    answerBits = uint8_t(answerBits >> 1 | 0x80);  // runs out into "stop waiting"
    return a;
}
int choose(char* name, size_t size, const char*, int) {
    std::snprintf(name, size, "%s", std::strchr(name, '\\') ? "gamedata\\local.btl" : "local.sv2");
    return ask(nullptr, nullptr);
}
void* showWaiting(const char*) { return nullptr; }
void hideWaiting(void*) {}

} // namespace

// The questions need their texts: a small language file in a directory of our own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/mrk_fuzz_link_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 0;
    std::filesystem::create_directories("dbdata");
    writeHostFile("install.dat", buildInstallFile(""));
    writeHostFile("dbdata/language.ENG",
                  buildLanguageFile({{texts::Ok, "OK"}, {texts::SaveGame, "Save"}, {texts::LinkLost, "Lost"},
                                     {texts::StopWaitingQuestion, "Stop?"}, {texts::StopWaitingButtons, "Wait|Stop"},
                                     {texts::WaitingForPeer, "Wait"}}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::resetHeadless();
    TickTimer timer;
    linkPrompts = {ask, choose, showWaiting, hideWaiting};
    wire.clear();
    answerBits = 0xFF;

    size_t i = 0;
    auto byte = [&] { return i < size ? data[i++] : uint8_t(0); };
    uint8_t setup = byte();

    GameOptions options;
    gameOptions = &options;
    delete options.link;
    options.link = new FuzzLink(setup & 2 ? 1 : 0);
    options.players = 2;
    {
        FuzzReceiver battle;
        char chosen[SelectFileNameSize];
        std::memset(chosen, 0, sizeof chosen);
        FileSelect fileSelect(chosen, sizeof chosen, "gamedata\\*.btl");
        LinkReceiver& receiver = setup & 1 ? static_cast<LinkReceiver&>(fileSelect) : battle;
        uint32_t peerSequence = 0;
        while (i < size) {
            switch (byte() % 4) {
            case 0: {
                Frame f;
                f.type = byte();
                f.ack = byte() & 1;
                uint8_t delta = byte();
                // Mostly near the expected number, now and then anywhere.
                f.sequence = delta == 0xFF ? peerSequence * 2654435761u : peerSequence + delta - 4;
                peerSequence = f.sequence + 1;
                size_t length = byte();
                for (size_t k = 0; k < length && i < size; ++k) f.payload.push_back(byte());
                wire.push_back(std::move(f));
                break;
            }
            case 1: {
                uint8_t type = byte();
                uint16_t length = byte() % (LinkPayloadSize + 1);
                uint8_t* payload = length ? new uint8_t[length] : nullptr;
                for (uint16_t k = 0; k < length; ++k) payload[k] = byte();
                if (type == SaveName && length) {
                    // This machine's own names come from its own requester.
                    delete[] payload;
                    payload = encodeFileName("local.sv2", length);
                }
                gameOptions->link->sendMessage(type, payload, length);
                break;
            }
            case 2: {
                uint8_t flags = byte();
                answerBits = uint8_t(flags >> 1);
                receiver.pump(flags & 1);
                break;
            }
            default: {
                uint8_t flags = byte();
                answerBits = uint8_t(flags >> 1);
                char name[SelectFileNameSize];
                selectFile(name, "t", "gamedata\\*.btl", flags & 1);
                if (!std::memchr(name, 0, sizeof name)) __builtin_trap();
                break;
            }
            }
            if (receiver.syncCount < 0 || receiver.waitingForAnswer > 1 || receiver.peerGone > 1) __builtin_trap();
            // Whatever the peer named stays a plain scenario name inside the buffer.
            if (!std::memchr(chosen, 0, sizeof chosen)) __builtin_trap();
            if (chosen[0] && !acceptablePeerFileName(chosen, "gamedata\\*.btl")) __builtin_trap();
        }
        receiver.pump(true);
    }
    gameOptions = nullptr;
    resetLinkPrompts();
    return 0;
}
