// The animation player. The animation's name is taken from where it was started; the sound
// set-up and the music come from the game's data tree, found as the game finds it (MRK_DATA
// names another). Without a tree it plays in silence.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/core/exit_status.h"
#include "framework/sound/sound_system.h"
#include "platform/host_paths.h"
#include "platform/machine.h"
#include "programs/reelview/reelview.h"

namespace {

void enterDataTree() {
    const char* named = std::getenv("MRK_DATA");
    std::string looked;
    std::string tree = platform::findDataTree("install.dat", named, platform::programDirectory(), looked);
    std::string error;
    if (tree.empty()) {
        if (named && *named) std::fprintf(stderr, "reelview: no game data in %s; playing without sound.\n", named);
    } else if (!platform::enterGameDirectory(tree, error)) {
        std::fprintf(stderr, "reelview: cannot enter the game directory %s: %s\n", tree.c_str(), error.c_str());
    }
}

// After an error the message is kept in view until Enter, for a player at a terminal only;
// never in a headless run.
void waitForEnter() {
    if (!isatty(STDIN_FILENO)) return;
    for (int c; (c = std::getchar()) != EOF && c != '\n';) {
    }
}

} // namespace

int main(int argc, char** argv) {
    platform::setProgramName("reelview");
    ReelviewCommand command = parseReelviewCommandLine(argc, argv);
    if (!command.valid) {
        printReelviewUsage(stdout);
        return ExitFatalError;
    }
    const std::string start = platform::currentDirectory();
    enterDataTree();
    platform::init();
    bool wait = false;
    int status = playReelview(command, start, stdout, &wait);
    std::fflush(stdout);
    const bool headless = platform::backend() == platform::BackendKind::Headless;
    soundSystem.stop();
    platform::shutdown();
    if (wait && !headless) waitForEnter();
    return status;
}
