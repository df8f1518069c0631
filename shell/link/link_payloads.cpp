/*
 * Packs and unpacks the link payloads byte by byte in little-endian order, and checks what
 * arrives. The decoders test type, length and value ranges and return false on any mismatch,
 * writing their output only once every check has passed. The appliers decode first and change
 * `GameOptions` only on success. `sendSetUp` connects these checks to `Link::sendCheckedMessage`,
 * so a set-up message goes out only if this machine would accept it from itself.
 */
#include "shell/link/link_payloads.h"

#include <cctype>
#include <cstring>

#include "framework/files/byte_order.h"
#include "platform/host_paths.h"
#include "shell/options/game_options.h"

namespace {

bool validSide(uint8_t side) { return side == 1 || side == 2; }

// Value-initialised, so every byte an encoder does not set is zero; the caller hands the buffer to
// the link, which owns it from then on.
uint8_t* buffer(uint16_t size) { return new uint8_t[size](); }

} // namespace

// Any type from 0 to FileMissing passes except 11 and 14, so 4 and 5 count as known here.
bool isKnownMessageType(uint8_t type) { return type <= FileMissing && type != 11 && type != 14; }

// The full-payload limit is checked before the switch, so even types that take any length (the
// default case) never exceed 64 bytes.
bool payloadLengthFits(uint8_t type, uint16_t length) {
    if (length > LinkPayloadSize) return false;
    switch (type) {
    case ScreenResult: return length == ScreenResultSize || length == MainMenuResultSize;
    case TwoPlayerSetup: return length == TwoPlayerSetupSize;
    case Side: return length == SideSize;
    case RealismChange: return length == RealismChangeSize;
    case UnitOrder: return length == UnitOrderSize;
    case ShipOrder: return length == ShipOrderSize;
    case CityBuild: return length == CityBuildSize;
    case AnswerChoice: return length == AnswerChoiceSize;
    case BattleReady: return length == BattleReadySize;
    case CampaignClock: return length == CampaignClockSize;
    case BattleUnitOrder: return length == BattleUnitOrderSize;
    case BattleClockStep: return length == BattleClockStepSize;
    case MoveUnit:
    case AssignGeneral:
    case RaiseFormation: return length == UnitPairSize;
    case Rejoin:
    case RecallSubordinates:
    case RecallAll: return length == UnitRefSize;
    default: return true;
    }
}

uint8_t* encodeScreenResult(int32_t code) {
    uint8_t* p = buffer(ScreenResultSize);
    // The cast keeps the bit pattern, so a negative code survives the round trip: -1 goes out as
    // FF FF FF FF and decodeScreenResult's int32_t cast gives -1 back.
    bytes::putLe32(p, uint32_t(code));
    return p;
}

uint8_t* encodeMainMenuResult(int32_t choice, uint8_t mode) {
    uint8_t* p = buffer(MainMenuResultSize);
    bytes::putLe32(p, uint32_t(choice));
    p[4] = mode;
    return p;
}

bool decodeScreenResult(const LinkMessage& message, ScreenResultPayload& out) {
    if (message.type != ScreenResult) return false;
    if (message.length != ScreenResultSize && message.length != MainMenuResultSize) return false;
    ScreenResultPayload r;
    r.code = int32_t(bytes::le32(message.payload));
    if (message.length == MainMenuResultSize) {
        // Only the 5-byte form carries a mode; anything other than 0 or 1 refuses the whole
        // message.
        if (message.payload[4] > 1) return false;
        r.hasMode = true;
        r.mode = message.payload[4];
    }
    out = r;
    return true;
}

// Layout: byte 0 side, bytes 1 and 2 the seed, then the settings from byte 3, one byte each.
uint8_t* encodeTwoPlayerSetup(const TwoPlayerSetupPayload& setup) {
    uint8_t* p = buffer(TwoPlayerSetupSize);
    p[0] = setup.side;
    bytes::putLe16(p + 1, setup.seed);
    std::memcpy(p + 3, setup.realism, RealismSettingCount);
    return p;
}

