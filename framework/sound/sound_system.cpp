#include "framework/sound/sound_system.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/files/language.h"
#include "framework/dialogs/message_box.h"
#include "platform/host_paths.h"
#include "data/texts/names.h"

SoundSystem soundSystem;

namespace {

const char* const setupKeys[] = {"ID",     "VERSION", "NAME",  "I/O",        "DMA",
                                 "IRQ",    "MINRATE", "MAXRATE", "STEREO",   "MIXER",
                                 "SAMPLESIZE", "EXTRA", "RATE", "QUALITY"};

enum SetupKey : uint8_t {
    KeyId, KeyVersion, KeyName, KeyPort, KeyDma, KeyIrq, KeyMinRate, KeyMaxRate, KeyStereo,
    KeyMixer, KeySampleSize, KeyExtra, KeyRate, KeyQuality,
};

int defaultFailureBox(const char* message, const char* buttons) {
    return runMessageBox(nullptr, message, buttons);
}

SoundFailureBox failureBox = defaultFailureBox;

// Leading decimal digits, as the kit's set-up reader takes them.
long number(const char* text) { return strtol(text, nullptr, 10); }

// "major.minor" as the set-up program writes it ("%d.%02d"). Each part must fit its byte of
// the version word; a version out of that range is not taken.
void readVersion(const char* text, uint16_t& version) {
    char* end = nullptr;
    long major = strtol(text, &end, 10);
    long minor = 0;
    if (*end == '.') minor = strtol(end + 1, nullptr, 10);
    if (major < 0 || major > 255 || minor < 0 || minor > 255) return;
    version = uint16_t(major * 256 + minor);
}

void readExtra(const char* text, uint8_t* extra) {
    for (int i = 0; i < 8; ++i) {
        while (*text == ',' || *text == ' ' || *text == '\t') ++text;
        if (!isdigit(uint8_t(*text))) break;
        char* end = nullptr;
        extra[i] = uint8_t(strtol(text, &end, 10));
        text = end;
    }
}

} // namespace

void setSetupName(SoundSetup& setup, const char* name, size_t limit) {
    memset(setup.name, 0, sizeof setup.name);
    if (!name) return;
    memcpy(setup.name, name, std::min({strlen(name), limit, sizeof setup.name}));
}

std::string setupName(const SoundSetup& setup) { return std::string(setup.name, strnlen(setup.name, sizeof setup.name)); }

void setSoundFailureBox(SoundFailureBox box) { failureBox = box ? box : defaultFailureBox; }

uint8_t findSetupKey(const char* line) {
    for (uint8_t i = 0; i < sizeof setupKeys / sizeof setupKeys[0]; ++i)
        if (strncmp(line, setupKeys[i], strlen(setupKeys[i])) == 0) return i;
    return 255;
}

bool SoundSystem::readSetup() {
    setup = SoundSetup{};
    setup.cardId = NoCard;
    setSetupName(setup, getString(texts::NoSound), sizeof setup.name - 1);

    FILE* f = platform::openFile("sndsetup.dat", "r");
    if (!f) return false;
    char line[SetupLinePiece + 1];
    bool ok = false;
    if (fgets(line, sizeof line, f) && strncmp(line, "[SoundCard]", 11) == 0) {
        while (fgets(line, sizeof line, f)) {
            size_t n = strlen(line);
            while (n > 0 && isspace(uint8_t(line[n - 1]))) line[--n] = 0;
            char* value = strchr(line, '=');
            if (!value) continue;
            while (*value == '=' || *value == ' ' || *value == '\t') ++value;
            switch (findSetupKey(line)) {
            case KeyId: setup.cardId = uint8_t(number(value)); break;
            case KeyVersion: readVersion(value, setup.version); break;
            case KeyName: setSetupName(setup, value); break;
            case KeyPort: setup.port = uint16_t(strtoul(value, nullptr, 16)); break;
            case KeyDma: setup.dma = uint8_t(number(value)); break;
            case KeyIrq: setup.irq = uint8_t(number(value)); break;
            case KeyMinRate: setup.minRate = uint16_t(number(value)); break;
            case KeyMaxRate: setup.maxRate = uint16_t(number(value)); break;
            case KeyStereo: setup.stereo = uint8_t(number(value)); break;
            case KeyMixer: setup.mixer = uint8_t(number(value)); break;
            case KeySampleSize: setup.sampleSize = uint8_t(number(value)); break;
            case KeyExtra: readExtra(value, setup.extra); break;
            case KeyRate: rate = uint16_t(number(value)); break;
            case KeyQuality: mixerOptions.options = uint16_t(number(value)); break;
            default: break;
            }
        }
        ok = !ferror(f);
    }
    fclose(f);
    return ok;
}

