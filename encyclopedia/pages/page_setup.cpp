// The page index and the page types: loading the index, page headers, setting up a type's
// background, hot spots and text areas, opening its page file, menus and list pages.
#include <algorithm>

#include "data/texts/names.h"
#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/text_blocks.h"
#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/display/mouse.h"
#include "framework/display/screen.h"
#include "framework/files/language.h"
#include "framework/media/sprite_library.h"

namespace {

// Where the list pages of battles, features and songs say what they hold.
const Box ListCaptionBox{44, 30, 246, 390};
constexpr int ListCaptionFont = 8;

void movePointer(Point p) {
    if (graphicsSystem.mouse) graphicsSystem.mouse->moveTo(p);
}

} // namespace

void EncyclopediaBrowser::loadIndex(int fontNumber) {
    lineState = LineState{};
    loadedType = pagetype::None;
    mediaNumber = 0;
    pageOffset = 0;
    columns = 0;
    extraAreas = 0;
    pageFileSize = 0;
    font = uint8_t(fontNumber);
    indexFile.open(localizedFileName(IndexFileName));
    if (indexFile.failed()) {
        failed = 1;
        return;
    }
    indexFile.read();
    if (indexFile.failed()) {
        failed = 1;
        return;
    }
    indexSize = indexFile.size();
    index.parse(indexFile.text(), indexSize);
}

void EncyclopediaBrowser::readPageHeader() {
    PageHeader h = index.pageHeader(sectionLetter, pageNumber);
    // An offset beyond the page file names no page of it.
    if (h.offset != NoPage && h.offset > 0 && h.offset >= pageFileSize) h.offset = NoPage;
    if (h.offset != NoPage) sectionLetter = h.letter;
    mediaNumber = h.media;
    pageOffset = h.offset;
}

void EncyclopediaBrowser::setPage(int n, bool restore) {
    pageNumber = int16_t(std::clamp(n, 0, int(INT16_MAX)));
    drawFrom = cursor = columnEnd = 0;
    if (restore) restoreSaveUnders(false);
    readPageHeader();
}

void EncyclopediaBrowser::stepPage(int delta) { setPage(pageNumber + delta); }

int EncyclopediaBrowser::countPages() const { return index.countPages(sectionLetter); }

int EncyclopediaBrowser::linkTargetPage(int link) {
    if (link < 0 || link >= links.count) return -1;
    int32_t at = findLinkTarget(index.text(), index.size(), links.records[size_t(link)].text);
    uint8_t letter = 0;
    int page = 0;
    if (at < 0 || !index.linkTarget(at, letter, page)) return -1;
    sectionLetter = letter;
    return page;
}

int EncyclopediaBrowser::setupPageType(int historyDepth, bool showBackground) {
    displayIndex = 0;
    look() = 0;
    hotSpots[6].x = hotSpots[6].y = 0;
    lookFlags &= PortraitsLoaded;
    pageFont = PageFont;
    const PageTypeInfo* info = pageTypeInfo(pageType);
    if (!info) {
        showNotice("That page is not currently available", "OK");
        pageType = pagetype::Contents;
        info = pageTypeInfo(pageType);
    }
    mask() = info->mask;
    int count = info->hotSpotCount;
    for (int i = 0; i < info->pictureCount; ++i) {
        const Box& b = info->pictures[i];
        hotSpots[6 + i] = HotSpot{b.x, b.y, b.w, b.h, 0};
    }
    if (showBackground) showPicture(info->background);
    if (isListType(pageType)) look() = BackLooksNormal;
    mask() |= control::bit(control::Exit);
    // Boxes 0 to 2 always; Up, Next and Previous where the type has them.
    for (int i = 0; i < control::Count; ++i) {
        if (i > control::Back && !(mask() & control::bit(i))) continue;
        const Box& b = controlBox(i);
        int32_t flags = hotSpots[i].flags;
        hotSpots[i] = HotSpot{b.x, b.y, b.w, b.h, flags};
    }
    if (historyDepth == 0 && count == 6 && !(look() & BackLooksNormal)) {
        Viewport whole(canvas(), Box());
        whole.stipple(controlBox(control::Back), GreyColour);
        if (currentScreen) currentScreen->invalidate(controlBox(control::Back));
    }
    look() &= ~BackLooksNormal;
    if (historyDepth > 0) mask() |= control::bit(control::Back);
    if (count > 6) movePointer(Point(hotSpots[6].x + 5, hotSpots[6].y + 5));
    return count;
}

