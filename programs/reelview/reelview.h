// The animation player: one FLIC file full screen in 320 x 200, one pass or in a loop until a
// key, with the background music when asked.
#pragma once
#include <cstdio>
#include <string>

// reelview [-1] file [music]
struct ReelviewCommand {
    bool valid = false;    // false: the usage text is due
    bool loop = false;
    bool music = false;
    std::string file;
};

// An argument beginning with "-", or one of two characters beginning with "/", is a switch;
// the only switch is "1" (loop). The first other argument names the file, a second one turns
// the music on, a third one is too many.
ReelviewCommand parseReelviewCommandLine(int argc, const char* const* argv);
void printReelviewUsage(FILE* out);

// Plays the animation (the program's current directory is its data tree, when it has one; the
// file's name is taken from startDirectory first). Messages go to out once the screen is back
// in its previous mode. Returns the exit status: ExitNormal, or ExitFatalError after "Error
// in FLIC file" or an Error, or ExitUnknownError. waitForKey (when given) tells whether the
// message came from an Error or an unknown failure, after which the player is given time to
// read it.
int playReelview(const ReelviewCommand& command, const std::string& startDirectory, FILE* out,
                 bool* waitForKey = nullptr);

// The music the player plays when asked.
constexpr const char ReelviewMusic[] = "dbdata\\cryfree.amf";
