// MRK_AUDIO: what a headless run played, written to a WAV file. Not for use outside platform/.
//
// The file is 16-bit stereo PCM at the rate of the first output; output at another rate is
// converted to it (nearest frame), and the silent device's output is written as silence, so
// the file runs with the program's audio clock. Its sizes are set when the run ends; through a
// pipe, which cannot be rewound, the header goes once with the first output, its sizes the
// largest the format holds.
#pragma once
#include <cstdint>

namespace platform::detail {

// Starts a recording when MRK_AUDIO names a file; false with a message when it cannot be made.
bool audioRecordingOpen();
void audioRecordingAdd(const int16_t* stereo, uint32_t frames, uint32_t rate, bool audible);
// Completes the file (an empty recording when nothing played); later output is not kept.
void audioRecordingFinish();

} // namespace platform::detail
