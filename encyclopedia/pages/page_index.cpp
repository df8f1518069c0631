#include "encyclopedia/pages/page_index.h"

#include <algorithm>
#include <cstring>

#include "framework/files/byte_order.h"

namespace {

// Page 0 of these sections takes the letter and media number of the record after the header,
// when that lies near the start of the index (the biographies come first).
constexpr int32_t PageZeroMediaReach = 121;

bool pageZeroHasMedia(int letter) {
    if (letter == '4' || letter == '6' || letter == '8') return false;
    return (letter >= '0' && letter <= '9') || letter == 'D' || letter == 'L';
}

bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }

// Either the same byte, or one letter in its two cases.
bool sameLetter(int t, int k) {
    if (t == k) return true;
    return (isUpper(t) && t + 32 == k) || (isLower(t) && t - 32 == k);
}

} // namespace

void PageIndex::parse(const uint8_t* text, int32_t size) {
    text_ = text;
    size_ = text ? std::max(size, 0) : 0;
    records_.clear();
    std::fill(std::begin(starts_), std::end(starts_), 0);
    int32_t i = 0;
    while (i + 1 < size_) {
        if (text_[i] != 0 || text_[i + 1] != '@') {
            ++i;
            continue;
        }
        IndexRecord r;
        r.at = i;
        r.header = i + 2 < size_ && text_[i + 2] == 0;
        int32_t p = i + (r.header ? 3 : 2);
        // The keyword runs to its '~'. A NUL inside it means a record begins there instead.
        auto keywordEnd = [&](int32_t from) {
            for (int32_t q = from; q < size_; ++q) {
                if (text_[q] == '~') return q;
                if (text_[q] == 0) return -q - 1;
            }
            return int32_t(-size_ - 1);
        };
        int32_t end = keywordEnd(p);
        if (end < 0) {
            i = std::max(-end - 1, i + 1);
            continue;
        }
        r.keywordEnd = end;
        p = end + 1;
        if (p < size_ && text_[p] == '~') {
            int32_t end2 = keywordEnd(p + 1);
            if (end2 < 0) {
                i = std::max(-end2 - 1, i + 1);
                continue;
            }
            r.keyword2End = end2;
            p = end2 + 1;
        }
        if (p < size_) {
            r.letterAt = p;
            r.letter = text_[p];
            if (p + 7 <= size_) {
                r.complete = true;
                r.offset = bytes::le32(text_ + p + 1);
                r.media = bytes::le16(text_ + p + 5);
            }
        }
        if (r.header && r.letterAt >= 0 && isSectionLetter(r.letter) && starts_[r.letter - '0'] == 0)
            starts_[r.letter - '0'] = r.letterAt + 1;
        records_.push_back(r);
        if (r.letterAt < 0) break;
        // The binary fields are skipped, so their bytes never open a record.
        i = r.complete ? r.letterAt + 7 : size_;
    }
}

int32_t PageIndex::sectionStart(int letter) const {
    return isSectionLetter(letter) ? starts_[letter - '0'] : 0;
}

size_t PageIndex::firstRecordFrom(int32_t position) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), position,
                               [](const IndexRecord& r, int32_t p) { return r.at < p; });
    return size_t(it - records_.begin());
}

int PageIndex::entriesFrom(size_t record) const {
    int n = 0;
    for (size_t r = record; r < records_.size() && !records_[r].header; ++r) ++n;
    return n;
}

PageHeader PageIndex::pageHeader(int letter, int page) const {
    PageHeader h;
    h.letter = uint8_t(letter);
    if (!isSectionLetter(letter) || page < 0) return h;
    size_t first = firstRecordFrom(sectionStart(letter));
    if (page == 0) {
        h.offset = 0;
        if (pageZeroHasMedia(letter) && first < records_.size()) {
            const IndexRecord& r = records_[first];
            if (r.letterAt >= 0 && r.letterAt < PageZeroMediaReach && isSectionLetter(r.letter)) {
                h.letter = r.letter;
                if (r.complete) h.media = r.media;
            }
        }
        return h;
    }
    size_t target = first + size_t(page - 1);
    if (target >= records_.size()) return h;
    const IndexRecord& r = records_[target];
    if (!r.complete || r.offset == 0 || !isSectionLetter(r.letter) || r.offset > uint32_t(INT32_MAX)) return h;
    h.letter = r.letter;
    h.offset = int32_t(r.offset);
    h.media = r.media;
    return h;
}

int PageIndex::countPages(int letter) const {
    if (!isSectionLetter(letter)) return 0;
    if (letter == '6' || letter == '7' || letter == '8') return 0;
    if (letter > '9' && letter != 'D' && letter != 'L') return 0;
    return entriesFrom(firstRecordFrom(sectionStart(letter)));
}

int PageIndex::listEntries(int letter) const {
    if (!isSectionLetter(letter)) return 1;
    return entriesFrom(firstRecordFrom(sectionStart(letter))) + 1;
}

bool PageIndex::linkTarget(int32_t position, uint8_t& letter, int& page) const {
    int32_t tilde = position - 1;
    size_t r = firstRecordFrom(tilde + 1);
    if (r == 0) return false;
    --r;
    const IndexRecord& rec = records_[r];
    if (rec.keywordEnd != tilde && rec.keyword2End != tilde) return false;
    if (rec.letterAt < 0 || !isSectionLetter(rec.letter)) return false;
    letter = rec.letter;
    // The page is the count of '@' bytes before the keyword, from its section's header on: a
    // header's '@' (a NUL on both sides) starts the count again. Whatever '@' lies between, in
    // free text or in a record's numbers, counts too; the data kit writes none there.
    int n = 0;
    for (int32_t i = 0; i < tilde; ++i) {
        if (text_[i] != '@') continue;
        bool header = i > 0 && text_[i - 1] == 0 && i + 1 < size_ && text_[i + 1] == 0;
        n = header ? 0 : n + 1;
    }
    page = n;
    return true;
}

int32_t findLinkTarget(const uint8_t* text, int32_t size, const char* word) {
    if (!text || !word) return -1;
    int32_t length = int32_t(strnlen(word, 256));
    if (length == 0) return -1;
    const uint8_t* k = reinterpret_cast<const uint8_t*>(word);
    for (int32_t i = 0; i + length < size; ++i) {
        int t = text[i];
        if (!(t == k[0] || (isUpper(t) && t + 32 == k[0]))) continue;
        int32_t j = 1;
        while (j < length && sameLetter(text[i + j], k[j])) ++j;
        if (j == length && text[i + length] == '~') return i + length + 1;
    }
    return -1;
}
