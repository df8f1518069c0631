#include "encyclopedia/browser/encyclopedia_browser.h"

#include <algorithm>

#include "encyclopedia/browser/hot_spot_button.h"
#include "encyclopedia/lists/selection_list.h"
#include "encyclopedia/text/notice.h"
#include "framework/core/error.h"
#include "framework/display/graphics_system.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"
#include "framework/sound/music_jukebox.h"
#include "shell/options/game_options.h"

namespace {

EncyclopediaPassHook passHook = nullptr;

// The six controls along the bottom of every page.
const Box controlBoxes[control::Count] = {
    {512, 407, 57, 52}, {420, 407, 57, 52}, {341, 407, 57, 52},
    {234, 407, 57, 52}, {156, 407, 57, 53}, {64, 407, 57, 52},
};

// The fades of a picture that failed to load, undone so a message can be read.
constexpr int FadeBackSteps = 20;

} // namespace

uint8_t combineStatus(bool atStart, bool pageEnd, bool textEnd) {
    using namespace renderstatus;
    if (atStart && (pageEnd || textEnd)) return Both;
    if (atStart) return AtStart;
    if (textEnd) return TextEnd;
    if (pageEnd) return PageEnd;
    return More;
}

void setEncyclopediaPassHook(EncyclopediaPassHook hook) { passHook = hook; }

EncyclopediaBrowser::EncyclopediaBrowser() = default;

// A song of a page never outlives the encyclopedia, however it was left.
EncyclopediaBrowser::~EncyclopediaBrowser() { endNamedSong(); }

Image* EncyclopediaBrowser::canvas() {
    if (currentScreen && currentScreen->image && currentScreen->image->image) return currentScreen->image->image;
    // Without a screen (tools, benchmarks) the pages go on a picture of the browser's own.
    if (!ownCanvas_) ownCanvas_ = std::make_unique<Image>(640, 480);
    return ownCanvas_.get();
}

Viewport* EncyclopediaBrowser::areaViewport(int n) {
    if (n < 0 || n >= MaxAreas || !areaStyles[n]) return nullptr;
    return &areaViewports[n];
}

TextStyle* EncyclopediaBrowser::areaStyle(int n) {
    if (n < 0 || n >= MaxAreas) return nullptr;
    return areaStyles[n].get();
}

// --- The loop ------------------------------------------------------------------------------------

void EncyclopediaBrowser::init() {
    for (Image& i : saveUnders) i.resize(0, 0);
    pageType = pagetype::Contents;
    noPortraitViewport = true;
    pageFont = PageFont;
    pagingCommand = paging::Continue;
    running = 1;
    list.reset();
    listColumns = 0;
    render = RenderResult{};
    lookFlags = 0;
    portraitShown = 0;
    displayStarts.fill(0);
    displayIndex = 0;
    layoutAreas();
    loadIndex(PageFont);
    if (failed) {
        greyControls(false);
        showNotice("Text file currently unavailable", "ok");
        drawControls();
        running = 0;
        return;
    }
    openMenu(pagetype::Contents);
    if (!failed) {
        try {
            icons = std::make_unique<SpriteLibrary>(IconsFileName);
        } catch (const Error& e) {
            showNotice(e.message() ? e.message() : IconsFileName, "OK");
            failed = 1;
        }
        namedSongPlaying = 0;
    }
    if (failed) running = 0;
}

uint8_t EncyclopediaBrowser::runDialog() {
    PageDialog dialog;
    if (listColumns > 0) {
        buildListDialog(dialog, hotSpotCount, listColumns, hotSpots, list.get(), areas);
    } else {
        buildPageDialog(dialog, hotSpotCount, render.links, hotSpots, links);
        if (hotSpotCount == 6) syncArrowIcons();
    }
    while (!dialog.closing()) dialog.step();
    choicePointer = dialog.choicePointer;
    return dialog.choice;
}

void EncyclopediaBrowser::run() {
    while (running == 1) {
        if (passHook) passHook(*this);
        blitArea0();
        act(runDialog());
        if (failed) running = 0;
    }
    closePageFile();
    list.reset();
    listColumns = 0;
    indexFile.close();
    index.parse(nullptr, 0);
    portraits.reset();
    icons.reset();
    noPortraitViewport = true;
    endNamedSong();
}

namespace {

// The page one level up; -1 for none.
int upTarget(int type) {
    using namespace pagetype;
    switch (type) {
    case Biography: return BiographiesList;
    case Battle: return BattlesList;
    case Chronology:
    case History1863:
    case BriefHistory:
    case History1861: return HistoryMenu;
    case Feature: return FeaturesList;
    case ArtilleryWeapons:
    case InfantryWeapons:
    case CavalryWeapons:
    case NavalWeapons: return WeaponsMenu;
    case CavalryTactics:
    case NavalTactics:
    case InfantryTactics:
    case ArtilleryTactics: return TacticsMenu;
    case Song: return SongsList;
    default: return -1;
    }
}

} // namespace

