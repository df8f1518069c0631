/*
 * Serves the game's texts and finds its data files. On first use, loadLanguage reads install.dat
 * for the install directory and language code. It then opens dbdata\language.<code>, checks the
 * file's whole offset table and keeps the open file in languageTable. getString reads texts by
 * number on demand into a 32-slot round-robin cache, which pathInInstallDir also fills with paths
 * under id -1. Data files are looked for in the current directory and then in the install
 * directory, asking through the retry hook until found. A translated text is checked against the
 * printf conversions the caller will pass before it is used as a format.
 */
#include "framework/files/language.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "platform/host_paths.h"
#include "data/texts/names.h"

LanguageTable languageTable;
StringCache stringCache;

namespace {

const char InstallFileName[] = "install.dat";
// When the language file itself is missing there is no text to ask with.
const char MissingFileFallback[] =
    "Unable to find the file\r%s\r\rPlease make it available and choose Retry.";
const char RetryButtonsFallback[] = "Retry|Cancel";

constexpr int PathBufferSize = 128;
constexpr int InstallDirectoryLimit = 99;
constexpr int InstallPathLimit = 119;
constexpr int QuestionBufferSize = 512;

// Each result of localizedFileName lasts only until the next call, which overwrites it.
char sharedNameBuffer[PathBufferSize];  // language file name and localizedFileName
char resolvedBuffer[PathBufferSize + 256];
char numberBuffer[16];
unsigned textReads = 0;

int defaultRetryHook(const char* message, const char*) { throw Error::format("%s", message); }
DataFileRetryHook retryHook = defaultRetryHook;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A file whose structure is broken is reported by its own name, before anything is taken
// from it: not as a missing file that it happens to name.
[[noreturn]] void damagedFile(const char* name, const char* what) {
    throw Error::format("%s is damaged: %s", dataFileLabel(name).c_str(), what);
}

// When install.dat cannot be opened, the install directory stays null and the code stays as it
// was. A file that is present but cut short throws.
void readInstallFile() {
    File file(platform::openFile(InstallFileName, "rb"));
    if (!file) return;
    FILE* f = file.get();
    int c = 0;
    // Skips the first five bytes. Reaching the end among them means there is no directory line.
    for (int i = 0; i < 5 && c != EOF; ++i) c = fgetc(f);
    if (c == EOF) damagedFile(InstallFileName, "it ends before its directory");

    char directory[InstallDirectoryLimit + 2];
    int length = 0;
    // Characters past the 99th are dropped, but the line is still read up to its '\r'. This leaves
    // room in the 101-byte buffer for an added backslash and the NUL.
    while ((c = fgetc(f)) != EOF && c != '\r')
        if (length < InstallDirectoryLimit) directory[length++] = char(c);
    if (c != '\r') damagedFile(InstallFileName, "its directory line has no end");

    char code[4] = {0, 0, 0, 0};
    // Scans ahead to the first 'L'. When there is none, the language code stays as it was.
    while ((c = fgetc(f)) != EOF && c != 'L') {
    }
    if (c == 'L') {
        for (int i = 0; i < 8 && c != EOF; ++i) c = fgetc(f);
        int n = 0;
        if (c != EOF) {
            // Stops after three capitals, a '\r' or the end. Any other character is skipped
            // without counting, so "G r1R" still gives "GR".
            while (n < 3 && (c = fgetc(f)) != EOF && c != '\r')
                if (c >= 'A' && c <= 'Z') code[n++] = char(c);
        }
        // A code of one to three capitals names its file ("GR": "dbdata\language.GR"); none
        // would name a file that never exists.
        if (n == 0) damagedFile(InstallFileName, "its language line names no language code");
    }

    if (length > 0) {
        // A missing trailing backslash is added, so "C:\GAME" becomes "C:\GAME\" and names can be
        // appended directly.
        if (directory[length - 1] != '\\') directory[length++] = '\\';
        directory[length] = 0;
        languageTable.installDirectory = new char[size_t(length) + 1];
        memcpy(languageTable.installDirectory, directory, size_t(length) + 1);
    }
    // Copies all four bytes, including the zero after the code, so languageTable.code stays
    // terminated.
    if (code[0]) memcpy(languageTable.code, code, sizeof code);
}

// Both readers decode little-endian bytes whatever the host's byte order, and fail on a short
// read.
bool readU16(FILE* file, uint16_t& value) {
    uint8_t b[2];
    if (fread(b, 1, 2, file) != 2) return false;
    value = bytes::le16(b);
    return true;
}

bool readU32(FILE* file, uint32_t& value) {
    uint8_t b[4];
    if (fread(b, 1, 4, file) != 4) return false;
    value = bytes::le32(b);
    return true;
}

void openLanguageFile() {
    // The name stays in sharedNameBuffer through the checks below, because damagedFile reports it
    // from there.
    snprintf(sharedNameBuffer, sizeof sharedNameBuffer, "dbdata\\language.%s", languageTable.code);
    const char* path = resolveDataFile(sharedNameBuffer);
    File file(platform::openFile(path, "rb"));
    // If the file resolves but will not open or cannot be sized, languageTable.file stays null, so
    // every text reads as "".
    if (!file) return;
    FILE* f = file.get();
    if (fseek(f, 0, SEEK_END) != 0) return;
    long size = ftell(f);
    rewind(f);

    // The whole table and every text must be in the file: a text that is not would silently
    // be empty wherever it is shown.
    uint16_t count;
    if (!readU16(f, count)) damagedFile(sharedNameBuffer, "it has no count of texts");
    // A count of 0 still allocates one element. The table then holds no texts, and getString
    // returns "" for every number.
    std::unique_ptr<uint32_t[]> offsets(new uint32_t[count ? count : 1]);
    for (unsigned i = 0; i < count; ++i)
        if (!readU32(f, offsets[i])) damagedFile(sharedNameBuffer, "its table of texts is cut short");
    for (unsigned i = 0; i < count; ++i) {
        uint16_t length;
        // The sum is taken in 64 bits so it cannot wrap. Example: offset 100 with length 10 in a
        // 111-byte file gives 112 > 111, which throws.
        if (fseek(f, long(offsets[i]), SEEK_SET) != 0 || !readU16(f, length) ||
            uint64_t(offsets[i]) + 2 + length > uint64_t(size)) {
            char what[64];
            snprintf(what, sizeof what, "text %u lies outside the file", i);
            damagedFile(sharedNameBuffer, what);
        }
    }
    // The file and table pass to languageTable only once every text has been checked. A throw
    // above closes the file and frees the offsets through their smart pointers.
    languageTable.file = file.release();
    languageTable.count = count;
    languageTable.offsets = offsets.release();
}

// Replaces the text of the slot under the cursor and advances the cursor.
const char* storeInNextSlot(char* text, int16_t id) {
    StringCache::Slot& slot = stringCache.slots[stringCache.next];
    // Frees the old text of the slot being reused, so a pointer handed out 32 stores ago is no
    // longer valid.
    delete[] slot.text;
    slot.text = text;
    // A null text leaves the slot free, since id -1 never matches a text lookup.
    slot.id = text ? id : int16_t(-1);
    stringCache.next = (stringCache.next + 1) % StringCacheSlots;
    return text;
}

// Conversion classes by argument type: 'i' int, 'l' long, 'L' long long, 'z' size_t,
// 'f' double, 'D' long double, 's' string, 'w' wide string, 'p' pointer, '?' refused.
std::string conversionClasses(const char* format) {
    std::string classes;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        // Steps onto the character after '%'. "%%" produces no class.
        ++p;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0'", *p)) ++p;
        // A '*' width or precision takes an extra int argument, so the whole format is refused.
        if (*p == '*') return "?";
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') return "?";
            while (*p >= '0' && *p <= '9') ++p;
        }
        int longs = 0;
        char size = 0;
        // Each 'l' counts, so "%lld" is class 'L'. 'h' is ignored, which makes "%hd" a plain 'i'.
        // Among the other modifiers, the last one wins.
        while (*p && strchr("hlLqjzt", *p)) {
            if (*p == 'l') ++longs;
            else if (*p != 'h') size = *p;
            ++p;
        }
        char conversion = *p;
        // A '%' at the very end of the text returns here, before the loop's ++p could step past
        // the terminator.
        if (!conversion) return "?";
        char cls;
        if (strchr("diouxXc", conversion)) {
            cls = size == 'z' || size == 'j' || size == 't' ? 'z'
                  : longs >= 2 || size == 'q' || size == 'L' ? 'L'
                  : longs == 1                               ? 'l'
                                                             : 'i';
            if (conversion == 'c' && longs) cls = '?';
        } else if (strchr("eEfFgGaA", conversion)) {
            cls = size == 'L' ? 'D' : 'f';
        } else if (conversion == 's') {
            cls = longs ? 'w' : 's';
        } else if (conversion == 'p') {
            cls = 'p';
        } else {
            // Anything else, including %n, is refused.
            cls = '?';
        }
        // One class per conversion, in order: "%s (%ld)" gives "sl" and "%d:%02d" gives "ii".
        classes += cls;
    }
    return classes;
}

} // namespace

