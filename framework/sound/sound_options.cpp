#include "framework/sound/sound_options.h"

SoundOptions soundOptions;
