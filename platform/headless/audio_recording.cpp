#include "platform/headless/audio_recording.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_paths.h"
#include "platform/machine.h"

namespace platform::detail {
namespace {

constexpr uint32_t EmptyRecordingRate = 22050;
constexpr uint32_t HeaderBytes = 44;

struct Recording {
    FILE* file = nullptr;
    // A pipe is not: its header goes once, when the first output gives the rate, with the
    // largest sizes (a stream's length is not known before it ends).
    bool seekable = false;
    uint32_t fileRate = 0;       // 0 until the first output
    uint64_t framesWritten = 0;
    // The current run of output at one rate: frames in, frames written for it.
    uint32_t segmentRate = 0;
    uint64_t segmentIn = 0;
    uint64_t segmentOut = 0;
    std::vector<int16_t> converted;
};

Recording& recording() {
    // Never destroyed: the sound system's own static destructor still mixes its last frames.
    static Recording* r = new Recording;
    return *r;
}

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

void writeHeader(Recording& r) {
    const uint32_t rate = r.fileRate ? r.fileRate : EmptyRecordingRate;
    const bool streamed = !r.seekable && r.fileRate;
    const uint64_t data = streamed ? UINT64_MAX : r.framesWritten * 4;
    const uint32_t dataBytes = data > 0xFFFFFFFFull - HeaderBytes ? 0xFFFFFFFFu - HeaderBytes : uint32_t(data);
    uint8_t h[HeaderBytes] = {};
    memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);   // PCM
    put16(h + 22, 2);
    put32(h + 24, rate);
    put32(h + 28, rate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    if (r.seekable) fseek(r.file, 0, SEEK_SET);
    fwrite(h, 1, sizeof h, r.file);
    if (r.seekable) fseek(r.file, 0, SEEK_END);
}

} // namespace

bool audioRecordingOpen() {
    Recording& r = recording();
    audioRecordingFinish();
    r = Recording();
    const char* path = getenv("MRK_AUDIO");
    if (!path || !*path) return true;
    std::string why;
    r.file = openHostStream(path, "wb", &why);
    if (!r.file) {
        sayOnStderr("cannot write the audio recording %s: %s", path, why.c_str());
        return false;
    }
    r.seekable = fseek(r.file, 0, SEEK_CUR) == 0;
    if (r.seekable) writeHeader(r);
    return true;
}

void audioRecordingAdd(const int16_t* stereo, uint32_t frames, uint32_t rate, bool audible) {
    Recording& r = recording();
    if (!r.file || frames == 0 || rate == 0) return;
    if (r.fileRate == 0) {
        r.fileRate = rate;
        if (!r.seekable) writeHeader(r);
    }
    if (rate != r.segmentRate) {
        r.segmentRate = rate;
        r.segmentIn = r.segmentOut = 0;
    }
    // Output frame k of the segment is input frame k * rate / fileRate.
    const uint64_t in = r.segmentIn + frames;
    const uint64_t target = in * r.fileRate / rate;
    r.converted.clear();
    for (uint64_t k = r.segmentOut; k < target; ++k) {
        uint64_t source = k * rate / r.fileRate;
        source = source < r.segmentIn ? 0 : source - r.segmentIn;
        if (source >= frames) source = frames - 1;
        r.converted.push_back(audible ? stereo[source * 2] : int16_t(0));
        r.converted.push_back(audible ? stereo[source * 2 + 1] : int16_t(0));
    }
    // Little-endian samples whatever the host.
    std::vector<uint8_t> bytes(r.converted.size() * 2);
    for (size_t i = 0; i < r.converted.size(); ++i) put16(&bytes[i * 2], uint16_t(r.converted[i]));
    fwrite(bytes.data(), 1, bytes.size(), r.file);
    r.framesWritten += target - r.segmentOut;
    r.segmentIn = in;
    r.segmentOut = target;
}

void audioRecordingFinish() {
    Recording& r = recording();
    if (!r.file) return;
    // A pipe's header went with the first output; an empty recording's goes now.
    if (r.seekable || r.fileRate == 0) writeHeader(r);
    fclose(r.file);
    r.file = nullptr;
}

} // namespace platform::detail
