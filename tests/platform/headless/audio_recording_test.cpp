// MRK_AUDIO's recording: one WAV file at the first rate, later rates converted, the silent
// device's output written as silence.
#include "platform/headless/audio_recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/files/byte_order.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::detail;

// Reads every byte of the file; the extra parentheses keep the declaration from parsing as a
// function.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stereo frames whose left and right samples are their index and its negative.
std::vector<int16_t> ramp(int frames, int from) {
    // Returns frames * 2 samples, interleaved left then right.
    std::vector<int16_t> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(int16_t(from + i));
        v.push_back(int16_t(-(from + i)));
    }
    return v;
}

class AudioRecording : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at once from sharing a file;
        // MRK_AUDIO must name it before audioRecordingOpen is called.
        path_ = fs::path(::testing::TempDir()) / ("recording_" + std::to_string(getpid()) + ".wav");
        setenv("MRK_AUDIO", path_.c_str(), 1);
    }
    void TearDown() override {
        // Finishing first closes the recording before the file is removed; the removal ignores
        // errors because some tests never make the file.
        audioRecordingFinish();
        unsetenv("MRK_AUDIO");
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    fs::path path_;
};

TEST_F(AudioRecording, KeepsTheFirstRateAndConvertsLaterOutputToIt) {
    ASSERT_TRUE(audioRecordingOpen());
    const std::vector<int16_t> first = ramp(100, 0), second = ramp(200, 1000), silent = ramp(50, 5000);
    audioRecordingAdd(first.data(), 60, 21000, true);   // in two blocks
    // 60 stereo frames are 120 samples, so the second block starts there.
    audioRecordingAdd(first.data() + 120, 40, 21000, true);
    audioRecordingAdd(second.data(), 200, 42000, true);  // twice the rate: every other frame
    audioRecordingAdd(silent.data(), 50, 21000, false);
    audioRecordingFinish();
    audioRecordingAdd(first.data(), 100, 21000, true);   // after the end: not kept

    const std::vector<uint8_t> wav = readAll(path_);
    // 100 frames at 21000, plus 200 at 42000 halved to 100, plus 50 silent, at 4 bytes a frame
    // after a 44-byte header: 1044 bytes.
    ASSERT_EQ(wav.size(), 44u + (100 + 100 + 50) * 4);
    const uint8_t* h = wav.data();
    EXPECT_EQ(std::string(h, h + 4), "RIFF");
    // The header offsets read here are 4 for the RIFF size, 22 for channels, 24 for the rate, 34
    // for bits per sample and 40 for the data size.
    EXPECT_EQ(bytes::le32(h + 4), wav.size() - 8);
    EXPECT_EQ(std::string(h + 8, h + 16), "WAVEfmt ");
    EXPECT_EQ(bytes::le16(h + 22), 2);
    EXPECT_EQ(bytes::le32(h + 24), 21000u);
    EXPECT_EQ(bytes::le16(h + 34), 16);
    EXPECT_EQ(bytes::le32(h + 40), wav.size() - 44);
    auto sample = [&](int frame, int side) { return int16_t(bytes::le16(h + 44 + frame * 4 + side * 2)); };
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(sample(i, 0), i);
        EXPECT_EQ(sample(i, 1), -i);
    }
    // Frame i of the halved block is frame 2i of the second ramp.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(sample(100 + i, 0), 1000 + 2 * i);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sample(200 + i, 0), 0);
}

TEST_F(AudioRecording, ARunThatPlaysNothingLeavesAnEmptyRecording) {
    ASSERT_TRUE(audioRecordingOpen());
    audioRecordingFinish();
    const std::vector<uint8_t> wav = readAll(path_);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(bytes::le32(wav.data() + 40), 0u);
    // With nothing added, the header still carries a nonzero rate.
    EXPECT_GT(bytes::le32(wav.data() + 24), 0u);
}

// Through a pipe the header cannot be rewritten at the end: it goes once, with the first
// output's rate and sizes as long as the format can say, and nothing follows the samples.
TEST_F(AudioRecording, APipeGetsItsHeaderOnceWithTheRecordingsRate) {
    const fs::path fifo = fs::path(::testing::TempDir()) / ("recording_" + std::to_string(getpid()) + ".fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A non-blocking read-only open of a FIFO succeeds without a writer, so the recording's open
    // for writing finds a reader and does not wait.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    setenv("MRK_AUDIO", fifo.c_str(), 1);
    ASSERT_TRUE(audioRecordingOpen());
    const std::vector<int16_t> frames = ramp(100, 7);
    audioRecordingAdd(frames.data(), 100, 21000, true);
    audioRecordingFinish();
    std::vector<uint8_t> wav(2000);
    // One read of up to 2000 bytes takes all that was written, 484 bytes here.
    const ssize_t got = read(reader, wav.data(), wav.size());
    close(reader);
    fs::remove(fifo);
    ASSERT_EQ(got, ssize_t(44 + 100 * 4));
    const uint8_t* h = wav.data();
    EXPECT_EQ(std::string(h, h + 4), "RIFF");
    EXPECT_EQ(bytes::le32(h + 24), 21000u);
    // The sizes are the largest the 32-bit fields can hold, less the header bytes before each.
    EXPECT_EQ(bytes::le32(h + 40), 0xFFFFFFFFu - 44);
    EXPECT_EQ(bytes::le32(h + 4), 0xFFFFFFFFu - 8);
    EXPECT_EQ(int16_t(bytes::le16(h + 44)), 7);
}

TEST_F(AudioRecording, AFileThatCannotBeMadeIsReported) {
    setenv("MRK_AUDIO", "/nonexistent-directory/x.wav", 1);
    // The directory does not exist, so the file cannot be created and the open reports false.
    EXPECT_FALSE(audioRecordingOpen());
}

} // namespace
