// "install.dat": the install directory on its first line (after a five-byte tag) and the
// language code on a "LANGUAGE=" line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The directory gets a trailing backslash when it has none; an empty directory means none.
std::vector<uint8_t> buildInstallFile(const std::string& directory, const std::string& code = "ENG");