void EncyclopediaBrowser::layoutAreas() {
    noPortraitViewport = true;
    for (Box& a : areas) a = Box();
    const PageTypeInfo* info = typeInfo();
    if (pageType == pagetype::Contents || pageType == pagetype::HistoryMenu) return;
    if (!info || !info->areas) {
        showNotice("This page is currently unavailable", "Ooops!");
        areas[0] = Box(0, 0, 1, 1);
        return;
    }
    int n = std::min(info->columns + info->extraAreas, MaxAreas);
    for (int i = 0; i < n; ++i) areas[i] = info->areas[i];
    if (pageType == pagetype::Biography) {
        areas[3] = PortraitBox;
        if (!(lookFlags & PortraitsLoaded)) {
            lookFlags |= PortraitsLoaded;
            try {
                portraits = std::make_unique<SpriteLibrary>(PortraitsFileName);
            } catch (const Error&) {
                portraits.reset();  // pages show without their portraits
            }
        }
        portraitViewport = Viewport(canvas(), PortraitBox);
        noPortraitViewport = false;
    }
}

void EncyclopediaBrowser::recreateArea0(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Every Next and Previous starts area 0 afresh: the picture of that size is reused.
    if (!area0Image || area0Image->width != w || area0Image->height != h)
        area0Image = std::make_unique<KeyedImage>(w, h, 0);
    areaViewports[0] = Viewport(area0Image.get(), Box());
    areaViewports[0].clear(0);
    areaStyles[0] = std::make_unique<TextStyle>(&areaViewports[0], pageFont);
}

void EncyclopediaBrowser::openPageFile(int newColumns, int extra, int type) {
    if (type == loadedType) return;
    pageFont = PageFont;
    pageNumber = 0;
    const PageTypeInfo* info = pageTypeInfo(type);
    if (!info || !info->pageFile) {
        failed = 0;
        return;
    }
    sectionLetter = info->sectionLetter;
    previousAreaCount = columns + extraAreas;
    columns = newColumns;
    extraAreas = extra;
    if (loadedType != pagetype::None) closePageFile();
    recreateArea0(areas[0].w, areas[0].h);
    for (int i = 1; i < MaxAreas; ++i) {
        if (!hasArea(i)) continue;
        areaViewports[i] = Viewport(canvas(), areas[i]);
        areaStyles[i] = std::make_unique<TextStyle>(&areaViewports[i], pageFont);
    }
    pageFile.open(info->localized ? localizedFileName(info->pageFile) : info->pageFile);
    if (!pageFile.failed()) pageFile.read();
    failed = pageFile.failed() ? 1 : 0;
    pageFileSize = pageFile.size();
    drawFrom = cursor = columnEnd = 0;
    loadedType = uint8_t(type);
}

void EncyclopediaBrowser::closePageFile() {
    area0Image.reset();
    for (int i = 0; i < MaxAreas; ++i) {
        areaStyles[i].reset();
        areaViewports[i] = Viewport();
    }
    pageFile.close();
    loadedType = pagetype::None;
    pageFileSize = 0;
    drawFrom = cursor = columnEnd = 0;
}

void EncyclopediaBrowser::openPageType(bool noRender, bool showBackground) {
    hotSpotCount = uint8_t(setupPageType(history.depth(), showBackground));
    layoutAreas();
    if (failed) {
        running = 0;
        return;
    }
    const PageTypeInfo* info = typeInfo();
    if (!info || !info->pageFile) {
        failed = 1;
        return;
    }
    openPageFile(info->columns, info->extraAreas, pageType);
    if (failed) return;
    grabSaveUnders();
    if (!noRender) {
        render = renderPage(true);
        updateArrows();
    }
    list.reset();
    listColumns = 0;
}

void EncyclopediaBrowser::openMenu(int type) {
    pageType = uint8_t(type);
    hotSpotCount = uint8_t(setupPageType(history.depth(), true));
    closePageFile();
    render = RenderResult{};
    list.reset();
    listColumns = 0;
    portraitShown = 0;
}

