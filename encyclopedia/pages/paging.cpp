// Next and Previous: display by display through a page, then to the next page, wrapping at
// either end of the section; and the arrows, which show what the next press will do.
#include <algorithm>

#include "encyclopedia/browser/encyclopedia_browser.h"

void EncyclopediaBrowser::nextPage() {
    if (columns == 0)
        restoreSaveUnder(0);
    else
        restoreSaveUnders(pagingCommand != paging::WrapToFirst);
    if (displayIndex < MaxDisplayIndex) ++displayIndex;
    recreateArea0(areas[0].w, areas[0].h);
    switch (pagingCommand) {
    case paging::NextPage:
    case paging::BothWraps:
        stepPage(1);
        showPageMedia();
        break;
    case paging::WrapToFirst:
        setPage(0);
        showPageMedia();
        break;
    default:
        break;
    }
    pagingCommand = paging::Continue;
    render = renderPage(true);
    updateArrows();
    mask() |= control::bit(control::Previous);
}

void EncyclopediaBrowser::previousPage() {
    bool otherPage = pagingCommand >= paging::WrapToLast;
    // A page without columns keeps its heading and caption while it pages backwards too.
    if (columns == 0 && !otherPage)
        restoreSaveUnder(0);
    else
        restoreSaveUnders(!otherPage);
    recreateArea0(areas[0].w, areas[0].h);
    if (displayIndex > 0) --displayIndex;
    if (pagingCommand == paging::WrapToLast || pagingCommand == paging::BothWraps) {
        if (sectionHasPages()) {
            setPage(countPages());
            showPageMedia();
            render = renderPage(true);
        }
    } else {
        render = renderPage(false);
    }
    pagingCommand = paging::Continue;
    updateArrows();
    mask() |= control::bit(control::Next);
}

void EncyclopediaBrowser::updateArrows() {
    const uint8_t status = render.status;
    const bool hasPages = sectionHasPages();
    auto highlight = [&](int control, int32_t flag, int sprite) {
        lookFlags |= flag;
        if (enabled(control)) drawIcon(control, sprite);
    };
    auto plain = [&](int control, int32_t flag, int sprite) {
        if (!(lookFlags & flag)) return;
        lookFlags &= ~flag;
        if (enabled(control)) drawIcon(control, sprite);
    };
    auto enable = [&](int control, bool on) {
        if (on)
            mask() |= control::bit(control);
        else
            mask() &= ~control::bit(control);
    };

    plain(control::Previous, PreviousHighlighted, icon::Previous);
    if (status < renderstatus::TextEnd || (status >= renderstatus::AtStart && status < renderstatus::Both))
        plain(control::Next, NextHighlighted, icon::Next);
    if ((orientation() & RightIsNext) && hasPages) highlight(control::Next, NextHighlighted, icon::NextHighlighted);
    if ((orientation() & LeftIsPrevious) && hasPages) {
        highlight(control::Previous, PreviousHighlighted, icon::PreviousHighlighted);
        if (pageNumber == 0) pagingCommand = paging::WrapToLast;
    }
    switch (status) {
    case renderstatus::PageEnd:
        pagingCommand = paging::NextPage;
        highlight(control::Next, NextHighlighted, icon::NextHighlighted);
        break;
    case renderstatus::TextEnd:
        if (pageNumber == 0) {
            enable(control::Next, false);
        } else {
            pagingCommand = paging::WrapToFirst;
            enable(control::Next, true);
            highlight(control::Next, NextHighlighted, icon::NextHighlighted);
        }
        break;
    case renderstatus::AtStart:
        if (pageNumber == 0 && hasPages) {
            enable(control::Previous, true);
            highlight(control::Previous, PreviousHighlighted, icon::PreviousHighlighted);
            pagingCommand = paging::WrapToLast;
        } else {
            enable(control::Previous, false);
        }
        break;
    case renderstatus::Both:
        if (hasPages) {
            pagingCommand = paging::BothWraps;
            enable(control::Next, true);
            enable(control::Previous, true);
            highlight(control::Next, NextHighlighted, icon::NextHighlighted);
            highlight(control::Previous, PreviousHighlighted, icon::PreviousHighlighted);
        } else {
            enable(control::Next, false);
            enable(control::Previous, false);
        }
        break;
    default:
        break;
    }
}
