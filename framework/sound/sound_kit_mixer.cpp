#include "framework/sound/sound_kit_mixer.h"

#include <algorithm>
#include <vector>

void KitMixer::setDeviceRate(uint32_t rate) {
    if (rate == 0) return;
    // Keep every voice at its pitch.
    for (KitVoice& v : voices_)
        v.step = v.step * deviceRate_ / rate;
    deviceRate_ = rate;
}

void KitMixer::setOpenChannels(int count) { open_ = std::clamp(count, 0, KitChannels); }

uint64_t KitMixer::stepFor(uint32_t rate) const {
    return (uint64_t(rate) << 32) / deviceRate_;
}

void KitMixer::start(int channel, const uint8_t* data, uint32_t length, uint32_t loopStart,
                     uint32_t loopLength, uint32_t rate, uint8_t volume) {
    if (!valid(channel)) return;
    KitVoice& v = voices_[channel];
    const int8_t pan = v.pan;   // the pan belongs to the channel, not to the note
    v = KitVoice{};
    v.pan = pan;
    if (!data || length == 0) return;
    if (loopStart >= length || loopLength > length - loopStart) loopStart = loopLength = 0;
    v.data = data;
    v.length = length;
    v.loopStart = loopStart;
    v.loopLength = loopLength;
    v.step = stepFor(rate);
    v.volume = volume;
    v.playing = v.step != 0;
}

void KitMixer::setRate(int channel, uint32_t rate) {
    if (valid(channel)) voices_[channel].step = stepFor(rate);
}

void KitMixer::setVolume(int channel, uint8_t volume) {
    if (valid(channel)) voices_[channel].volume = volume;
}

void KitMixer::setPan(int channel, int pan) {
    if (valid(channel)) voices_[channel].pan = int8_t(std::clamp(pan, KitPanLeft, KitPanRight));
}

void KitMixer::stop(int channel) {
    if (valid(channel)) voices_[channel].playing = false;
}

void KitMixer::stopAll() {
    for (KitVoice& v : voices_) v.playing = false;
}

bool KitMixer::playing(int channel) const { return valid(channel) && voices_[channel].playing; }

void KitMixer::mix(int16_t* stereo, uint32_t frames) {
    mixedFrames += frames;
    // One accumulator pair a frame; a full-volume voice in the middle reaches about a
    // quarter of the 16-bit range, so a few loud voices together still fit.
    static thread_local std::vector<int32_t> acc;
    acc.assign(size_t(frames) * 2, 0);
    for (int c = 0; c < open_; ++c) {
        KitVoice& v = voices_[c];
        if (!v.playing) continue;
        const int32_t left = int32_t(v.volume) * (64 - v.pan);
        const int32_t right = int32_t(v.volume) * (64 + v.pan);
        const uint64_t end = uint64_t(v.length) << 32;
        const uint64_t loopEnd = uint64_t(v.loopStart + v.loopLength) << 32;
        int32_t* out = acc.data();
        for (uint32_t f = 0; f < frames; ++f) {
            if (v.loopLength) {
                while (v.position >= loopEnd) v.position -= uint64_t(v.loopLength) << 32;
            } else if (v.position >= end) {
                v.playing = false;
                break;
            }
            uint32_t i = uint32_t(v.position >> 32);
            uint32_t frac = uint32_t(v.position >> 16) & 0xFFFF;
            uint32_t j = i + 1;
            if (j >= v.length || (v.loopLength && j >= v.loopStart + v.loopLength))
                j = v.loopLength ? v.loopStart : i;
            int32_t a = int32_t(v.data[i]) - 128;
            int32_t b = int32_t(v.data[j]) - 128;
            int32_t s = a + (((b - a) * int32_t(frac)) >> 16);
            out[2 * f] += s * left;
            out[2 * f + 1] += s * right;
            v.position += v.step;
        }
    }
    for (size_t k = 0; k < size_t(frames) * 2; ++k)
        stereo[k] = int16_t(std::clamp(acc[k] >> 8, -32768, 32767));
}

void KitMixer::advance(uint32_t frames) {
    if (frames == 0) return;
    for (int c = 0; c < open_; ++c) {
        KitVoice& v = voices_[c];
        if (!v.playing) continue;
        if (v.loopLength) {
            // mix brings the position back into the loop before each frame and steps it after:
            // the last frame's position, brought back, then its step.
            const uint64_t loop = uint64_t(v.loopLength) << 32;
            const uint64_t loopEnd = uint64_t(v.loopStart + v.loopLength) << 32;
            uint64_t last = v.position + uint64_t(frames - 1) * v.step;
            if (last >= loopEnd) last -= ((last - loopEnd) / loop + 1) * loop;
            v.position = last + v.step;
            continue;
        }
        // A voice that plays once ends at the first frame that finds it at its end.
        const uint64_t end = uint64_t(v.length) << 32;
        if (v.position >= end) {
            v.playing = false;
            continue;
        }
        if (v.step == 0) continue;
        const uint64_t toEnd = (end - v.position + v.step - 1) / v.step;
        if (toEnd < frames) {
            v.position += toEnd * v.step;
            v.playing = false;
        } else {
            v.position += uint64_t(frames) * v.step;
        }
    }
}
