/*
 * Lets the user pick a file name matching a path pattern from a modal box. The constructor saves
 * the screen area it will cover and splits the pattern into its parts. It then lists the matching
 * short names from the current and install directories and builds a panel with OK, Cancel, the
 * title, a name field, a scroll bar and the list. The scroll bar and the list call back into the
 * requester's scrollBy, thumbRange and chooseRow, which share topRow, count, rowsPerPage and
 * names. runFileRequester runs the box and joins the pattern's directory, the chosen name and the
 * pattern's extension back into the caller's path.
 */
#include "framework/dialogs/file_requester.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/display/graphics_system.h"
#include "framework/toolkit/label.h"
#include "framework/files/language.h"
#include "framework/core/memory.h"
#include "framework/display/mouse.h"
#include "framework/toolkit/push_button.h"
#include "framework/toolkit/scroll_bar.h"
#include "framework/toolkit/text_entry.h"
#include "platform/host_paths.h"
#include "data/texts/names.h"

namespace {

constexpr int RequesterFont = 4;

// Copies at most n characters and terminates.
void copyBounded(char* out, const char* from, size_t n) {
    // strnlen stops at n, so the source needs no terminator within n characters, but out must hold
    // n + 1 bytes.
    size_t len = strnlen(from, n);
    memcpy(out, from, len);
    out[len] = 0;
}

// An 8.3 name: at most one dot, at most 8 characters before it and 3 after. Other names cannot
// be told apart once cut at the dot, nor fit the name field.
bool isShortName(const std::string& name) {
    size_t dot = name.find('.');
    // Without a dot, "README" passes, while an empty name and a 9-character name fail.
    if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
    if (name.find('.', dot + 1) != std::string::npos) return false;
    // "A.TXT" has its dot at 1 and 5 - 1 - 1 = 3 characters after it, so it passes; ".TXT" fails
    // on dot > 0 and "ABC.DEFG" on the 4-character extension.
    return dot > 0 && dot <= 8 && name.size() - dot - 1 <= 3;
}

class RequesterScrollBar : public VerticalScrollBar {
public:
    RequesterScrollBar(Widget* parent, Box r, FileRequester* requester)
        : VerticalScrollBar(parent, r), requester_(requester) {}
    // The row state lives in the requester, so both the step and the thumb size are answered
    // there.
    void scrollBy(int32_t n) override { requester_->scrollBy(n); }
    void thumbRange(int32_t& start, int32_t& end, int32_t length) override {
        requester_->thumbRange(start, end, length);
    }

private:
    FileRequester* requester_;
};

class FileList : public Widget {
public:
    FileList(Widget* parent, Box r, FileRequester* requester) : Widget(parent, r), requester_(requester) {}

    void draw() override {
        Viewport vp = screenViewport();
        if (!vp.image) return;
        vp.clear(55);
        vp.bevel(0, 0, vp.w, vp.h, 48, 54);
        if (getFont(RequesterFont)) {
            TextStyle style(&vp, RequesterFont);
            if (requester_->count > 0) {
                int y = 2;
                int fh = requester_->fontHeight();
                // Drawing stops at whichever comes first, the page or the list's end: topRow 5,
                // rowsPerPage 7 and count 9 draw rows 5 to 8.
                int32_t last = std::min(requester_->count, requester_->topRow + requester_->rowsPerPage);
                for (int32_t i = std::max(requester_->topRow, 0); i < last; ++i, y += fh) {
                    style.setPen(Point(2, y));
                    style.drawText(requester_->names[i]);
                }
            } else {
                style.flags = TextTransparent | TextCentreLines | TextCentreBlock;
                style.drawText(getString(texts::NoFilesFound));
            }
        }
        invalidate();
    }

    void handleEvent(InputEvent* event, Dialog*) override {
        if (event->buttons == 0) return;
        // Rows start after a 2-pixel margin and are fontHeight apart, offset by the first row
        // shown: fh 10, y 25 and topRow 3 give 23 / 10 + 3 = 5. chooseRow rejects rows past the
        // list.
        int32_t row = (event->y - 2) / requester_->fontHeight() + requester_->topRow;
        requester_->chooseRow(row);
    }

private:
    FileRequester* requester_;
};

} // namespace