TwoPlayerSetupPayload twoPlayerSetupFrom(const GameOptions* options, uint16_t seed) {
    TwoPlayerSetupPayload setup;
    // XOR with 3 swaps 1 and 2: a master on side 1 gives the other machine side 2.
    setup.side = uint8_t(options->ownSide ^ 3);
    setup.seed = seed;
    for (int k = 0; k < RealismSettingCount; ++k) setup.realism[k] = options->realism[k].value();
    return setup;
}

bool decodeTwoPlayerSetup(const LinkMessage& message, TwoPlayerSetupPayload& out) {
    if (message.type != TwoPlayerSetup || message.length != TwoPlayerSetupSize) return false;
    TwoPlayerSetupPayload setup;
    setup.side = message.payload[0];
    if (!validSide(setup.side)) return false;
    setup.seed = bytes::le16(message.payload + 1);
    for (int k = 0; k < RealismSettingCount; ++k) {
        setup.realism[k] = message.payload[3 + k];
        if (setup.realism[k] > RealismLevelMax) return false;
    }
    out = setup;
    return true;
}

bool applyTwoPlayerSetup(GameOptions* options, const LinkMessage& message) {
    TwoPlayerSetupPayload setup;
    if (!decodeTwoPlayerSetup(message, setup)) return false;
    // The peer's copy names this machine's side directly; the master's own echo flips it back, so
    // a payload side of 2 leaves the master on 1.
    options->ownSide = message.fromPeer ? setup.side : uint8_t(setup.side ^ 3);
    for (int k = 0; k < RealismSettingCount; ++k) options->realism[k].set(setup.realism[k]);
    // The second generator is seeded from the first one's first draw, on both machines alike.
    seedLibraryRandom(setup.seed);
    options->random1.seed(setup.seed);
    uint32_t v = options->random1.next();
    options->random2.seed(v);
    return true;
}

uint8_t* encodeSide(uint8_t side) {
    uint8_t* p = buffer(SideSize);
    p[0] = side;
    return p;
}

namespace {

bool sideFits(const LinkMessage& message) {
    return message.type == Side && message.length == SideSize && validSide(message.payload[0]);
}

} // namespace

bool applySide(GameOptions* options, const LinkMessage& message) {
    if (!sideFits(message)) return false;
    // The payload is the sender's former side: a sender on side 1 sends 1, the receiver takes 1
    // and the sender's own echo moves it to 2.
    options->ownSide = message.fromPeer ? message.payload[0] : uint8_t(message.payload[0] ^ 3);
    return true;
}

uint8_t* encodeRealismChange(uint8_t index, uint8_t value) {
    uint8_t* p = buffer(RealismChangeSize);
    p[0] = index;
    p[1] = value;
    return p;
}

bool decodeRealismChange(const LinkMessage& message, RealismChangePayload& out) {
    if (message.type != RealismChange || message.length != RealismChangeSize) return false;
    // The index may equal RealismPresetIndex, which is one past the last single setting and stands
    // for all of them.
    if (message.payload[0] > RealismPresetIndex || message.payload[1] > RealismLevelMax) return false;
    out.index = message.payload[0];
    out.value = message.payload[1];
    return true;
}

bool applyRealismChange(GameOptions* options, const LinkMessage& message) {
    RealismChangePayload change;
    if (!decodeRealismChange(message, change)) return false;
    if (change.index == RealismPresetIndex) {
        for (RealismSetting& r : options->realism) r.set(change.value);
    } else {
        options->realism[change.index].set(change.value);
    }
    return true;
}

int sendSetUp(Link* link, uint8_t type, uint8_t* payload, uint16_t length) {
    // The check accepts a message that passes any one of the three set-up readers, tested on the
    // message as this machine's echo will see it.
    return link->sendCheckedMessage(type, payload, length, [](const LinkMessage& m) {
        TwoPlayerSetupPayload setup;
        RealismChangePayload change;
        return decodeTwoPlayerSetup(m, setup) || sideFits(m) || decodeRealismChange(m, change);
    });
}

