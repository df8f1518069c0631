/*
 * Builds a modal box from a static item table and hands its events to an owner that gives them
 * meaning. A Form keeps at most one FormDialog, replaced on each open. The dialog walks the table
 * up to FormEnd, sizes itself to the items' extent, centres on screen and saves the area it
 * covers. It then makes one widget per known kind. Toggles and entries pass their events through
 * notifyForm to Form::onItem, which reads and changes the items and closes the dialog to end the
 * form.
 */
#include "framework/dialogs/form_dialog.h"

#include <algorithm>

#include "framework/graphics/draw.h"
#include "framework/toolkit/label.h"
#include "framework/media/sprite_library.h"

namespace {
constexpr int FormFont = 1;
}

Form::~Form() {
    delete dialog;
    dialog = nullptr;
}

void Form::open(FormItem* table) {
    // Reopening destroys the previous dialog first, so its saved background goes back before the
    // new one is grabbed.
    delete dialog;
    dialog = nullptr;
    dialog = new FormDialog(this, table);
}

int32_t Form::run() { return dialog ? dialog->run() : -1; }

FormDialog::FormDialog(Form* owner, FormItem* table) : Dialog(nullptr), form(owner), items(table) {
    int n = 0, right = 0, bottom = 0;
    // The first pass only counts items and finds the right and bottom extent; the widgets are made
    // in a second pass.
    for (FormItem* it = table; it && it->kind != FormEnd; ++it, ++n) {
        right = std::max(right, it->x + it->w);
        bottom = std::max(bottom, it->y + it->h);
    }
    // Each item is offset by 2 and the box is 4 larger, leaving a 2-pixel margin: a rightmost item
    // at x 100, w 50 gives W 154.
    int W = right + 4, H = bottom + 4;
    savedPosition = Point((640 - W) / 2, (480 - H) / 2);
    savedBackground.resize(W, H);
    grabScreenArea(savedBackground, savedPosition);

    Widget** mine = allocateChildren(1);
    auto* panel = new BackdropPanel(this, Box(savedPosition.x, savedPosition.y, W, H), systemsprite::Panel, 48, 54);
    mine[0] = panel;
    // Slots are allocated for every item before FormEnd, and i advances only for known kinds.
    Widget** c = panel->allocateChildren(n);
    int i = 0;
    for (FormItem* it = table; it && it->kind != FormEnd; ++it) {
        Box r(it->x + 2, it->y + 2, it->w, it->h);
        switch (it->kind) {
        case FormLabelItem: c[i++] = new FormLabel(panel, r, it); break;
        case FormToggleItem: c[i++] = new FormToggle(panel, r, it, this); break;
        case FormTextItem: c[i++] = new FormTextEntry(panel, r, it, this); break;
        case FormDigitsItem: c[i++] = new FormDigitsEntry(panel, r, it, this); break;
        default: break;
        }
    }
}

FormDialog::~FormDialog() { restoreScreenArea(savedBackground, savedPosition); }

void FormDialog::notifyForm(FormItem* item, InputEvent* event) {
    if (form) form->onItem(item, event, this);
}

namespace {

void drawItemText(Viewport& vp, const FormItem* item) {
    vp.bevel(0, 0, vp.w, vp.h, 48, 54);
    // Checked items draw their text in colour 255, others in 240.
    drawCentredText(vp, item->text, FormFont, item->checked ? 255 : 240, false);
}

} // namespace

void FormLabel::draw() {
    // A disabled label draws nothing at all, not even its bevel.
    if (!item->enabled) return;
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (item->checked) vp.clear(70);
    drawItemText(vp, item);
    invalidate();
}

void FormToggle::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    if (item->checked) {
        vp.clear(70);
    } else {
        Sprite* tile = takeSystemSprite(systemsprite::Toggle);
        if (tile) vp.tile(*tile);
        giveBackSprite(tile);
    }
    // A disabled toggle is still drawn but stippled; handleEvent ignores its events.
    if (!item->enabled) vp.stipple(Box(0, 0, vp.w, vp.h), 248);
    drawItemText(vp, item);
    invalidate();
}

void FormToggle::handleEvent(InputEvent* event, Dialog*) {
    if (item->enabled) formDialog->notifyForm(item, event);
}

FormTextEntry::FormTextEntry(Widget* parent_, Box r, FormItem* item_, FormDialog* dialog)
    : TextEntry(parent_, r, item_->text, item_->length, FormFont), item(item_), formDialog(dialog) {}

void FormTextEntry::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!item->enabled) return;
    // The form hears of a click or a focused key before the entry applies it, and again after if
    // the entry is then focused. It can therefore see both the old and new text, and a click that
    // gives focus is reported twice.
    if (event->buttons != 0 || focused) formDialog->notifyForm(item, event);
    TextEntry::handleEvent(event, dialog);
    if (focused) formDialog->notifyForm(item, event);
}

void FormTextEntry::draw() {
    if (item->enabled) TextEntry::draw();
}

uint16_t FormDigitsEntry::filter(uint16_t key) {
    uint8_t c = uint8_t(key);
    // Only the low byte is tested; any key whose low byte is not 0 to 9 becomes 0.
    return c >= '0' && c <= '9' ? key : 0;
}
