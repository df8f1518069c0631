// The payloads of the link messages, packed and read field by field (little-endian), and the
// shell's appliers of the ones that change `GameOptions`. Everything read here may come from
// the peer: a reader checks the length and the ranges and reports false for a payload that no
// honest peer sends, so the caller drops it whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/link/link.h"

class GameOptions;

// Payload sizes of the catalogue.
constexpr uint16_t ScreenResultSize = 4;    // "Realism", "CampaignOrder", "Battle"
constexpr uint16_t MainMenuResultSize = 5;  // "MainMenu": choice and mode
constexpr uint16_t TwoPlayerSetupSize = 12;
constexpr uint16_t SideSize = 1;
constexpr uint16_t RealismChangeSize = 2;
constexpr uint16_t UnitOrderSize = 18;
constexpr uint16_t ShipOrderSize = 15;
constexpr uint16_t CityBuildSize = 4;
constexpr uint16_t AnswerChoiceSize = 1;
constexpr uint16_t BattleReadySize = 1;
constexpr uint16_t CampaignClockSize = 6;
constexpr uint16_t BattleUnitOrderSize = 19;
constexpr uint16_t BattleClockStepSize = 4;
constexpr uint16_t UnitPairSize = 8;  // MoveUnit, AssignGeneral, RaiseFormation
constexpr uint16_t UnitRefSize = 4;   // Rejoin, RecallSubordinates, RecallAll

// The RealismChange index that sets all nine settings at once.
constexpr uint8_t RealismPresetIndex = 9;

// Whether the catalogue gives a message of this type (4 among them: it is discarded; 5, 11, 14
// and those after FileMissing are none).
bool isKnownMessageType(uint8_t type);

// Whether a message of this type may carry this many payload bytes. Types with a fixed layout
// take exactly their size (ScreenResult 4 or 5), the names (SyncMark, SaveName, FileChosen)
// and the greetings anything up to a full payload, the rest (answers, HangUp, SaveRequest,
// FilePresent, FileMissing and 4) nothing, though a payload on them is harmless and not
// refused. A type the catalogue does not give is refused by isKnownMessageType.
bool payloadLengthFits(uint8_t type, uint16_t length);

// Each encoder returns a new[] buffer of the type's size, for Link::sendMessage.

// ScreenResult: a result code, and on "MainMenu" the mode (0 campaign, 1 battle) after it.
struct ScreenResultPayload {
    int32_t code = 0;
    bool hasMode = false;
    uint8_t mode = 0;
};
uint8_t* encodeScreenResult(int32_t code);
uint8_t* encodeMainMenuResult(int32_t choice, uint8_t mode);
// 4 bytes, or 5 with a mode of 0 or 1.
bool decodeScreenResult(const LinkMessage& message, ScreenResultPayload& out);

// TwoPlayerSetup: the side the receiving machine takes, a seed, the nine settings.
struct TwoPlayerSetupPayload {
    uint8_t side = 1;
    uint16_t seed = 0;
    uint8_t realism[9] = {};
};
uint8_t* encodeTwoPlayerSetup(const TwoPlayerSetupPayload& setup);
// The master's set-up from its options: the other machine gets the other side.
TwoPlayerSetupPayload twoPlayerSetupFrom(const GameOptions* options, uint16_t seed);
// 12 bytes, a side of 1 or 2 and every setting 0 to 4.
bool decodeTwoPlayerSetup(const LinkMessage& message, TwoPlayerSetupPayload& out);
// The options' part of applying it, the same on both machines: own side (the peer's message
// names it; the master's echo keeps the other), the nine settings, and the C library's
// generator and both game generators seeded so that both machines draw alike. False, with
// nothing changed, for a payload that fails decodeTwoPlayerSetup.
bool applyTwoPlayerSetup(GameOptions* options, const LinkMessage& message);

// Side: the sender's side before the change.
uint8_t* encodeSide(uint8_t side);
// The receiver takes the sender's former side, the sender the other one. False, with nothing
// changed, unless the byte is 1 or 2.
bool applySide(GameOptions* options, const LinkMessage& message);

// RealismChange: a setting 0 to 8 (or the preset index 9) and its level.
struct RealismChangePayload {
    uint8_t index = 0;
    uint8_t value = 0;
};
uint8_t* encodeRealismChange(uint8_t index, uint8_t value);
// 2 bytes, an index up to 9 and a level up to 4.
bool decodeRealismChange(const LinkMessage& message, RealismChangePayload& out);
// Sets the one setting, or all nine for the preset index. False, with nothing changed, for a
// payload that fails decodeRealismChange.
bool applyRealismChange(GameOptions* options, const LinkMessage& message);

// TwoPlayerSetup, Side or RealismChange, sent when its payload is one that every machine
// applies (Link::sendCheckedMessage: a machine never sends what it would refuse itself).
int sendSetUp(Link* link, uint8_t type, uint8_t* payload, uint16_t length);

// CampaignClock: day number and time of day in 1/100 s.
struct CampaignClockPayload {
    uint16_t day = 0;
    uint32_t timeOfDay = 0;
};
uint8_t* encodeCampaignClock(uint16_t day, uint32_t timeOfDay);
bool decodeCampaignClock(const LinkMessage& message, CampaignClockPayload& out);

// AnswerChoice: the index of the pressed button.
uint8_t* encodeAnswerChoice(uint8_t button);
bool decodeAnswerChoice(const LinkMessage& message, uint8_t& button);

// BattleReady: 1 when the sender can fight the battle (its work file is written), 0 when not;
// another value is no BattleReady.
uint8_t* encodeBattleReady(bool ready);
bool decodeBattleReady(const LinkMessage& message, bool& ready);

// A name with its NUL (SaveName, FileChosen, SyncMark). Null when the name and its NUL do not
// fit one message (length is then 0).
uint8_t* encodeFileName(const char* name, uint16_t& length);
// The name into out (size bytes): "" for an empty payload (a cancelled choice). False, with
// out empty, when the payload holds no NUL or the name does not fit out.
bool decodeFileName(const LinkMessage& message, char* out, size_t size);

// Whether a name that came from the peer may be opened or written here: the directory of the
// pattern (none, or the same, in any case) and then a plain name matching the rest of the
// pattern - no further directory, drive, "..", wildcard or control character, at most 8.3.
bool acceptablePeerFileName(const char* name, const char* pattern);