LanguageTable::~LanguageTable() { clear(); }

// Returns the table to its state before loading, code ENG included, so the next lookup loads
// again.
void LanguageTable::clear() {
    if (file) fclose(file);
    file = nullptr;
    delete[] installDirectory;
    installDirectory = nullptr;
    delete[] offsets;
    offsets = nullptr;
    count = 0;
    loaded = false;
    memcpy(code, "ENG", 4);
}

StringCache::~StringCache() { clear(); }

void StringCache::clear() {
    for (Slot& slot : slots) {
        delete[] slot.text;
        slot.text = nullptr;
        slot.id = -1;
    }
    next = 0;
}

void loadLanguage() {
    if (languageTable.loaded) return;
    // Set before loading because loading calls back in. openLanguageFile goes through
    // resolveDataFile, which calls loadLanguage, and the missing-file question calls getString.
    // Both return at once instead of recursing. getString then finds no file open and gives "", so
    // the built-in English question is used.
    languageTable.loaded = true;
    readInstallFile();
    openLanguageFile();
}

const char* getString(int16_t number) {
    // Paths share the cache under id -1; they are never texts.
    if (number >= 0) {
        // A hit costs no read. The slot is swapped to the cursor and the cursor advances, so the
        // text lasts as long as a fresh read would.
        for (int i = 0; i < StringCacheSlots; ++i) {
            StringCache::Slot& slot = stringCache.slots[i];
            if (!slot.text || slot.id != number) continue;
            // Only slot contents change places here. No text is freed, so earlier results stay
            // valid.
            if (i != stringCache.next) std::swap(slot, stringCache.slots[stringCache.next]);
            const char* text = stringCache.slots[stringCache.next].text;
            stringCache.next = (stringCache.next + 1) % StringCacheSlots;
            return text;
        }
    }

    loadLanguage();
    LanguageTable& table = languageTable;
    // Negative numbers, numbers past the table and a missing language file all give "" without
    // using a slot.
    if (!table.file || number < 0 || number >= table.count) return "";
    uint16_t length;
    if (fseek(table.file, long(table.offsets[number]), SEEK_SET) != 0 || !readU16(table.file, length))
        return "";
    char* text = new char[size_t(length) + 1];
    // Counts file reads only; cache hits above do not add to it.
    ++textReads;
    // A short read still takes the slot under the cursor, freeing its text, and gives "".
    if (fread(text, 1, length, table.file) != length) {
        delete[] text;
        storeInNextSlot(nullptr, -1);
        return "";
    }
    text[length] = 0;
    return storeInNextSlot(text, number);
}

