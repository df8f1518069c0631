// Language strings: the text source in data/texts and the compiled "dbdata\language.<code>".
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads a text source (format described at the top of data/texts/english.txt):
//   NUMBER: text            starts the text of that number
//   | more text             continues the text after a line break (a carriage return)
//   # comment               (only at the start of a line)
// Escapes in texts: \r line break, \s space (for a space at either end), \\ backslash,
// \xHH any byte. Throws std::runtime_error naming the line of a fault.
std::map<int, std::string> parseLanguageSource(const std::string& source);

// The compiled file: unsigned 16-bit count, count 32-bit offsets, then each text as an
// unsigned 16-bit length and its bytes. Numbers without a text get an empty one.
std::vector<uint8_t> buildLanguageFile(const std::map<int, std::string>& texts);

// Writes bytes to a host path; false on any failure.
bool writeHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
