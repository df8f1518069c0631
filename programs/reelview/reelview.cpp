#include "programs/reelview/reelview.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "framework/core/error.h"
#include "framework/core/exit_status.h"
#include "framework/core/tick_timer.h"
#include "framework/files/language.h"
#include "framework/media/flic_player.h"
#include "framework/sound/sound_system.h"
#include "platform/devices/keyboard.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "platform/printable_text.h"
#include "programs/reelview/vga_display.h"

namespace {

// Without a screen there is no one to ask for a missing data file: it is simply missing.
struct MissingDataFile {};
int missingDataFile(const char*, const char*) { throw MissingDataFile(); }
// A sound card that does not start leaves the animation silent, without a word.
int noSoundBox(const char*, const char*) { return 1; }

class QuietHooks {
public:
    QuietHooks() {
        setDataFileRetryHook(missingDataFile);
        setSoundFailureBox(noSoundBox);
    }
    ~QuietHooks() {
        setDataFileRetryHook(nullptr);
        setSoundFailureBox(nullptr);
    }
    QuietHooks(const QuietHooks&) = delete;
    QuietHooks& operator=(const QuietHooks&) = delete;
};

// startDisplay to stopDisplay, also when an Error leaves: the mode is back before any message.
class DisplaySession {
public:
    DisplaySession() : display(startDisplay()) {}
    ~DisplaySession() { stopDisplay(); }
    DisplaySession(const DisplaySession&) = delete;
    DisplaySession& operator=(const DisplaySession&) = delete;
    VgaDisplay& display;
};

class Music {
public:
    Music() = default;
    ~Music() {
        if (!module) return;
        soundSystem.stopMusic(module);
        soundSystem.freeMusic(module);
    }
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
    AmfModule* module = nullptr;
};

std::string startPath(const std::string& file, const std::string& startDirectory) {
    if (file.empty() || startDirectory.empty()) return file;
    return file[0] == '/' ? file : startDirectory + "/" + file;
}

// Where the program was started first; failing that, the data files' own lookup.
std::string flicPath(const std::string& file, const std::string& startDirectory) {
    const std::string there = startPath(file, startDirectory);
    return platform::fileReadable(there.c_str()) ? there : file;
}

// Why an animation found nowhere as a file to read is not one, for the line on stderr beside
// the player's own message: what it is where the player was started, else in the game directory.
std::string missingReason(const std::string& file, const std::string& startDirectory) {
    std::string why = std::strerror(ENOENT);
    for (const std::string& name : {startPath(file, startDirectory), file}) {
        const int fd = platform::openHostFile(platform::hostPath(name.c_str()).c_str(), O_RDONLY, &why);
        if (fd >= 0) close(fd);   // there by now
        if (fd >= 0 || errno != ENOENT) break;
    }
    return why;
}

void dropWaitingKey() {
    if (platform::keyAvailable() && platform::readKey() == 0) platform::readKey();
}

int play(const ReelviewCommand& command, const std::string& startDirectory, FILE* out) {
    // The player shows no texts: a data tree without its language file still plays.
    try {
        loadLanguage();
    } catch (const MissingDataFile&) {
    }
    std::unique_ptr<FlicPlayer> player;
    try {
        player = std::make_unique<FlicPlayer>(flicPath(command.file, startDirectory).c_str(), 1);
    } catch (const MissingDataFile&) {
        platform::sayOnStderr("cannot read %s: %s", command.file.c_str(),
                              missingReason(command.file, startDirectory).c_str());
    }
    // The name as the player gave it, but no byte of it reaches the terminal as a control.
    const std::string shownName = platform::printableText(command.file);
    if (!player || player->status != FlicPlayer::Playing) {
        fprintf(out, "Error in FLIC file %s\n", shownName.c_str());
        return ExitFatalError;
    }
    const int32_t frameDelay =
        int32_t(std::min<uint64_t>(uint64_t(player->header.speed) * TicksPerSecond / 1000, INT32_MAX));

    bool failed = false;
    {
        DisplaySession session;
        session.display.fitFrame(player->header.height, player->header.width, true);
        soundSystem.start();
        Music music;
        if (command.music) {
            try {
                music.module = soundSystem.loadMusic(ReelviewMusic);
            } catch (const MissingDataFile&) {
            }
            if (music.module) soundSystem.playMusic(music.module, AmpLoop);
        }
        while (!platform::keyAvailable() && (command.loop || !player->ringFrameNext)) {
            player->nextFrame();
            // A frame that fails ends the play at once: the player would call its next frame
            // the ring frame and end the pass in silence, or freeze a loop.
            if (player->status != FlicPlayer::Playing) {
                failed = true;
                break;
            }
            // A key ends a long frame at once; the loop sees it and stops.
            if (tickTimer->paceFrame(frameDelay, platform::keyAvailable)) break;
            waitVerticalRetrace();
            if (player->paletteChanged) setVgaPalette(0, 256, player->palette);
            session.display.showFrame(player->frame);
        }
        dropWaitingKey();
    }
    player.reset();
    if (failed) {
        fprintf(out, "Error in FLIC file %s\n", shownName.c_str());
        return ExitFatalError;
    }
    return ExitNormal;
}

} // namespace

ReelviewCommand parseReelviewCommandLine(int argc, const char* const* argv) {
    ReelviewCommand command;
    int names = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A "/" begins a switch only in a word of two characters: "/1" is one, "/home/..." a path.
        const bool isSwitch = arg[0] == '-' || (arg[0] == '/' && arg[1] && !arg[2]);
        if (isSwitch) {
            if (arg[1] != '1') return ReelviewCommand();
            command.loop = true;
        } else if (names == 0) {
            command.file = arg;
            ++names;
        } else if (names == 1) {
            command.music = true;
            ++names;
        } else {
            return ReelviewCommand();
        }
    }
    command.valid = names > 0;
    return command;
}

void printReelviewUsage(FILE* out) {
    fputs("\nUsage: reelview [-1] filename\n", out);
    fputs("  -1 : loop play until key press\n\n", out);
}

int playReelview(const ReelviewCommand& command, const std::string& startDirectory, FILE* out, bool* waitForKey) {
    QuietHooks hooks;
    if (waitForKey) *waitForKey = false;
    try {
        return play(command, startDirectory, out);
    } catch (const Error& error) {
        fprintf(out, "Error:%s\n", error.message() ? error.message() : " ??");
    } catch (...) {
        fputs("Unknown error!\n", out);
        if (waitForKey) *waitForKey = true;
        return ExitUnknownError;
    }
    if (waitForKey) *waitForKey = true;
    return ExitFatalError;
}