bool isLanguage(const char* code) {
    loadLanguage();
    return code && strcasecmp(code, languageTable.code) == 0;
}

const char* localizedFileName(const char* name) {
    loadLanguage();
    // "help" with code GR gives "help.GR". Longer results are cut at 127 characters.
    snprintf(sharedNameBuffer, sizeof sharedNameBuffer, "%s.%s", name ? name : "", languageTable.code);
    return sharedNameBuffer;
}

bool fileReadable(const char* name) { return platform::fileReadable(name); }

const char* pathInInstallDir(const char* name) {
    loadLanguage();
    const char* directory = languageTable.installDirectory ? languageTable.installDirectory : "";
    // Allocated on each call and owned by the cache once stored. Paths longer than 119 characters
    // are cut.
    char* path = new char[InstallPathLimit + 1];
    snprintf(path, InstallPathLimit + 1, "%s%s", directory, name ? name : "");
    // Id -1 keeps getString from ever matching the path. It still uses a slot like a text and is
    // freed when the cursor comes round.
    return storeInNextSlot(path, -1);
}

// Where the data file is readable now, without asking: the name itself, or the install
// directory + name in the static result buffer; null when neither.
static const char* findDataFile(const char* name) {
    // The current directory is tried first, so a file there hides the one in the install
    // directory.
    if (fileReadable(name)) return name;
    if (languageTable.installDirectory) {
        int n = snprintf(resolvedBuffer, sizeof resolvedBuffer, "%s%s", languageTable.installDirectory, name);
        // A cut path would name another file.
        if (n > 0 && size_t(n) < sizeof resolvedBuffer && fileReadable(resolvedBuffer)) return resolvedBuffer;
    }
    return nullptr;
}

