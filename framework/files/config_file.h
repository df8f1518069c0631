// The plain-text settings file ("qfn.ini"): one key=value a line, ";" comment lines, no
// sections. Keys match without regard to case; values keep theirs. Lines may end in a line
// feed, a carriage return or both. Every write rewrites the whole file through a temporary
// file of its own and then puts it in place of the settings file; programs that share the
// file take turns, so none loses another's setting.
#pragma once
#include <memory>
#include <string>

class ConfigFile {
public:
    explicit ConfigFile(const char* fileName) : fileName_(fileName ? fileName : "") {}

    // A copy of the value of the first line with the key; null when the file cannot be read
    // or no line has the key.
    std::unique_ptr<char[]> getValue(const char* key) const;
    // Sets or replaces every line with the key; a null or empty value writes the key alone.
    // Nothing is thrown: 0 when the file holds the setting, else the system's error number of
    // what failed (a full disk), the file then as it was. The caller tells the player.
    [[nodiscard]] int setValue(const char* key, const char* value);

    // "ON", "YES", "1" are true and "OFF", "NO", "0" false, in any case; else the default.
    bool getBool(const char* key, bool defaultValue) const;
    [[nodiscard]] int setBool(const char* key, bool flag);
    // True and the number when the value begins with a decimal digit; false and `number`
    // untouched otherwise.
    bool getInt(const char* key, int& number) const;
    [[nodiscard]] int setInt(const char* key, int number);

private:
    std::string fileName_;
};
