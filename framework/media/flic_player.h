// FLIC animations (FLI and FLC, plus our LZHUF-packed chunk types 256-259). The player
// decodes one frame per call into an 8-bit image and a palette and loops through the ring
// frame; showing, palette setting and timing are the caller's.
#pragma once
#include <cstdint>

#include "framework/graphics/image.h"

struct FlicHeader {
    uint32_t size = 0;
    uint16_t magic = 0;          // 0xAF11 FLI, 0xAF12 FLC
    uint16_t frames = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t speed = 0;          // milliseconds per frame once opened, at most FlicMaxFrameDelay
    uint32_t firstFrame = 0;     // file offsets
    uint32_t secondFrame = 0;
};

// The longest a frame is shown, in milliseconds: a file's speed beyond it is taken as this.
constexpr uint32_t FlicMaxFrameDelay = 60000;

class FlicPlayer {
public:
    enum Status : int32_t { Playing = 0, Failed = -1, Ended = 1 };

    // paletteMode 0: the palette holds 8-bit components; 1: 6-bit, ready for the DAC.
    // A file that does not open, a short header or another magic leave status -1.
    FlicPlayer(const char* name, uint8_t paletteMode);
    ~FlicPlayer();
    FlicPlayer(const FlicPlayer&) = delete;
    FlicPlayer& operator=(const FlicPlayer&) = delete;

    // Decodes the next frame: frames 1 to N, the ring frame, 2 to N, the ring frame, ...
    void nextFrame();
    uint8_t* pixels() { return frame.pixels; }

    // Read directly by the caller.
    FlicHeader header;
    int32_t status = Playing;
    uint8_t paletteMode = 0;
    int32_t loopCount = 0;
    int32_t frameNumber = 0;
    uint8_t ringFrameNext = 1;
    uint8_t paletteChanged = 0;
    Image frame;
    uint8_t palette[768] = {};

    // The largest frame accepted, in pixels, and the largest frame record in bytes beyond
    // the picture's own size: a corrupt header cannot make the player allocate without end.
    static constexpr uint32_t MaxPixels = 4096u * 4096u;
    static constexpr uint32_t FrameSlack = 1u << 20;

private:
    bool readExact(void* buffer, uint32_t n);
    bool seekTo(uint32_t offset);
    void decodeChunks(const uint8_t* data, uint32_t size, uint16_t chunkCount);
    void decodeChunk(uint16_t type, const uint8_t* data, uint32_t size);
    void paletteChunk(const uint8_t* data, uint32_t size, bool sixBit);
    void deltaFlc(const uint8_t* data, uint32_t size);
    void deltaFli(const uint8_t* data, uint32_t size);
    void byteRun(const uint8_t* data, uint32_t size);
    void copyFrame(const uint8_t* data, uint32_t size);
    uint32_t maxFrameBytes() const;

    int32_t handle_ = -1;
    uint64_t fileSize_ = 0;
};
