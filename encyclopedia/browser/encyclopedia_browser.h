// The encyclopedia: a modal, full-screen browser of pages drawn straight onto the screen image
// (background picture, text areas, control icons). Each pass of its loop builds a short-lived
// dialog of invisible hot spots over the picture, runs it until one is chosen and acts on the
// choice. The fields are those of a plain record; the tests read them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "encyclopedia/browser/page_history.h"
#include "encyclopedia/pages/page_index.h"
#include "encyclopedia/pages/page_types.h"
#include "encyclopedia/text/line_drawer.h"
#include "encyclopedia/text/link_table.h"
#include "encyclopedia/text/text_file.h"
#include "framework/graphics/font.h"
#include "framework/graphics/image.h"
#include "framework/graphics/viewport.h"

class SelectionList;
class SpriteLibrary;

// A rectangle of the screen that can be chosen. Only three flags words mean anything: hot
// spot 0's is the enable mask, hot spot 1's the paging orientation, hot spot 2's the look
// of the controls.
struct HotSpot {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t flags = 0;
};

// Paging orientation (hot spot 1's flags): Right acts as Next, Left as Previous.
constexpr int32_t RightIsNext = 0x10;
constexpr int32_t LeftIsPrevious = 0x20;
// The look of the controls (hot spot 2's flags): Back drawn normal with an empty history,
// Next and Previous drawn greyed.
constexpr int32_t BackLooksNormal = 0x04;
constexpr int32_t NextGreyed = 0x10;
constexpr int32_t PreviousGreyed = 0x20;
// Look flags of the browser: the portrait library is open; Next, Previous highlighted.
constexpr int32_t PortraitsLoaded = 0x01;
constexpr int32_t NextHighlighted = 0x10;
constexpr int32_t PreviousHighlighted = 0x20;

// What Next or Previous does next.
namespace paging {
constexpr uint8_t NextPage = 0;
constexpr uint8_t Continue = 1;
constexpr uint8_t WrapToFirst = 2;
constexpr uint8_t WrapToLast = 3;
constexpr uint8_t BothWraps = 13;
} // namespace paging

// The render status: what lies before and after the display page on screen.
namespace renderstatus {
constexpr uint8_t More = 0;      // text before and after
constexpr uint8_t PageEnd = 80;  // the display reached an "@@" or the file's end
constexpr uint8_t TextEnd = 110; // the page's text ended ("@@@"), or the page does not exist
constexpr uint8_t AtStart = 150; // the display starts at the start of page 0 or of the file
constexpr uint8_t Both = 190;    // at the start and at an end
} // namespace renderstatus

// The render result: the status and the number of links apart, so neither can spill into the
// other.
struct RenderResult {
    uint8_t status = renderstatus::More;
    uint8_t links = 0;
};
// The status of what a rendering met.
uint8_t combineStatus(bool atStart, bool pageEnd, bool textEnd);

// Choice codes of the controls; 6 and on are the page's hot spots, then its links.
namespace choice {
constexpr uint8_t Exit = 0;
constexpr uint8_t Contents = 1;
constexpr uint8_t Back = 2;
constexpr uint8_t Up = 3;
constexpr uint8_t Next = 4;
constexpr uint8_t Previous = 5;
constexpr uint8_t FirstPicture = 6;
} // namespace choice

// Files of the browser itself.
constexpr const char* IndexFileName = "dbdata\\ptr";
constexpr const char* IconsFileName = "dbdata\\icons_1.spr";
constexpr const char* PortraitsFileName = "dbdata\\biosprs";
constexpr const char* PicturesFileName = "anim\\pics";

// Icons of "dbdata\icons_1.spr".
namespace icon {
constexpr int Previous = 0;
constexpr int Next = 1;
constexpr int Up = 2;
constexpr int Back = 3;
constexpr int Contents = 4;
constexpr int PreviousHighlighted = 5;
constexpr int NextHighlighted = 6;
constexpr int Exit = 7;
constexpr int Ornament = 8;
} // namespace icon

constexpr uint8_t GreyColour = 16;
constexpr int MaxDisplayIndex = DisplayStartCount - 1;
constexpr int PageFont = 1;

class EncyclopediaBrowser {
public:
    EncyclopediaBrowser();
    ~EncyclopediaBrowser();
    EncyclopediaBrowser(const EncyclopediaBrowser&) = delete;
    EncyclopediaBrowser& operator=(const EncyclopediaBrowser&) = delete;

    // --- The loop ---------------------------------------------------------------------------
    void init();
    // Passes until running is 0, then frees the page's resources.
    void run();
    // One pass's dialog: built, run until a hot spot is chosen, destroyed; the choice.
    uint8_t runDialog();
    // Acts on a choice.
    void act(uint8_t chosen);

    // --- Index and page types ----------------------------------------------------------------
    void loadIndex(int font);
    void readPageHeader();
    // Page n of the current section, the cursor at its start; restores the save-unders unless
    // a list is being built.
    void setPage(int n, bool restore = true);
    void stepPage(int delta);
    int countPages() const;
    // The page a link leads to; sets the section letter. -1 when it leads nowhere.
    int linkTargetPage(int link);
    int setupPageType(int historyDepth, bool showBackground);
    void layoutAreas();
    void openPageFile(int columns, int extraAreas, int type);
    void closePageFile();
    void openPageType(bool noRender, bool showBackground);
    void openListPage();
    void choosePageHotSpot();
    // A menu or the contents: background and hot spots, no page file, no list.
    void openMenu(int type);

