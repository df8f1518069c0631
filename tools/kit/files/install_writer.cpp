#include "tools/kit/files/install_writer.h"

#include <stdexcept>

std::vector<uint8_t> buildInstallFile(const std::string& directory, const std::string& code) {
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    // The reader keeps at most 99 characters of the directory, its backslash included.
    if (dir.size() > 99) throw std::runtime_error("install directory longer than 99 characters: " + dir);
    if (dir.find('\r') != std::string::npos) throw std::runtime_error("carriage return in the install directory");
    if (code.size() > 3 || code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        throw std::runtime_error("language code must be up to three capital letters: " + code);
    // "LANGUAGE=" : the reader skips the 8 bytes after the L.
    std::string text = "PATH=" + dir + "\r\nLANGUAGE=" + code + "\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