void splitPattern(const char* pattern, char drive[3], char directory[133], char name[9], char extension[5]) {
    drive[0] = directory[0] = name[0] = extension[0] = 0;
    if (!pattern) return;
    const char* p = pattern;
    // A drive is taken only when the second character is a colon: "C:\GAMES\*.SAV" gives "C:" and
    // continues at "\GAMES\*.SAV".
    if (p[0] && p[1] == ':') {
        copyBounded(drive, p, 2);
        p += 2;
    }
    const char* lastSep = nullptr;
    // Either slash ends the directory, and the last one found wins.
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/') lastSep = q;
    const char* base = p;
    if (lastSep) {
        // The directory keeps its trailing separator so a name can be appended directly, for
        // example "\GAMES\", and is cut at 132 characters.
        copyBounded(directory, p, std::min<size_t>(size_t(lastSep - p + 1), 132));
        base = lastSep + 1;
    }
    const char* dot = strrchr(base, '.');
    if (dot) {
        // The name is cut at the last dot and the extension keeps the dot: "*.SAV" gives name "*"
        // and extension ".SAV".
        copyBounded(name, base, std::min<size_t>(size_t(dot - base), 8));
        copyBounded(extension, dot, 4);
    } else {
        copyBounded(name, base, 8);
    }
}

FileRequester::FileRequester(Dialog* linked, Point position, const char* pattern, const char* titleText,
                             bool nameFixed)
    : Dialog(linked) {
    // Clamped so the whole box stays on the 640x480 screen: a position x of 10 gives 10 - 148 < 0,
    // so left becomes 0.
    int left = std::clamp(position.x - Width / 2, 0, 640 - Width);
    int top = std::clamp(position.y - Height / 2, 0, 480 - Height);
    savedPosition = Point(left, top);
    // The covered area is saved before any widget draws over it; the destructor pastes it back.
    savedBackground.resize(Width, Height);
    grabScreenArea(savedBackground, savedPosition);

    splitPattern(pattern, drive, directory, name, extension);
    // Only the directory and extension of the pattern are reused, so the name part (such as a
    // wildcard) is dropped and the field starts empty.
    name[0] = 0;
    title = strDup(titleText ? titleText : "");

    // The list is 112 pixels of text high: a font 8 pixels high gives 14 rows, and a font taller
    // than the list still gets one row.
    rowsPerPage = std::max(112 / fontHeight(), 1);
    listNames(pattern ? pattern : "");

    Widget** mine = allocateChildren(1);
    auto* panel = new BackdropPanel(this, Box(left, top, Width, Height), systemsprite::Toggle, 48, 54);
    mine[0] = panel;
    Widget** c = panel->allocateChildren(6);
    // The button texts are copies: the language cache may drop its own while the box is up.
    c[0] = new PushButton(panel, Box(200, 44, 88, 20), RequesterFont, 0, strDup(getString(texts::Ok)), 13, true);
    c[1] = new PushButton(panel, Box(200, 72, 88, 20), RequesterFont, -1, strDup(getString(texts::Cancel)), 27, true);
    c[2] = new TextLabel(panel, Box(8, 8, 256, 32), title, RequesterFont, TiledWith{systemsprite::Panel}, 54, 48, 240);
    // With a fixed name, nameEntry stays null, so chooseRow does not touch a cursor.
    if (nameFixed) c[3] = new TextLabel(panel, Box(8, 44, 168, 16), name, RequesterFont, 52, 54, 48, 240);
    else c[3] = nameEntry = new FileNameEntry(panel, Box(8, 44, 168, 16), name, NameLength + 1, RequesterFont);
    c[4] = new RequesterScrollBar(panel, Box(176, 64, 16, 114), this);
    c[5] = new FileList(panel, Box(8, 64, 168, 114), this);
}

FileRequester::~FileRequester() {
    // The screen is restored first, then the owned name copies and their array are freed.
    restoreScreenArea(savedBackground, savedPosition);
    for (int32_t i = 0; i < count; ++i) delete[] names[i];
    delete[] names;
    // The title label is destroyed with the children, after the text it shows.
    deleteChildren();
    delete[] title;
}

int FileRequester::fontHeight() const {
    Font* font = getFont(RequesterFont);
    // Falls back to 1 so the divisions by the height in rowsPerPage and in row picking never
    // divide by zero.
    return font && font->height > 0 ? font->height : 1;
}