    // --- Rendering, paging and media ------------------------------------------------------------
    RenderResult renderPage(bool forward);
    void showPageMedia();
    void updateArrows();
    void nextPage();
    void previousPage();
    void followLink();
    void goBack();
    void drawBlocks();
    void grabSaveUnders();
    void restoreSaveUnders(bool keepOuter);
    void restoreSaveUnder(int n);
    void blitArea0();
    void recreateArea0(int w, int h);

    // --- Controls -----------------------------------------------------------------------------------
    void greyControls(bool keepBack);
    void drawControls();
    // A message box between greyed and redrawn controls.
    void tellOverControls(const char* text, bool keepBack);
    // The Next and Previous icons as the mask and the look flags say.
    void syncArrowIcons();
    void drawIcon(int hotSpot, int sprite);
    void endNamedSong();

    // --- Helpers ---------------------------------------------------------------------------------
    const uint8_t* pageText() const { return pageFile.text(); }
    const PageTypeInfo* typeInfo() const { return pageTypeInfo(pageType); }
    // The image the pages are drawn on: the screen's, or the browser's own without a screen.
    Image* canvas();
    int32_t& mask() { return hotSpots[0].flags; }
    int32_t& orientation() { return hotSpots[1].flags; }
    int32_t& look() { return hotSpots[2].flags; }
    bool enabled(int control) const { return hotSpots[0].flags & (1 << control); }
    // Area n exists on the current page type.
    bool hasArea(int n) const { return n >= 0 && n < MaxAreas && areas[n].w > 0 && areas[n].h > 0; }
    Viewport* areaViewport(int n);
    TextStyle* areaStyle(int n);
    int flowColumns() const { return columns > 0 ? columns : 1; }
    bool sectionHasPages() const { return countPages() > 0; }
    void pushCurrentPage();
    void drawBackIcon();

    // --- State ---------------------------------------------------------------------------------
    Box areas[MaxAreas];
    std::unique_ptr<KeyedImage> area0Image;
    Viewport areaViewports[MaxAreas];
    std::unique_ptr<TextStyle> areaStyles[MaxAreas];
    Viewport portraitViewport;
    bool noPortraitViewport = true;
    PageHistory history;
    Image saveUnders[6];
    uint8_t failed = 0;
    uint8_t loadedType = pagetype::None;
    int32_t pageFileSize = 0;
    int32_t indexSize = 0;
    int16_t pageNumber = 0;
    int32_t columns = 0;
    int32_t previousAreaCount = 0;
    int32_t extraAreas = 0;
    TextFile pageFile;
    TextFile indexFile;
    PageIndex index;
    LineState lineState;
    int32_t pageOffset = 0;
    uint8_t font = PageFont;
    uint8_t sectionLetter = '0';
    int32_t mediaNumber = 0;
    uint8_t running = 0;
    uint8_t pagingCommand = paging::Continue;
    std::unique_ptr<SelectionList> list;
    uint8_t listColumns = 0;
    uint8_t pageType = pagetype::Contents;
    uint8_t chosen = 0;
    RenderResult render;
    uint8_t pageFont = PageFont;
    uint8_t hotSpotCount = 6;
    HotSpot hotSpots[MaxHotSpots];
    std::unique_ptr<SpriteLibrary> portraits;
    std::unique_ptr<SpriteLibrary> icons;
    int32_t lookFlags = 0;
    int32_t portraitShown = 0;
    int32_t namedSongPlaying = 0;
    DisplayStarts displayStarts{};
    uint8_t displayIndex = 0;
    LinkTable links;
    // Positions in the page text: the display page's first character, where layout goes on,
    // and where the last layout of a page of more than two columns stopped.
    int32_t drawFrom = 0;
    int32_t cursor = 0;
    int32_t columnEnd = 0;
    Point choicePointer;

private:
    struct ColumnStop;
    ColumnStop layoutColumn(int column, int32_t from, int32_t pageStart);
    void drawOrnaments(int column, int fromY);
    bool stepBackAPage(int32_t& pageStart);
    void openTypeAgain(int type, bool sameType);
    void showPortrait();
    void startSong(int song);
    void playAnimation(int number);
    void showMap(int number);
    void showPictureRow(int row);
    void waitForPress();
    void invalidateArea(int n);
    // Put back what following a link changed, once a map or an animation is over.
    void restoreLinkState();

    std::unique_ptr<Image> ownCanvas_;
    uint8_t savedPaging_ = paging::Continue;
    int32_t savedLook_ = 0;
    uint8_t savedDisplayIndex_ = 0;
};

// The box of a control (0 to 5) at the bottom of every page.
const Box& controlBox(int control);

// Runs the encyclopedia over the screen until the player leaves it.
void runEncyclopedia();

// The media of the pages: songs by page number of the songs section, animations and maps by
// page number of the media section ('0'), portraits by media number, pictures by row.
constexpr int SongCount = 15;
constexpr int AnimationCount = 7;
constexpr int MapCount = 6;
constexpr int PortraitCount = 53;
constexpr int PictureCount = 67;
extern const char* const pageSongs[SongCount];
extern const char* const pageAnimations[AnimationCount];
extern const char* const pageMaps[MapCount];

// Called at the start of every pass of the loop; for tests.
using EncyclopediaPassHook = void (*)(EncyclopediaBrowser& browser);
void setEncyclopediaPassHook(EncyclopediaPassHook hook);