void EncyclopediaBrowser::act(uint8_t c) {
    chosen = c;
    switch (c) {
    case choice::Exit:
        running = 0;
        endNamedSong();
        break;
    case choice::Contents:
        endNamedSong();
        openMenu(pagetype::Contents);
        break;
    case choice::Back:
        goBack();
        // A song that going back started plays on to its end.
        endNamedSong();
        break;
    case choice::Up: {
        endNamedSong();
        int up = upTarget(pageType);
        if (isListType(up)) {
            pageType = uint8_t(up);
            openListPage();
        } else if (isMenuType(up)) {
            openMenu(up);
        } else {
            pageType = pagetype::BiographiesList;
            failed = 1;
        }
        break;
    }
    case choice::Next:
        endNamedSong();
        nextPage();
        break;
    case choice::Previous:
        endNamedSong();
        previousPage();
        break;
    default:
        endNamedSong();
        if (failed) break;
        if (c >= hotSpotCount + listColumns)
            followLink();
        else
            choosePageHotSpot();
        break;
    }
    if (failed) running = 0;
}

void EncyclopediaBrowser::endNamedSong() {
    if (!namedSongPlaying) return;
    if (gameOptions && gameOptions->jukebox) gameOptions->jukebox->endNamedSong();
    namedSongPlaying = 0;
}

void EncyclopediaBrowser::pushCurrentPage() {
    int32_t position = drawFrom;
    if (columns > 0) position = std::min(position, columnEnd);
    history.push(sectionLetter, displayIndex, uint32_t(std::max(position, 0)), pageNumber, displayStarts);
}

// --- Controls --------------------------------------------------------------------------------------

void EncyclopediaBrowser::drawIcon(int hotSpot, int sprite) {
    Image* image = canvas();
    if (!icons || !image || hotSpot < 0 || hotSpot >= control::Count) return;
    const Box& b = controlBoxes[hotSpot];
    Viewport box(image, b);
    try {
        icons->drawCentred(box, sprite);
    } catch (const Error&) {
        return;  // a library without that icon leaves the picture's own
    }
    if (currentScreen) currentScreen->invalidate(b);
}

void EncyclopediaBrowser::drawBackIcon() { drawIcon(control::Back, icon::Back); }

void EncyclopediaBrowser::greyControls(bool keepBack) {
    Image* image = canvas();
    Viewport whole(image, Box());
    for (int i = 0; i < control::Count; ++i) {
        if (!enabled(i) || (keepBack && i == control::Back)) continue;
        whole.stipple(controlBoxes[i], GreyColour);
        if (currentScreen) currentScreen->invalidate(controlBoxes[i]);
    }
    if (currentScreen) currentScreen->update();
}

void EncyclopediaBrowser::drawControls() {
    for (int i = 0; i < control::Count; ++i) {
        if (!enabled(i)) continue;
        int sprite = i == control::Exit ? icon::Exit : 5 - i;
        if (i == control::Next && (lookFlags & NextHighlighted)) sprite = icon::NextHighlighted;
        if (i == control::Previous && (lookFlags & PreviousHighlighted)) sprite = icon::PreviousHighlighted;
        drawIcon(i, sprite);
    }
}

void EncyclopediaBrowser::tellOverControls(const char* text, bool keepBack) {
    greyControls(keepBack);
    showNotice(text, "OK");
    drawControls();
}

void EncyclopediaBrowser::syncArrowIcons() {
    struct Arrow {
        int control;
        int32_t greyed;
        int32_t highlighted;
        int normal;
        int bright;
    };
    const Arrow arrows[] = {
        {control::Next, NextGreyed, NextHighlighted, icon::Next, icon::NextHighlighted},
        {control::Previous, PreviousGreyed, PreviousHighlighted, icon::Previous, icon::PreviousHighlighted},
    };
    Viewport whole(canvas(), Box());
    for (const Arrow& a : arrows) {
        if (!enabled(a.control)) {
            if (look() & a.greyed) continue;
            whole.stipple(controlBoxes[a.control], GreyColour);
            if (currentScreen) currentScreen->invalidate(controlBoxes[a.control]);
            look() |= a.greyed;
        } else if (look() & a.greyed) {
            drawIcon(a.control, (lookFlags & a.highlighted) ? a.bright : a.normal);
            look() &= ~a.greyed;
        }
    }
}

// --- The program's entry ------------------------------------------------------------------------

void runEncyclopedia() {
    EncyclopediaBrowser browser;
    try {
        browser.init();
        browser.run();
    } catch (const Error& e) {
        // A picture or library that cannot be read ends the encyclopedia, not the game. A
        // picture that failed left the screen faded out: bring it back to read the message.
        if (currentScreen) currentScreen->requestFade(FadeBackSteps);
        showNotice(e.message() ? e.message() : "", "OK");
    }
}

const Box& controlBox(int control) { return controlBoxes[control]; }
