#include "framework/files/config_file.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/core/memory.h"
#include "platform/file_rewrite.h"
#include "platform/host_paths.h"

namespace {

const char Header[] = "; Configuration File for \"Quillfen\"\n\n";

// One physical line of any length, without its line end: a line feed, a carriage return, or
// both, as the editor that wrote the file had it. False at the end of the file. A long line
// stays one line: splitting it would turn its tail into a setting of its own.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == '\n') return true;
        if (c == '\r') {
            int next = getc(file);
            if (next != '\n' && next != EOF) ungetc(next, file);
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return !line.empty();
}

// Comment lines and lines that hold a NUL byte (no setting has one) are never matched; a
// rewrite copies them byte for byte.
bool keptAsItIs(const std::string& line) {
    return (!line.empty() && line[0] == ';') || line.find('\0') != std::string::npos;
}

bool isTrailingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A setting line cut of its trailing white space and split at its first "=".
struct Setting {
    std::string key;
    std::string value;
};

Setting parseSetting(std::string line) {
    while (!line.empty() && isTrailingSpace(line.back())) line.pop_back();
    Setting setting;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        setting.key = std::move(line);
    } else {
        setting.key = line.substr(0, equals);
        setting.value = line.substr(equals + 1);
    }
    return setting;
}

// The empty key (a blank line) matches nothing.
bool keyMatches(const std::string& lineKey, const char* key) {
    return !lineKey.empty() && strcasecmp(lineKey.c_str(), key) == 0;
}

void writeSetting(FILE* out, const char* key, const char* value) {
    fputs(key, out);
    if (value && *value) {
        fputc('=', out);
        fputs(value, out);
    }
    fputc('\n', out);
}

} // namespace

std::unique_ptr<char[]> ConfigFile::getValue(const char* key) const {
    if (!key) return nullptr;
    // Opened afresh for every read, so a rewrite by another ConfigFile is seen.
    FILE* file = platform::openFile(fileName_.c_str(), "r");
    if (!file) return nullptr;
    std::unique_ptr<char[]> result;
    std::string line;
    while (readLine(file, line)) {
        if (keptAsItIs(line)) continue;
        Setting setting = parseSetting(std::move(line));
        if (keyMatches(setting.key, key)) {
            result.reset(strDup(setting.value.c_str()));
            break;
        }
    }
    fclose(file);
    return result;
}

int ConfigFile::setValue(const char* key, const char* value) {
    if (!key) return 0;
    // Taken before the old file is read: another program's rewrite either is already in
    // place or waits until this one is.
    platform::FileRewrite rewrite(fileName_.c_str());
    FILE* out = rewrite.out();
    if (!out) return rewrite.error() ? rewrite.error() : EIO;

    bool replaced = false;
    if (FILE* in = platform::openFile(fileName_.c_str(), "r")) {
        std::string line;
        while (readLine(in, line)) {
            if (keptAsItIs(line)) {
                fwrite(line.data(), 1, line.size(), out);
                // Even a last line without its line end gets one, or what follows would be
                // appended to it.
                fputc('\n', out);
                continue;
            }
            Setting setting = parseSetting(std::move(line));
            if (keyMatches(setting.key, key)) {
                writeSetting(out, key, value);
                replaced = true;
            } else {
                writeSetting(out, setting.key.c_str(), setting.value.c_str());
            }
        }
        fclose(in);
    } else {
        fputs(Header, out);
    }
    if (!replaced) writeSetting(out, key, value);
    // A failed write or flush keeps the old file.
    return rewrite.commit() ? 0 : rewrite.error();
}

bool ConfigFile::getBool(const char* key, bool defaultValue) const {
    std::unique_ptr<char[]> value = getValue(key);
    if (!value) return defaultValue;
    const char* v = value.get();
    if (strcasecmp(v, "ON") == 0 || strcasecmp(v, "YES") == 0 || strcmp(v, "1") == 0) return true;
    if (strcasecmp(v, "OFF") == 0 || strcasecmp(v, "NO") == 0 || strcmp(v, "0") == 0) return false;
    return defaultValue;
}

int ConfigFile::setBool(const char* key, bool flag) { return setValue(key, flag ? "On" : "Off"); }

bool ConfigFile::getInt(const char* key, int& number) const {
    std::unique_ptr<char[]> value = getValue(key);
    if (!value) return false;
    const char* p = value.get();
    if (*p < '0' || *p > '9') return false;
    // Leading digits only; a number too large for an int stops at its largest value.
    long long result = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        result = result * 10 + (*p - '0');
        if (result > INT_MAX) result = INT_MAX;
    }
    number = static_cast<int>(result);
    return true;
}

int ConfigFile::setInt(const char* key, int number) {
    char text[16];
    snprintf(text, sizeof text, "%d", number);
    return setValue(key, text);
}
