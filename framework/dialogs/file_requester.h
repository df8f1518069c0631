// The file requester: a box with a title, a name field, a sorted list of the files matching
// a pattern (current and install directory together) with a scroll bar, and OK and Cancel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/image.h"

class TextEntry;

class FileRequester : public Dialog {
public:
    static constexpr int Width = 296;
    static constexpr int Height = 186;
    static constexpr int NameLength = 8;

    Image savedBackground;
    Point savedPosition;
    char drive[3] = {};
    char directory[133] = {};
    char name[NameLength + 1] = {};
    char extension[5] = {};
    int32_t topRow = 0;
    int32_t count = 0;
    int32_t rowsPerPage = 1;
    char** names = nullptr;   // count sorted names without duplicates, owned
    char* title = nullptr;    // owned copy
    TextEntry* nameEntry = nullptr;   // null when the name is fixed

    // Centred on the position, kept on the screen. The name field is a label when the name
    // is fixed, else an entry for up to 8 letters, digits and "_".
    FileRequester(Dialog* linkedParent, Point position, const char* pattern, const char* title, bool nameFixed);
    ~FileRequester() override;

    // Moves the first row shown; n as the scroll bar passes it.
    void scrollBy(int32_t n);
    void thumbRange(int32_t& start, int32_t& end, int32_t trackLength) const;
    // Copies the name of that row into the name field; false when there is no such row.
    bool chooseRow(int32_t row);
    int fontHeight() const;

private:
    void listNames(const char* pattern);
};

// The pattern splits into drive, directory, name and extension, each cut to its field
// (2, 132, 8 and 4 characters).
void splitPattern(const char* pattern, char drive[3], char directory[133], char name[9], char extension[5]);

// Lets the user choose a file matching the pattern in path; on OK with a name, path receives
// the pattern's directory, the name and the pattern's extension and the result is 0;
// otherwise -1. pathSize bounds the copy; 0 trusts the caller's buffer to hold the pattern's
// directory, 8 characters and the extension.
int runFileRequester(char* path, const char* title, bool nameFixed, size_t pathSize = 0);
