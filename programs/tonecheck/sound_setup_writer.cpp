#include "programs/tonecheck/sound_setup_writer.h"

#include <cstdarg>
#include <cstdio>

#include "framework/sound/sound_system.h"
#include "platform/file_rewrite.h"

namespace {

void line(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void line(std::string& text, const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
    text += "\r\n";
}

} // namespace

std::string soundSetupText(const SoundSystem& sound) {
    const SoundSetup& s = sound.setup;
    std::string text;
    line(text, "%s", "[SoundCard]");
    line(text, "%s=%d", "ID", s.cardId);
    line(text, "%s=%d.%02d", "VERSION", s.version / 256, s.version % 256);
    // A name of 32 characters has no terminator in the record.
    line(text, "%s=%.32s", "NAME", s.name);
    line(text, "%s=%04x", "I/O", unsigned(s.port));
    line(text, "%s=%d", "DMA", s.dma);
    line(text, "%s=%d", "IRQ", s.irq);
    line(text, "%s=%hu", "MINRATE", s.minRate);
    line(text, "%s=%hu", "MAXRATE", s.maxRate);
    line(text, "%s=%d", "STEREO", s.stereo);
    line(text, "%s=%d", "MIXER", s.mixer);
    line(text, "%s=%d", "SAMPLESIZE", s.sampleSize);
    line(text, "%s=%d,%d,%d,%d,%d,%d,%d,%d", "EXTRA", s.extra[0], s.extra[1], s.extra[2], s.extra[3], s.extra[4],
         s.extra[5], s.extra[6], s.extra[7]);
    line(text, "%s=%hu", "RATE", sound.rate);
    line(text, "%s=%d", "QUALITY", sound.mixerOptions.options);
    return text;
}

bool writeSoundSetup(const SoundSystem& sound) {
    const std::string text = soundSetupText(sound);
    platform::FileRewrite rewrite("sndsetup.dat");
    if (!rewrite.out()) return false;
    if (fwrite(text.data(), 1, text.size(), rewrite.out()) != text.size()) return false;
    return rewrite.commit();
}
