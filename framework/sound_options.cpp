#include "framework/sound_options.h"

SoundOptions soundOptions;
