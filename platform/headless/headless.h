// The headless back-end: virtual time, scripted input, screenshots.
//
// An input script (MRK_SCRIPT names the file) is a text of one command a line; "#" starts a
// comment. Commands run in order; "wait" lets virtual time pass before the next one.
//   wait MS                 let MS milliseconds of virtual time pass
//   key NAME                press and release a key (names in keyboard.h), e.g. key Enter
//   text "WORDS"            type the characters one after another
//   move X Y                move the mouse to screen pixel (X, Y)
//   click X Y [right]       move there, press and release the left (or right) button
//   press left|right        hold a button down       release left|right   let it go
//   shot NAME               write the screen to $MRK_SHOTS/NAME.png (default: current dir)
//   await PATH [MS]         hold the script until the file PATH exists (another program's
//                           screenshot, say), MS milliseconds at the most (default 60000);
//                           the commands after it count from the moment it ends
//   await change X Y W H [MS]  hold until the screen's area (corner X Y, W x H pixels) differs
//                           from what it showed when the command came due (what a click brings
//                           up, or a message from the other program), MS at the most
//   await pixel X Y RRGGBB [MS]  hold until the screen's pixel (X, Y) shows that colour
// An await that reaches its limit says so on stderr and the script goes on.
// When the script has run out (its last command run and its last wait over) and
// MRK_SCRIPT_LIMIT virtual seconds (default 600) pass with nothing left to do, the program is
// ended with exit status 3 and a note on stderr, so that a run that waits for input it will
// never get cannot hang a test. A script that cannot be read or has an error ends the run at
// once, with exit status 4 (machine.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The largest input script MRK_SCRIPT may name, in bytes; a longer file ends the run (status 4).
constexpr size_t InputScriptLimit = 1u << 20;

// Loads a script (replacing any script not yet run). False with a message on a bad line.
bool loadInputScript(const std::string& text, std::string* error = nullptr);

// Lets virtual time pass by the given amount, yielding all along (tests).
void advanceVirtualTime(uint64_t micros);

// The visible screen through the DAC, as 8-bit RGB rows (width x height x 3).
std::vector<uint8_t> screenRgb(int* width, int* height);
// Writes the visible screen as a PNG; false when the file cannot be written or the card
// is in text mode.
bool writeScreenshot(const std::string& path);

} // namespace platform
