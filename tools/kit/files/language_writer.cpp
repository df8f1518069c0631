#include "tools/kit/files/language_writer.h"

#include <cstdio>
#include <stdexcept>

#include "framework/files/byte_order.h"

namespace {

[[noreturn]] void fault(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string& raw, int line) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x80) fault(line, "bytes above 127 must be written as \\xHH");
        if (c < 0x20 && c != '\t') fault(line, "control character in text");
        if (c != '\\') {
            out += char(c);
            continue;
        }
        if (++i >= raw.size()) fault(line, "lone backslash at the end");
        switch (raw[i]) {
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        case '\\': out += '\\'; break;
        case 'x': {
            int hi = i + 1 < raw.size() ? hexDigit(raw[i + 1]) : -1;
            int lo = i + 2 < raw.size() ? hexDigit(raw[i + 2]) : -1;
            if (hi < 0 || lo < 0) fault(line, "\\x needs two hexadecimal digits");
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default: fault(line, std::string("unknown escape \\") + raw[i]);
        }
    }
    return out;
}

} // namespace

std::map<int, std::string> parseLanguageSource(const std::string& source) {
    std::map<int, std::string> texts;
    int current = -1;
    int lineNumber = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[0] == '#') continue;
        if (line[first] == '|') {
            if (current < 0) fault(lineNumber, "continuation without a text");
            std::string rest = line.substr(first + 1);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            texts[current] += '\r' + unescape(rest, lineNumber);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || first != 0) fault(lineNumber, "expected \"NUMBER: text\"");
        std::string digits = line.substr(0, colon);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            fault(lineNumber, "bad text number \"" + digits + "\"");
        int number = std::stoi(digits);
        if (number > 32767) fault(lineNumber, "text number above 32767");
        if (texts.count(number)) fault(lineNumber, "text " + digits + " given twice");
        std::string rest = line.substr(colon + 1);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        texts[number] = unescape(rest, lineNumber);
        current = number;
    }
    for (const auto& [number, text] : texts)
        if (text.size() > 0xFFFF) throw std::runtime_error("text " + std::to_string(number) + " is too long");
    return texts;
}

std::vector<uint8_t> buildLanguageFile(const std::map<int, std::string>& texts) {
    size_t count = texts.empty() ? 0 : size_t(texts.rbegin()->first) + 1;
    if (count > 0xFFFF) throw std::runtime_error("too many texts");
    std::vector<uint8_t> out(2 + 4 * count);
    bytes::putLe16(out.data(), uint16_t(count));
    // Every number without a text shares one empty entry.
    uint32_t emptyOffset = 0;
    auto append = [&out](const std::string& text) {
        uint32_t offset = uint32_t(out.size());
        bytes::appendLe16(out, uint32_t(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        return offset;
    };
    for (size_t n = 0; n < count; ++n) {
        auto found = texts.find(int(n));
        uint32_t offset;
        if (found != texts.end()) {
            offset = append(found->second);
        } else {
            if (!emptyOffset) emptyOffset = append("");
            offset = emptyOffset;
        }
        bytes::putLe32(out.data() + 2 + 4 * n, offset);
    }
    return out;
}

bool writeHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}
