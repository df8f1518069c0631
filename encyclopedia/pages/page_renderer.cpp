// Rendering a display page: the page text flowed into the type's columns from draw-from until
// they are full or the page ends, the heading and caption blocks into their areas, the start of
// the display recorded, and the status that decides what Next and Previous do.
#include <algorithm>
#include <cstring>
#include <vector>

#include "encyclopedia/browser/encyclopedia_browser.h"
#include "encyclopedia/pages/page_layout.h"
#include "encyclopedia/text/notice.h"
#include "encyclopedia/text/table_layout.h"
#include "encyclopedia/text/text_blocks.h"
#include "framework/core/error.h"
#include "framework/display/screen.h"
#include "framework/media/sprite_library.h"

namespace {

// A column gives up after this many lines.
constexpr int MostLineSteps = 41;
// The feature pages' ornament repeats this far apart below their text.
constexpr int OrnamentStep = 29;
constexpr int OrnamentX = 6;
constexpr int OrnamentGap = 6;
// Headings inside the text keep this much room below them.
constexpr int FlowHeadingGap = 4;

} // namespace

struct EncyclopediaBrowser::ColumnStop {
    UnitKind stop = UnitKind::Line;  // Line: the column is full
    int32_t end = 0;
    int penY = 0;
};

void EncyclopediaBrowser::invalidateArea(int n) {
    if (n <= 0 || !hasArea(n) || !currentScreen) return;
    currentScreen->invalidate(areas[n]);
}

bool EncyclopediaBrowser::stepBackAPage(int32_t& pageStart) {
    // From page 0 back to the page after the last: the next section's header, which is no page.
    if (pageNumber == 0)
        setPage(countPages() + 1);
    else
        stepPage(-1);
    showPageMedia();
    if (pageOffset == NoPage) {
        setPage(0);
        return false;
    }
    pageStart = std::clamp(pageOffset, 0, pageFileSize);
    drawFrom = cursor = columnEnd = pageStart;
    return true;
}

EncyclopediaBrowser::ColumnStop EncyclopediaBrowser::layoutColumn(int column, int32_t from, int32_t pageStart) {
    ColumnStop result;
    result.end = from;
    Viewport* view = areaViewport(column);
    TextStyle* style = areaStyle(column);
    const Font* f = style ? style->font : nullptr;
    if (!view || !f) return result;
    const int c = flowColumns();
    const bool threeColumns = c > 2;
    const int width = areas[column].w, height = areas[column].h;
    LayoutSource source{pageText(), pageFileSize, f};
    LayoutState state{lineState.bold, lineState.single};
    LineTarget target;
    target.style = style;
    target.areaWidth = width;
    target.areaOnScreen = Point(areas[column].x, areas[column].y);
    target.state = &lineState;
    target.links = &links;
    target.index = index.text();
    target.indexSize = index.size();
    style->colour = TextColour;
    style->flags = TextTransparent | (lineState.bold ? TextBold : 0);

    int y = 0;
    bool drew = false;
    int32_t p = from;
    std::vector<char> buffer;
    for (int steps = 0; steps < MostLineSteps;) {
        LayoutState before = state;
        LayoutUnit u = nextUnit(source, p, width, state);
        switch (u.kind) {
        case UnitKind::FileEnd:
            result.stop = UnitKind::FileEnd;
            result.end = u.end;
            result.penY = y;
            return result;
        case UnitKind::PageEnd:
        case UnitKind::TextEnd: {
            int ruleY = std::min(y + 2 * f->height, height - 1);
            view->hline(width / 3, ruleY, width / 3, TextColour);
            result.stop = u.kind;
            result.end = u.end;
            result.penY = y;
            return result;
        }
        case UnitKind::HeadingBlock: {
            // Only pages with a heading area have headings there.
            Viewport* area = extraAreas > 1 ? areaViewport(c) : nullptr;
            if (area && u.blockFrom >= pageStart)
                drawHeadingBlock(*area, pageText(), u.blockFrom, u.blockTo, threeColumns);
            p = u.end;
            continue;
        }
        case UnitKind::Caption: {
            Viewport* area = areaViewport(c + 1);
            if (area && c + 1 < columns + extraAreas) drawCaptionBlock(*area, pageText(), u.blockFrom, u.blockTo);
            p = u.end;
            continue;
        }
        case UnitKind::Line: {
            if (drew && y + f->height > height) {
                state = before;
                result.end = p;
                result.penY = y;
                return result;
            }
            buffer.assign(u.line.begin(), u.line.end());
            buffer.push_back(0);
            style->setPen(Point(0, y));
            drawJustifiedLine(target, buffer.data());
            y += u.advance;
            break;
        }
        case UnitKind::FlowHeading: {
            std::vector<BlockLine> lines = headingLines(pageText(), u.blockFrom, u.blockTo, width, threeColumns);
            int h = blockHeight(lines);
            if (drew && y + h > height) {
                state = before;
                result.end = p;
                result.penY = y;
                return result;
            }
            drawBlockLines(*view, lines, y);
            y += h + FlowHeadingGap;
            break;
        }
        case UnitKind::Table: {
            TableLayout measured = layoutTable(*view, pageFont, pageText(), pageFileSize, p, y, false);
            if (drew && measured.bottom > height) {
                state = before;
                result.end = p;
                result.penY = y;
                return result;
            }
            TableLayout drawn = layoutTable(*view, pageFont, pageText(), pageFileSize, p, y, true);
            y = drawn.bottom;
            u.end = drawn.end;
            break;
        }
        }
        p = u.end;
        drew = true;
        ++steps;
    }
    result.end = p;
    result.penY = y;
    return result;
}