void EncyclopediaBrowser::openListPage() {
    openPageType(true, true);
    if (failed) return;
    render = RenderResult{};
    list = std::make_unique<SelectionList>();
    list->build(*this, pageFont);
    listColumns = uint8_t(flowColumns());
    movePointer(Point(areas[0].x + 8, areas[0].y + 8));
    int caption = -1;
    if (pageType == pagetype::BattlesList) caption = 0;
    if (pageType == pagetype::FeaturesList) caption = 1;
    if (pageType == pagetype::SongsList) caption = 2;
    if (caption < 0) return;
    Viewport box(canvas(), ListCaptionBox);
    TextStyle style(&box, ListCaptionFont);
    style.colour = TextColour;
    style.flags = TextTransparent | TextCentreLines | TextCentreBlock | TextWordWrap;
    style.drawText(getString(int16_t(texts::ListCaption + caption)));
    if (currentScreen) currentScreen->invalidate(ListCaptionBox);
}

namespace {

struct MenuChoice {
    uint8_t menu;
    uint8_t targets[4];
    const char* unavailable;
};

const MenuChoice menuChoices[] = {
    {pagetype::WeaponsMenu,
     {pagetype::InfantryWeapons, pagetype::CavalryWeapons, pagetype::NavalWeapons, pagetype::ArtilleryWeapons},
     "Sorry, weapon text file is currently unavailable"},
    {pagetype::HistoryMenu,
     {pagetype::Chronology, pagetype::BriefHistory, pagetype::History1863, pagetype::History1861},
     "Sorry, History text file is currently unavailable"},
    {pagetype::TacticsMenu,
     {pagetype::InfantryTactics, pagetype::CavalryTactics, pagetype::NavalTactics, pagetype::ArtilleryTactics},
     "Sorry, Tactic text file is currently unavailable"},
};

const uint8_t contentsTargets[8] = {
    pagetype::BiographiesList, pagetype::WeaponsMenu, pagetype::TacticsMenu, pagetype::HistoryMenu,
    pagetype::BattlesList,     pagetype::FeaturesList, pagetype::PicturesList, pagetype::SongsList,
};

} // namespace

void EncyclopediaBrowser::choosePageHotSpot() {
    int c = chosen;
    if (pageType == pagetype::Contents) {
        if (c < choice::FirstPicture || c >= choice::FirstPicture + 8) return;
        uint8_t target = contentsTargets[c - choice::FirstPicture];
        if (isMenuType(target)) {
            openMenu(target);
        } else if (!failed) {
            pageType = target;
            openListPage();
        }
        pagingCommand = paging::Continue;
        portraitShown = 0;
        return;
    }
    for (const MenuChoice& m : menuChoices) {
        if (pageType != m.menu) continue;
        int k = c - choice::FirstPicture;
        if (k < 0 || k >= 4) {
            if (m.menu == pagetype::HistoryMenu) {
                showNotice(m.unavailable, "OK");
            } else {
                tellOverControls(m.unavailable, false);
                failed = 1;
            }
            return;
        }
        pageType = m.targets[k];
        openPageType(true, true);
        if (failed) return;
        setPage(0);
        showPageMedia();
        render = renderPage(true);
        updateArrows();
        return;
    }
    if (isListType(pageType) && list) {
        int column = c - hotSpotCount + 1;
        int row = list->highlighted(column);
        if (row == SelectionList::NoRow) return;
        int page = list->pageOf(column, row);
        uint8_t target = 0;
        switch (pageType) {
        case pagetype::BiographiesList: target = pagetype::Biography; break;
        case pagetype::BattlesList: target = pagetype::Battle; break;
        case pagetype::FeaturesList: target = pagetype::Feature; break;
        case pagetype::SongsList: target = pagetype::Song; break;
        default: showPictureRow(page); return;
        }
        pageType = target;
        pagingCommand = paging::Continue;
        openPageType(true, true);
        if (failed) return;
        setPage(page);
        showPageMedia();
        render = renderPage(true);
        updateArrows();
        return;
    }
    tellOverControls("Sorry, text file is currently unavailable", false);
}