void FileRequester::listNames(const char* pattern) {
    std::vector<std::string> found;
    auto collect = [&found](const char* dosPattern) {
        for (const platform::DirEntry& e : platform::listDirectory(dosPattern)) {
            // Directories and names that are not 8.3 are skipped, and the extension is dropped
            // because runFileRequester adds the pattern's own back.
            if (e.directory || !isShortName(e.name)) continue;
            found.push_back(e.name.substr(0, e.name.find('.')));
        }
    };
    collect(pattern);
    // The same pattern in the install directory; a path the lookup had to cut is not listed.
    const char* installed = pathInInstallDir(pattern);
    size_t n = strlen(installed), m = strlen(pattern);
    // The install path is searched only when it is longer than the pattern and ends with all of
    // it; an equal or shorter result is not listed again.
    if (n > m && strcmp(installed + n - m, pattern) == 0) collect(installed);
    // Sorting by unsigned byte value puts characters above 127 after ASCII, and sorting first lets
    // unique remove a name found in both directories.
    std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return uint8_t(x) < uint8_t(y);
        });
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    count = int32_t(found.size());
    // The array gets at least one value-initialised slot, so names is never null, even when no
    // file matched.
    names = new char*[found.empty() ? 1 : found.size()]();
    for (size_t i = 0; i < found.size(); ++i) names[i] = strDup(found[i].c_str());
}

void FileRequester::scrollBy(int32_t n) {
    int32_t t = topRow;
    // 1 moves up a row, -1 down a row, and any other sign a page. For example, with count 20,
    // rowsPerPage 14 and topRow 0, a page down gives 14, which is clamped to 20 - 14 = 6.
    if (n == 1) t -= 1;
    else if (n == -1) t += 1;
    else if (n > 0) t -= rowsPerPage;
    else if (n < 0) t += rowsPerPage;
    t = std::min(t, count - rowsPerPage);
    t = std::max(t, 0);
    // A redraw is requested only when the first row actually moved.
    if (t != topRow) {
        topRow = t;
        markForRedraw();
    }
}

void FileRequester::thumbRange(int32_t& start, int32_t& end, int32_t length) const {
    // When every row fits, the thumb fills the whole track.
    if (count <= rowsPerPage) {
        start = 0;
        end = length;
        return;
    }
    // The thumb is proportional: topRow 6, count 20, rowsPerPage 14 and length 100 give start 30
    // and end 30 + 70 = 100.
    start = topRow * length / count;
    end = start + rowsPerPage * length / count;
}

bool FileRequester::chooseRow(int32_t row) {
    if (row < 0 || row >= count) return false;
    // At most NameLength characters are copied, and the entry's cursor is put after the new name.
    copyBounded(name, names[row], NameLength);
    if (nameEntry) nameEntry->cursor = nameEntry->length();
    markForRedraw();
    return true;
}

int runFileRequester(char* path, const char* titleText, bool nameFixed, size_t pathSize) {
    // The box centres on the pointer, or on the screen's middle when there is no mouse.
    Point at = graphicsSystem.mouse ? graphicsSystem.mouse->position : Point(320, 240);
    // path serves both as the pattern read here and as the buffer written on OK.
    FileRequester requester(nullptr, at, path, titleText, nameFixed);
    requester.drawNow();
    int result = requester.run();
    if (result == 0) {
        // OK with an empty name counts as a cancel.
        if (!requester.name[0]) {
            result = -1;
        } else {
            // With pathSize 0 the bound is computed from the parts: directory "\GAMES\" (7) + 8 +
            // ".SAV" (4) + 1 = 20 bytes.
            size_t size = pathSize ? pathSize
                                   : strlen(requester.directory) + FileRequester::NameLength +
                                         strlen(requester.extension) + 1;
            int n = snprintf(path, size, "%s%s%s", requester.directory, requester.name, requester.extension);
            // A cut path would name another file.
            if (n < 0 || size_t(n) >= size) {
                result = -1;
                // The caller gets an empty path rather than a cut one, whenever the buffer has
                // room for the terminator.
                if (size) path[0] = 0;
            }
        }
    }
    return result;
}