void SoundSystem::sizeDmaBuffer(uint32_t& total, uint16_t& size) const {
    uint32_t base = 16416;
    if (mixerOptions.options & 1) base = setup.sampleSize == 1 ? 28704 : 41248;
    // The stereo flag comes from the set-up file: any non-zero value doubles, never shifts further.
    uint32_t bytes = uint32_t(rate) * ((uint32_t(setup.sampleSize) * 2048) << (setup.stereo ? 1 : 0)) / 44100;
    total = base + bytes + 16;
    if (total > 65500) {
        total = 65500;
        bytes = 65484 - base;
    }
    size = uint16_t(bytes);
}

void SoundSystem::start(bool readFile) {
    if (started) return;
    if (readFile) readSetup();
    const uint8_t card = setup.cardId;
    if (card == UltraSound) {
        setup.extra[2] = 1;
        setup.extra[3] = 0;
        gusHeap(gusInit(&setup));
        chanReset();
        chanInit(KitDevice::Gus, 0, 31);
        timerAddRoutine(gusService, GusServiceDivisor);
    } else if (card != NoCard) {
        freeDmaBuffer();   // held by an earlier start that failed
        const uint16_t options = mixerOptions.options;
        mixerOptions = McpOptions{};
        mixerOptions.options = options;
        mcpSelect(sdiDriverFor(card), &setup);
        uint32_t total = 0;
        uint16_t size = 0;
        sizeDmaBuffer(total, size);
        uint16_t segment = kitDosAlloc(total);
        if (segment != 0) {
            uint32_t linear = uint32_t(segment) * 16;
            mixerOptions.bufferLinear = linear;
            mixerOptions.bufferLinear2 = linear;
            mixerOptions.bufferSelector = kitMakeDescriptor(linear, total);
        }
        mixerOptions.bufferSize = size;
        mixerOptions.halfBufferSize = uint16_t(size / 2);
        mixerOptions.rate = rate;
        if (mcpInit(&mixerOptions) != 0) {
            failureBox(getString(texts::SoundCardFailed), getString(texts::Cancel));
            return;
        }
        chanReset();
        chanInit(KitDevice::Mixer, 0, 31);
    } else {
        chanReset();
        chanInit(KitDevice::Silent, 0, 31);
    }
    if (ampInit(0) != 0) {
        failureBox(getString(texts::MusicPlayerFailed), getString(texts::Cancel));
        return;
    }
    timerAddRoutine(ampTick, AmpTickDivisor);
    if (card == UltraSound) gusStart(UltraSound);
    else if (card != NoCard) mcpStart();
    chanOpen(0, 32, 0);
    started = 1;
}

void SoundSystem::stop() {
    started = 0;
    ampClose();
    chanClose();
    gusClose();
    mcpClose();
    freeDmaBuffer();
}

void SoundSystem::freeDmaBuffer() {
    if (mixerOptions.bufferLinear) {
        kitDosFree(mixerOptions.bufferLinear);
        mixerOptions.bufferLinear = mixerOptions.bufferLinear2 = 0;
    }
    if (mixerOptions.bufferSelector) {
        kitFreeDescriptor(mixerOptions.bufferSelector);
        mixerOptions.bufferSelector = 0;
    }
}

AmfModule* SoundSystem::loadMusic(const char* name) { return amfLoad(resolveDataFile(name), 0); }

void SoundSystem::playMusic(AmfModule* module, int flags) {
    if (module && module->bytes[AmfChannelCountOffset] > 16)
        chanOpen(0, module->bytes[AmfChannelCountOffset], 0);
    ampPlay(module, flags);
}

void SoundSystem::stopMusic(AmfModule*) { ampStop(); }

void SoundSystem::freeMusic(AmfModule* module) { amfFree(module); }
