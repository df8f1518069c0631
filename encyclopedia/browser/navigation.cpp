// Following a text link (to a page, a map or an animation) and going back through the history.
#include <algorithm>
#include <cstring>

#include "data/texts/names.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/notice.h"
#include "framework/files/language.h"
#include "framework/graphics/viewport.h"
#include "framework/display/screen.h"

namespace {

// Media pages of the section '0': animations, then maps.
constexpr int LastAnimationPage = 6;
constexpr int FirstMapPage = 7;
constexpr int LastMapPage = 11;

// Page types a link can show a page on: those with a page file that are no lists.
bool isTextType(int type) {
    const PageTypeInfo* info = pageTypeInfo(type);
    return info && info->pageFile && !isListType(type);
}

// Sections that go back to a page of their own, by page type.
int backType(int letter) {
    switch (letter) {
    case '2': case '4': case '5': case '9': case '6': return pageTypeOfLetter(letter);
    case 'D': return pagetype::Song;
    case '8': case ':': case '?': case '@': case 'A': case 'B': case 'E': case 'F': case 'G': case 'H': case 'J':
        return pageTypeOfLetter(letter);
    default:
        return letter >= 'K' && letter <= 'P' ? pagetype::Biography : -1;
    }
}

// Sections whose one long page is shown again at page 0.
bool isLongPageSection(int letter) {
    return std::strchr("8:?@ABEFGHJ6", letter) != nullptr && letter != 0;
}

} // namespace

void EncyclopediaBrowser::followLink() {
    int link = chosen - hotSpotCount - listColumns;
    if (link < 0 || link >= links.count) return;
    savedPaging_ = pagingCommand;
    savedLook_ = lookFlags;
    savedDisplayIndex_ = displayIndex;
    uint8_t previousType = pageType;
    lookFlags &= PortraitsLoaded;
    pagingCommand = paging::Continue;
    pushCurrentPage();
    const char* text = links.records[size_t(link)].text;

    // The two tactics pages are reached through the tactics menu's choices.
    if (strcmp(text, getString(texts::CavalryTacticsLink)) == 0 || strcmp(text, getString(texts::NavalTacticsLink)) == 0) {
        pageType = pagetype::TacticsMenu;
        chosen = strcmp(text, getString(texts::CavalryTacticsLink)) == 0 ? choice::FirstPicture + 1
                                                                          : choice::FirstPicture + 2;
        choosePageHotSpot();
        return;
    }

    uint8_t keepLetter = sectionLetter;
    int page = linkTargetPage(link);
    // A song is shown on its own page, as Back shows it, not on the songs list.
    int type = page < 0 ? -1 : sectionLetter == 'D' ? int(pagetype::Song) : pageTypeOfLetter(sectionLetter);
    if (page < 0 || (sectionLetter != '0' && !isTextType(type))) {
        sectionLetter = keepLetter;
        greyControls(false);
        showNotice("Sorry, text file is currently unavailable", "OK");
        // The arrows come back in the look they had.
        restoreLinkState();
        drawControls();
        return;
    }
    if (sectionLetter == '0') {
        if (page <= LastAnimationPage)
            playAnimation(page);
        else
            showMap(page >= FirstMapPage && page <= LastMapPage ? page - FirstMapPage : MapCount - 1);
        return;
    }
    uint8_t letter = sectionLetter;
    if (type == previousType && loadedType == type) {
        recreateArea0(areas[0].w, areas[0].h);
        sectionLetter = letter;
        setPage(page);
        mask() |= control::bit(control::Back);
    } else {
        pageType = uint8_t(type);
        hotSpotCount = uint8_t(setupPageType(history.depth(), true));
        portraitShown = 0;
        layoutAreas();
        const PageTypeInfo* info = typeInfo();
        openPageFile(info->columns, info->extraAreas, type);
        if (failed) return;
        grabSaveUnders();
        list.reset();
        listColumns = 0;
        // A biography of the sections 'K' to 'P' keeps its own letter.
        sectionLetter = letter;
        setPage(page);
    }
    showPageMedia();
    render = renderPage(true);
    updateArrows();
    if (history.depth() <= 1) {
        drawBackIcon();
        look() |= BackLooksNormal;
    }
}

void EncyclopediaBrowser::openTypeAgain(int type, bool sameType) {
    if (sameType) {
        restoreSaveUnders(false);
        openPageType(true, false);
        recreateArea0(areas[0].w, areas[0].h);
    } else {
        pageType = uint8_t(type);
        portraitShown = 0;
        openPageType(true, true);
    }
}

void EncyclopediaBrowser::goBack() {
    uint8_t letter = 0, index = 0;
    int16_t page = 0;
    DisplayStarts starts{};
    uint32_t position = history.pop(letter, index, page, starts);
    pagingCommand = paging::Continue;
    int type = backType(letter);
    if (letter == 'L') {
        pageType = pagetype::PicturesList;
        openListPage();
        mask() = int32_t(control::bit(control::Exit) | control::bit(control::Contents));
        orientation() = 0;
    } else if (type < 0) {
        // A page of a kind that is never pushed: the contents, rather than a page left stale.
        openMenu(pagetype::Contents);
    } else {
        bool same = type == pageType && loadedType == type;
        openTypeAgain(type, same);
        if (failed) return;
        sectionLetter = letter;
        bool longPage = isLongPageSection(letter);
        setPage(longPage ? 0 : page);
        int32_t at = std::clamp(int32_t(std::min<uint32_t>(position, INT32_MAX)), 0, pageFileSize);
        if (letter == '9' && int32_t(position) >= pageFileSize) setPage(2);
        if (!(letter == '9' && int32_t(position) >= pageFileSize)) drawFrom = cursor = columnEnd = at;
        if (!longPage) showPageMedia();
        drawBlocks();
        displayIndex = index;
        displayStarts = starts;
        render = renderPage(true);
        if (letter == '9' && page >= 25 && page <= 39) startSong(page - 25);
    }
    updateArrows();
    if (history.depth() == 0) {
        Viewport whole(canvas(), Box());
        whole.stipple(controlBox(control::Back), GreyColour);
        if (currentScreen) currentScreen->invalidate(controlBox(control::Back));
        look() &= ~BackLooksNormal;
        mask() &= ~control::bit(control::Back);
    }
}
