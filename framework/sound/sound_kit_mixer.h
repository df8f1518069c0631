// The kit's software mixer: 32 channels of unsigned 8-bit mono samples at any rate, with a
// volume and a pan each, mixed with linear interpolation into 16-bit stereo frames.
#pragma once
#include <cstdint>

constexpr int KitChannels = 32;
// Pan runs from full left to full right; 0 is the middle.
constexpr int KitPanLeft = -64;
constexpr int KitPanRight = 64;

struct KitVoice {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;   // 0: plays once
    uint64_t position = 0;     // 32.32 fixed point, in samples
    uint64_t step = 0;         // 32.32 samples a frame
    uint8_t volume = 0;
    int8_t pan = 0;
    bool playing = false;
};

class KitMixer {
public:
    explicit KitMixer(uint32_t deviceRate = 22050) : deviceRate_(deviceRate ? deviceRate : 22050) {}

    void setDeviceRate(uint32_t rate);
    uint32_t deviceRate() const { return deviceRate_; }
    // Channels at or beyond the count are not mixed.
    void setOpenChannels(int count);
    int openChannels() const { return open_; }

    // Starts the sample from its beginning. A length of 0 or no data starts nothing.
    void start(int channel, const uint8_t* data, uint32_t length, uint32_t loopStart,
               uint32_t loopLength, uint32_t rate, uint8_t volume);
    void setRate(int channel, uint32_t rate);
    void setVolume(int channel, uint8_t volume);
    void setPan(int channel, int pan);
    void stop(int channel);
    void stopAll();
    bool playing(int channel) const;
    const KitVoice& voice(int channel) const { return voices_[channel]; }

    // Adds nothing for silent channels; overwrites `out` with the mix of `frames` frames.
    void mix(int16_t* stereo, uint32_t frames);
    // Moves every voice on by `frames` frames as mix does, without making a sample: where
    // nobody hears the output, each voice still ends, loops and stands where it would.
    void advance(uint32_t frames);

    // Frames mixed into samples so far (what the sound costs).
    uint64_t mixedFrames = 0;

private:
    static bool valid(int channel) { return channel >= 0 && channel < KitChannels; }
    uint64_t stepFor(uint32_t rate) const;

    uint32_t deviceRate_;
    int open_ = KitChannels;
    KitVoice voices_[KitChannels];
};
