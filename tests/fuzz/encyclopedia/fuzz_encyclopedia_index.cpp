// Arbitrary files as the encyclopedia's page index: read it, read every page header of every
// section, count the pages and the list rows, and follow links with words from the input.
#include <cstdint>
#include <string>

#include "encyclopedia/pages/page_index.h"
#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/text_file.h"
#include "tests/fuzz/fuzz_input_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterFuzzDirectory();
    setNoticeHook([](const char*, const char*) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFuzzFile("dbdata/ptr.ENG", data, size);
    TextFile file;
    file.open("dbdata\\ptr.ENG");
    file.read();
    PageIndex index;
    index.parse(file.text(), file.size());
    for (int letter = '0'; letter <= 'P'; ++letter) {
        int pages = index.countPages(letter);
        int rows = index.listEntries(letter);
        int last = std::min(std::max(pages, rows) + 2, 64);
        for (int page = 0; page <= last; ++page) index.pageHeader(letter, page);
    }
    // Link words: the runs of the input between NULs, '~' and '@', at most 59 bytes.
    std::string word;
    int words = 0;
    for (size_t i = 0; i <= size && words < 64; ++i) {
        uint8_t c = i < size ? data[i] : 0;
        if (c == 0 || c == '~' || c == '@' || word.size() == 59) {
            if (!word.empty()) {
                int32_t at = findLinkTarget(file.text(), file.size(), word.c_str());
                uint8_t letter = 0;
                int page = 0;
                if (at >= 0 && index.linkTarget(at, letter, page)) index.pageHeader(letter, page);
                ++words;
            }
            word.clear();
            continue;
        }
        word += char(c);
    }
    return 0;
}
