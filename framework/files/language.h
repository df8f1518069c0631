// Language strings, "install.dat" and data-file lookup.
//
// Screens, buttons and questions hold only text numbers; the texts live in
// "dbdata\language.<code>", read through a small cache. "install.dat" in the current directory
// names the install directory (where data files are looked for after the current directory)
// and the language code.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

struct LanguageTable {
    char code[4] = {'E', 'N', 'G', 0};
    char* installDirectory = nullptr;  // ends in a backslash; null when none
    FILE* file = nullptr;              // null when the language file failed to open
    uint16_t count = 0;
    uint32_t* offsets = nullptr;
    bool loaded = false;

    LanguageTable() = default;
    LanguageTable(const LanguageTable&) = delete;
    LanguageTable& operator=(const LanguageTable&) = delete;
    ~LanguageTable();
    void clear();
};

constexpr int StringCacheSlots = 32;

struct StringCache {
    struct Slot {
        char* text = nullptr;
        int16_t id = -1;  // -1: free, or a path from pathInInstallDir
    };
    Slot slots[StringCacheSlots];
    int next = 0;  // the slot to be replaced next

    StringCache() = default;
    StringCache(const StringCache&) = delete;
    StringCache& operator=(const StringCache&) = delete;
    ~StringCache();
    void clear();
};

extern LanguageTable languageTable;
extern StringCache stringCache;

// Loads "install.dat" and opens the language file, once.
void loadLanguage();

// The text of a number; "" when there is no such text. Valid for at least the next 31 calls
// of getString and pathInInstallDir.
const char* getString(int16_t number);

bool isLanguage(const char* code);
// name + "." + language code, in a static buffer shared with the language file's name.
const char* localizedFileName(const char* name);

// A name for platform::openFile under which the data file is readable: the name itself, or
// the install directory + name. When neither is readable the user is asked to make the file
// available (retry hook); giving up throws an Error. Never returns null.
const char* resolveDataFile(const char* name);
bool fileReadable(const char* name);
// A data file as an error names it: the name the game asked for and the file on this machine
// ("art\mice.SPR (/home/player/game/art/mice.SPR)"). Never asks for the file.
std::string dataFileLabel(const char* name);
// Install directory + name, held in the string cache like a text. At most 119 characters.
const char* pathInInstallDir(const char* name);

bool openDataFile(std::fstream& stream, const char* name, std::ios::openmode mode);
FILE* fopenDataFile(const char* name, const char* mode);
int openDataFileHandle(const char* name, int flags);  // POSIX open flags; -1 on failure

// Copies name to out (when name is given), then appends the extension (with its ".") when
// the last path component has none, or replaces the existing one when force is set.
void setDefaultExtension(char* out, const char* name, const char* extension, bool force);

// "st", "nd", "rd" or "th" for the number.
const char* ordinalSuffix(int number);
// Roman numerals up to XX, then "21st", "104th"...; static buffer.
const char* numberText(int number);

// True when the printf conversions of a text (a language text about to be used as a format)
// are exactly those of the expected format, compared by argument type ("%s", "%d:%02d",
// "%s (%ld)"). "%%" is free; "%n" and "*" widths never pass.
bool formatMatches(const char* text, const char* expected);
// getString(number) when it takes exactly the expected conversions, else the fallback.
const char* checkedFormat(int16_t number, const char* expected, const char* fallback);

// The question asked when a data file is missing: returns the pressed button (0 retries).
// The message box fills this in; until it does, the default throws the question as an
// Error, which is also what giving up does.
using DataFileRetryHook = int (*)(const char* message, const char* buttons);
void setDataFileRetryHook(DataFileRetryHook hook);

// For tests: forget the loaded tables and the cache, so the next call loads again.
void resetLanguageForTest();
// For tests: how many texts have been read from the language file so far.
unsigned languageTextReadsForTest();
