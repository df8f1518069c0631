// Where a program of the game runs: its game directory, the data tree.
#pragma once

namespace platform {

// Makes the game directory the current directory: the one MRK_DATA names, else the current
// directory when it holds "install.dat", else the tree beside the program (findDataTree).
// Paths the player gave in MRK_SCRIPT, MRK_SHOTS, MRK_AUDIO and MRK_HASH stay relative to where the
// program was started, and screenshots land there by default. False, with a message on stderr
// that names the program and where it looked, when there is no tree to enter.
bool enterDataTree(const char* program);

} // namespace platform