uint8_t* encodeCampaignClock(uint16_t day, uint32_t timeOfDay) {
    uint8_t* p = buffer(CampaignClockSize);
    bytes::putLe16(p, day);
    bytes::putLe32(p + 2, timeOfDay);
    return p;
}

bool decodeCampaignClock(const LinkMessage& message, CampaignClockPayload& out) {
    if (message.type != CampaignClock || message.length != CampaignClockSize) return false;
    out.day = bytes::le16(message.payload);
    out.timeOfDay = bytes::le32(message.payload + 2);
    return true;
}

uint8_t* encodeAnswerChoice(uint8_t button) {
    uint8_t* p = buffer(AnswerChoiceSize);
    p[0] = button;
    return p;
}

bool decodeAnswerChoice(const LinkMessage& message, uint8_t& button) {
    if (message.type != AnswerChoice || message.length != AnswerChoiceSize) return false;
    button = message.payload[0];
    return true;
}

uint8_t* encodeBattleReady(bool ready) {
    uint8_t* p = buffer(BattleReadySize);
    p[0] = ready ? 1 : 0;
    return p;
}

bool decodeBattleReady(const LinkMessage& message, bool& ready) {
    if (message.type != BattleReady || message.length != BattleReadySize || message.payload[0] > 1) return false;
    ready = message.payload[0] == 1;
    return true;
}

uint8_t* encodeFileName(const char* name, uint16_t& length) {
    // The size includes the NUL: a 63-character name makes 64 bytes and fits, while a 64-character
    // name makes 65 and yields null with length 0.
    size_t size = std::strlen(name) + 1;
    if (size > LinkPayloadSize) {
        length = 0;
        return nullptr;
    }
    length = uint16_t(size);
    auto* p = new uint8_t[size];
    std::memcpy(p, name, size);
    return p;
}

bool decodeFileName(const LinkMessage& message, char* out, size_t size) {
    if (size == 0) return false;
    // The output is emptied first, so every false return leaves it as an empty string.
    out[0] = 0;
    if (message.length == 0) return true;
    // The search is limited to the payload array, so memchr never reads past it even if length is
    // out of range.
    size_t length = message.length < LinkPayloadSize ? message.length : LinkPayloadSize;
    const void* end = std::memchr(message.payload, 0, length);
    if (!end) return false;
    size_t textLength = size_t(static_cast<const uint8_t*>(end) - message.payload);
    // Refused when the text and its NUL would not both fit in out.
    if (textLength >= size) return false;
    std::memcpy(out, message.payload, textLength + 1);
    return true;
}

bool acceptablePeerFileName(const char* name, const char* pattern) {
    // The pattern's directory, up to and including its last backslash, must open the name.
    const char* patternBase = std::strrchr(pattern, '\\');
    patternBase = patternBase ? patternBase + 1 : pattern;
    // The directory prefix runs up to and including the pattern's last backslash: for
    // "SAVES\\*.SV2" it is 6 characters, compared case-insensitively; a pattern without a
    // backslash gives 0 and no prefix.
    size_t directory = size_t(patternBase - pattern);
    if (std::strlen(name) < directory) return false;
    for (size_t i = 0; i < directory; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(pattern[i])))
            return false;
    }
    const char* base = name + directory;
    // Then an 8.3 name of plain characters.
    size_t baseLength = 0, extLength = 0;
    int dots = 0;
    for (const char* p = base; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Spaces, control and non-ASCII bytes, separators, drive colons and wildcards are refused
        // outright; a second dot is refused in the next step, which also rules out "..".
        if (c <= ' ' || c >= 127 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
        if (c == '.') {
            if (++dots > 1) return false;
        } else if (dots) {
            ++extLength;
        } else {
            ++baseLength;
        }
    }
    // The base needs 1 to 8 characters and the extension at most 3, so ".SV2" alone fails; only
    // then is the pattern's name part matched against the name's.
    if (baseLength == 0 || baseLength > 8 || extLength > 3) return false;
    return platform::wildcardMatch(patternBase, base);
}
