// The game program. It runs in its game directory, the data tree: the current directory when
// that holds "install.dat", else the tree beside the program; MRK_DATA names another.
#include "programs/game/game_program.h"
#include "programs/mrk/game_entries.h"

int main(int argc, char** argv) { return runGame(argc, argv, fullGameBuild); }