void EncyclopediaBrowser::drawOrnaments(int column, int fromY) {
    Viewport* view = areaViewport(column);
    if (!view || !icons) return;
    try {
        for (int y = fromY; y + OrnamentStep < areas[column].h; y += OrnamentStep)
            icons->draw(*view, Point(OrnamentX, y), icon::Ornament);
    } catch (const Error&) {
        // A library without the ornament leaves the space empty.
    }
    invalidateArea(column);
}

RenderResult EncyclopediaBrowser::renderPage(bool forward) {
    RenderResult r;
    links.clear();
    orientation() = 0;
    const int c = flowColumns();
    const bool multi = c > 2;
    if (pageOffset == NoPage || !area0Image) {
        mask() &= ~control::bit(control::Next);
        r.status = renderstatus::TextEnd;
        return r;
    }
    mask() |= control::bit(control::Next);
    const uint8_t* text = pageText();
    const int32_t size = pageFileSize;
    int32_t start = std::clamp(pageOffset, 0, size);

    if (!forward) {
        bool afterPageEnd = drawFrom >= 4 && drawFrom <= size && text[drawFrom - 4] == '@' && text[drawFrom - 3] == '@';
        if (drawFrom < start || afterPageEnd) {
            if (!stepBackAPage(start)) {
                r.status = renderstatus::PageEnd;
                return r;
            }
        } else {
            if (multi && columnEnd == start) {
                if (!stepBackAPage(start)) {
                    r.status = renderstatus::PageEnd;
                    return r;
                }
                displayIndex = 0;
                displayStarts[0] = 0;
            }
            int32_t at = std::clamp(start + displayStarts[displayIndex], start, size);
            drawFrom = cursor = columnEnd = at;
        }
    }
    // Layout stops only at the start of a word, so the display starts at the cursor.
    drawFrom = cursor;
    if (pageNumber != 0 || drawFrom != start || multi)
        mask() |= control::bit(control::Previous);
    else
        mask() &= ~control::bit(control::Previous);
    if (start > 0 && text[start - 1] > ' ') --start;
    if (start < size && text[start] == ' ') ++start;
    drawFrom = std::clamp(drawFrom, start, size);
    cursor = drawFrom;

    bool atStart = false, pageEnd = false, textEnd = false;
    const bool hasPages = sectionHasPages();
    lineState = LineState{};
    int32_t p = drawFrom;
    int stoppedColumn = -1;
    int stoppedY = 0;
    for (int i = 0; i < c && hasArea(i); ++i) {
        if (stoppedColumn >= 0) break;
        if (p == start) {
            if (start == 0) atStart = true;
            orientation() |= LeftIsPrevious;
        }
        if (i == 0) displayStarts[displayIndex] = drawFrom - start;
        ColumnStop s = layoutColumn(i, p, start);
        p = s.end;
        if (s.stop == UnitKind::Line) continue;
        stoppedColumn = i;
        stoppedY = s.penY;
        if (s.stop == UnitKind::TextEnd)
            textEnd = true;
        else
            pageEnd = true;
        if (s.stop != UnitKind::FileEnd && hasPages) orientation() |= RightIsNext;
    }
    cursor = p;
    columnEnd = p;
    if (textEnd && (!hasPages || multi)) mask() &= ~control::bit(control::Next);
    if (sectionLetter == '9' && stoppedColumn >= 0 && ((orientation() & RightIsNext) || textEnd)) {
        drawOrnaments(stoppedColumn, stoppedY + (textEnd ? 0 : OrnamentGap));
        for (int j = stoppedColumn + 1; j < c && hasArea(j); ++j) drawOrnaments(j, 0);
    }
    if (drawFrom == start && pageNumber == 0) atStart = true;
    for (int i = 1; i < MaxAreas; ++i) invalidateArea(i);
    r.status = combineStatus(atStart, pageEnd, textEnd);
    r.links = links.count;
    return r;
}

