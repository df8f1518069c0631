/*
 * Runs the game program: it reads the command-line switches, starts graphics and sound, builds and
 * publishes the options record, then loops over the main menu and the realism, campaign, battle
 * and load screens until the quit flag is set. ExitCleanup is made only after the options and the
 * work arena exist, so every way out of the loop frees the jukebox, hangs up the link and deletes
 * both. A close-box press is split in two: closeWindow only marks a linked close, and the
 * WindowCloseWatch idle task carries it out at the next pass by leaving two-player play and
 * throwing AbandonGame. runGameProgram turns whatever leaves the loop into an exit status and
 * prints errors.
 */
#include "shell/program/game_main.h"

#include <cstdlib>
#include <memory>

#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/core/idle_task.h"
#include "framework/files/language.h"
#include "framework/core/memory.h"
#include "framework/sound/music_jukebox.h"
#include "framework/sound/sound_system.h"
#include "platform/machine.h"
#include "shell/program/game_exceptions.h"
#include "shell/options/game_options.h"
#include "shell/link/link.h"
#include "shell/link/link_receiver.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/realism_screen.h"

Arena* workArena = nullptr;

// Only the character after the sign counts, so "-battle" acts as "-b". For {"qfn", "/c", "-B"} the
// result is directStart true and directMode 1, because the later switch overwrites the earlier
// one.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '-' && arg[0] != '/')) continue;
        char letter = arg[1];
        // Lower case is folded, so "-c" and "/C" match the same branch.
        if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
        if (letter == 'B') {
            line.directStart = true;
            line.directMode = 1;
        } else if (letter == 'C') {
            line.directStart = true;
            line.directMode = 0;
        }
    }
    return line;
}

// The jukebox is taken off the idle tasks before it is deleted, so no idle pass runs it during the
// teardown. HangUp is sent and flushed while the link still exists, before the options that own it
// are deleted. Each step has its own try, so one failure does not skip the rest.
ExitCleanup::~ExitCleanup() {
    // Runs while an exception may be in flight: nothing may leave here.
    if (GameOptions* options = gameOptions) {
        try {
            if (options->jukebox) {
                idleTaskList.remove(options->jukebox);
                delete options->jukebox;
                options->jukebox = nullptr;
            }
        } catch (...) {
        }
        try {
            if (options->link) {
                options->link->sendMessage(HangUp, nullptr, 0);
                options->link->flush();
            }
        } catch (...) {
        }
        try {
            delete options;
        } catch (...) {
        }
        // Cleared after the delete so that linked() and the buttons find no record.
        gameOptions = nullptr;
    }
    if (workArena) {
        delete workArena;
        workArena = nullptr;
    }
}

namespace {

// Set by the close box, inside yield; carried out by the watch outside it.
bool windowClosed = false;

bool linked() { return gameOptions && gameOptions->link && !gameOptions->link->isLocal(); }

} // namespace

void closeWindow() {
    // A first press with a peer only sets the mark and returns into the platform's yield. A second
    // press, or a press without a peer, calls _Exit, which runs no destructors: ExitCleanup does
    // not run and no HangUp is sent.
    if (!windowClosed && linked()) {
        windowClosed = true;
        return;
    }
    std::fflush(stdout);
    platform::shutdown();
    std::_Exit(ExitNormal);
}

bool WindowCloseWatch::waiting() const { return !windowClosed; }

bool WindowCloseWatch::run() {
    if (!windowClosed) return false;
    // The mark is cleared before the throw so that a later loop does not throw again. AbandonGame
    // unwinds through ExitCleanup to runGameProgram.
    windowClosed = false;
    if (gameOptions) leaveTwoPlayer(gameOptions);
    throw AbandonGame();
}

namespace {

// The watch and the link's listener are in the idle tasks for the life of the loop.
class WatchedWindow {
public:
    WatchedWindow() {
        idleTaskList.add(&watch_);
        idleTaskList.add(&listener_);
    }
    // The tasks are removed in the reverse order of their adding.
    ~WatchedWindow() {
        idleTaskList.remove(&listener_);
        idleTaskList.remove(&watch_);
    }
    WatchedWindow(const WatchedWindow&) = delete;
    WatchedWindow& operator=(const WatchedWindow&) = delete;

private:
    WindowCloseWatch watch_;
    LinkListener listener_;
};

// Errors are swallowed so that a failing shutdown inside a handler cannot replace the outcome that
// handler reports.
void shutDownQuietly() {
    try {
        graphicsSystem.shutDown();
    } catch (...) {
    }
}

// The loop proper, from the options on; the caller's handlers take what leaves it.
void runScreens(const CommandLine& line, const GameScreens& screens, uint32_t arenaSize) {
    graphicsSystem.start();
    soundSystem.start();
    {
        // Not published until it is whole: a failed start-up leaves the pointer null, so the
        // handlers print without any clean-up or hang-up.
        std::unique_ptr<GameOptions> options(new GameOptions);
        options->startUp(line.directMode);
        gameOptions = options.release();
    }
    // ExitCleanup is constructed only after this, so it frees both the options and the arena.
    workArena = new Arena(arenaSize);
    ExitCleanup cleanup;
    WatchedWindow watched;
    loadLanguage();
    bool directStart = line.directStart;
    // The first pass skips mainMenu, so its background is shown here instead.
    if (directStart) showPicture("art\\screens\\mn_menu.lbm");

    while (!(gameOptions->flags & OptionQuit)) {
        // With a direct start the first pass acts as "new game" with the realism screens skipped.
        // directStart is cleared at the end of the pass, so later passes show the menu.
        int choice = directStart ? 0 : screens.mainMenu();
        try {
            if (choice == 0 && gameOptions->mode == 0) {
                int r = directStart ? 0 : screens.campaignRealism();
                // A realism result of -2 (back) returns to the main menu.
                if (r == 0) screens.campaign();
            } else if (choice == 0 && gameOptions->mode == 1) {
                int r = directStart ? 0 : screens.battleRealism();
                if (r == 0) screens.battleScenario();
            } else if (choice == 1) {
                screens.loadGame();
            }
        } catch (const CampaignAborted&) {
        }
        directStart = false;
    }
}

} // namespace

int runGameProgram(int argc, const char* const* argv, const GameScreens& screens, uint32_t arenaSize,
                   FILE* out, bool (*leavesThroughMain)()) {
    CommandLine line = parseCommandLine(argc, argv);
    // Cleared so that a mark left by an earlier call cannot end this run at its first pass.
    windowClosed = false;
    platform::setCloseHandler(closeWindow);
    // Restores the platform's default close handler however this function leaves, the rethrow
    // included.
    struct DefaultClose {
        ~DefaultClose() { platform::setCloseHandler(nullptr); }
    } restore;
    try {
        runScreens(line, screens, arenaSize);
    } catch (const AbandonGame&) {
        // Abandoning counts as a normal end and returns ExitNormal.
        shutDownQuietly();
    } catch (const Error& e) {
        shutDownQuietly();
        std::fprintf(out, "%s\n", "\n\nError:\n");
        std::fprintf(out, "%s\n", e.message() ? e.message() : "");
        std::fflush(out);
        return ExitFatalError;
    } catch (...) {
        // Called inside the handler, so it can look at the current exception. By the time of the
        // rethrow, runScreens' locals (the clean-up and the watch) have already unwound, and the
        // display is not shut down here.
        if (leavesThroughMain && leavesThroughMain()) throw;
        shutDownQuietly();
        std::fprintf(out, "Unknown Error\n");
        std::fflush(out);
        return ExitUnknownError;
    }
    return ExitNormal;
}