const char* resolveDataFile(const char* name) {
    loadLanguage();
    if (!name) name = "";
    for (;;) {
        if (const char* found = findDataFile(name)) return found;
        // The question must take exactly one "%s", because snprintf below passes only the name.
        // Otherwise the built-in English question is used.
        const char* question = checkedFormat(texts::MissingFile, "%s", MissingFileFallback);
        // Fetched after the question, which stays valid through this one further cache lookup.
        const char* buttons = getString(texts::MissingFileButtons);
        if (!*buttons) buttons = RetryButtonsFallback;
        char message[QuestionBufferSize];
        snprintf(message, sizeof message, question, name);
        // Button 0 loops to look again. Any other button gives up, with the question as the error
        // text.
        if (retryHook(message, buttons) != 0) throw Error::format("%s", message);
    }
}

std::string dataFileLabel(const char* name) {
    if (!name) name = "";
    const char* found = findDataFile(name);
    // Uses the readable file when there is one, else the name as asked. The retry hook is never
    // called.
    std::string host = platform::hostPath(found ? found : name);
    // A relative host path gets the current directory in front, so the label shows where the file
    // was looked for.
    if (host.empty() || host[0] != '/') host = platform::currentDirectory() + "/" + host;
    return std::string(name) + " (" + host + ")";
}

bool openDataFile(std::fstream& stream, const char* name, std::ios::openmode mode) {
    // Resolved first, so a missing file the user gives up on throws before the umask is touched.
    std::string path = platform::hostPath(resolveDataFile(name));
    // New files get rw-r--r--, as the umask of a normal user leaves them.
    mode_t old = umask(022);
    // umask is process-wide, so it is restored straight after the open.
    stream.open(path, mode);
    umask(old);
    return stream.good();
}

FILE* fopenDataFile(const char* name, const char* mode) {
    return platform::openFile(resolveDataFile(name), mode);
}

int openDataFileHandle(const char* name, int flags) {
    std::string path = platform::hostPath(resolveDataFile(name));
    return platform::openHostFile(path.c_str(), flags, nullptr, 0644);
}

void setDefaultExtension(char* out, const char* name, const char* extension, bool force) {
    // memmove lets out and name be the same buffer. out must have room for the name plus the
    // extension.
    if (name) memmove(out, name, strlen(name) + 1);
    // A backslash wins over a later '/' or ':', since each separator is looked for only when the
    // one before it is absent.
    const char* component = strrchr(out, '\\');
    if (!component) component = strrchr(out, '/');
    if (!component) component = strrchr(out, ':');
    component = component ? component + 1 : out;
    // The first dot in the last component counts. Forcing ".x" onto "a.b.c" gives "a.x", while
    // "dir.d\file" has no dot in its component and gets the extension appended.
    char* dot = strchr(const_cast<char*>(component), '.');
    if (!dot)
        strcat(out, extension);
    else if (force)
        strcpy(dot, extension);
}

const char* ordinalSuffix(int number) {
    if (number < 0) return "th";
    // Every number from 10 to 19 takes "th", so 11, 12 and 13 do too; 21 gives "st" and 22 gives
    // "nd".
    if (number >= 10 && number <= 19) return "th";
    switch (number % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

const char* numberText(int number) {
    static const char* const Roman[21] = {"0",   "I",    "II",   "III",   "IV",  "V",   "VI",
                                          "VII", "VIII", "IX",   "X",     "XI",  "XII", "XIII",
                                          "XIV", "XV",   "XVI",  "XVII",  "XVIII", "XIX", "XX"};
    // 0 gives "0"; 1 to 20 give numerals from the table.
    if (number >= 0 && number <= 20) return Roman[number];
    // Negative numbers take "th", so -3 gives "-3th". The buffer is overwritten by the next call.
    snprintf(numberBuffer, sizeof numberBuffer, "%d%s", number, ordinalSuffix(number));
    return numberBuffer;
}

bool formatMatches(const char* text, const char* expected) {
    if (!text || !expected) return false;
    std::string have = conversionClasses(text);
    // A refused conversion in the text fails even when the expected format has one too. "%s (%d)"
    // against "%s (%ld)" fails because "si" differs from "sl".
    return have.find('?') == std::string::npos && have == conversionClasses(expected);
}

const char* checkedFormat(int16_t number, const char* expected, const char* fallback) {
    const char* text = getString(number);
    // An empty text, from a missing number or a missing language file, also falls back.
    return *text && formatMatches(text, expected) ? text : fallback;
}

void setDataFileRetryHook(DataFileRetryHook hook) { retryHook = hook ? hook : defaultRetryHook; }

void resetLanguageForTest() {
    languageTable.clear();
    stringCache.clear();
    textReads = 0;
}

unsigned languageTextReadsForTest() { return textReads; }