void EncyclopediaBrowser::drawBlocks() {
    const uint8_t* text = pageText();
    int32_t start = std::clamp(pageOffset == NoPage ? 0 : pageOffset, 0, pageFileSize);
    int32_t end = std::clamp(cursor, start, pageFileSize);
    int c = flowColumns();
    for (int32_t p = start; p + 1 < end; ++p) {
        if (text[p] != '~' || (text[p + 1] != 'h' && text[p + 1] != 'j')) continue;
        int32_t to = blockEnd(text, pageFileSize, p + 2);
        if (text[p + 1] == 'h') {
            Viewport* area = extraAreas > 1 ? areaViewport(c) : nullptr;
            if (area) drawHeadingBlock(*area, text, p + 2, to, c > 2);
        } else {
            Viewport* area = c + 1 < columns + extraAreas ? areaViewport(c + 1) : nullptr;
            if (area) drawCaptionBlock(*area, text, p + 2, to);
        }
        p = to;
    }
    for (int i = 1; i < MaxAreas; ++i) invalidateArea(i);
}

// --- The screen under the areas -------------------------------------------------------------

namespace {

void putOnCanvas(Image* canvas, const Image& image, Point at) {
    if (!canvas || image.empty()) return;
    Image::blit(*canvas, image, at, Box());
    if (currentScreen) currentScreen->invalidate(Box(at.x, at.y, image.width, image.height));
}

void grabFromCanvas(Image* canvas, Image& image, const Box& area) {
    image.resize(area.w > 0 && area.h > 0 ? area.w : 0, area.w > 0 && area.h > 0 ? area.h : 0);
    if (!canvas || image.empty()) return;
    Image::blit(image, *canvas, Point(0, 0), area);
}

} // namespace

void EncyclopediaBrowser::grabSaveUnders() {
    Image* image = canvas();
    for (int i = 0; i < 3; ++i) grabFromCanvas(image, saveUnders[i], areas[i]);
    grabFromCanvas(image, saveUnders[4], areas[3]);
    grabFromCanvas(image, saveUnders[5], areas[4]);
}

void EncyclopediaBrowser::restoreSaveUnders(bool keepOuter) {
    Image* image = canvas();
    for (int i = 0; i < 3; ++i) putOnCanvas(image, saveUnders[i], Point(areas[i].x, areas[i].y));
    if (keepOuter) return;
    putOnCanvas(image, saveUnders[4], Point(areas[3].x, areas[3].y));
    putOnCanvas(image, saveUnders[5], Point(areas[4].x, areas[4].y));
}

void EncyclopediaBrowser::restoreSaveUnder(int n) {
    if (n < 0 || n > 3) {
        showNotice("Error bliting wrong part of screen", "Ooops!");
        return;
    }
    putOnCanvas(canvas(), saveUnders[n], Point(areas[n].x, areas[n].y));
}

void EncyclopediaBrowser::blitArea0() {
    Image* image = canvas();
    if (!area0Image || !image || !hasArea(0)) return;
    Image::blitKeyed(*image, *area0Image, Point(areas[0].x, areas[0].y), Box());
    if (currentScreen) currentScreen->invalidate(areas[0]);
}
