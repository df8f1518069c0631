// The sound set-up program: reads "sndsetup.dat" or detects the card, lets the player change
// it in the set-up dialog, writes the file, and plays a test tune until the player hears it.
#pragma once
#include <cstdio>

namespace tonecheck {

// Exit statuses, as the game's own.
constexpr int ExitNormal = 0;        // the set-up was written (card "None" included)
constexpr int ExitFatalError = 1;    // an Error ended it, or the test tune cannot be loaded
constexpr int ExitUnknownError = 2;  // anything else, or the set-up could not be written at the end
constexpr int ExitNoGameData = 6;    // no data tree to start in

constexpr const char* DefaultModule = "dbdata\\cryfree.amf";

// The test tune the command line names: the last argument that is not a switch ("-x" or "/x",
// two characters; a longer argument is a name, an absolute path included).
const char* moduleArgument(int argc, const char* const* argv);

// Everything after the platform is up, in the current directory; one of the statuses above.
// What ended it is printed to out.
int run(int argc, const char* const* argv, FILE* out = stdout);

} // namespace tonecheck
