#include "programs/tonecheck/sound_setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/texts/names.h"
#include "framework/dialogs/list_box.h"
#include "framework/dialogs/message_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/files/language.h"
#include "framework/graphics/draw.h"
#include "framework/graphics/font.h"
#include "framework/sound/sound_system.h"
#include "framework/toolkit/label.h"
#include "framework/toolkit/push_button.h"
#include "programs/tonecheck/sound_cards.h"
#include "programs/tonecheck/sound_setup_values.h"

namespace {

constexpr int LabelFont = 4;
constexpr int TitleFont = 7;
constexpr int OkButtonId = 0;

const char* const rowLabels[SoundSetupRows] = {"Sound Card:", "I/O:", "IRQ:", "DMA:", "Rate:", "Quality:"};

int fontHeight(int n) {
    Font* f = getFont(n);
    return f ? f->height : 0;
}

int textWidth(int n, const char* text) {
    Font* f = getFont(n);
    return f ? f->textWidth(text) : 0;
}

// Asks for a number in the row's entry box; true when the player answered with the first
// button, the entry then in `entry`.
bool askEntry(Dialog* dialog, const char* question, const std::string& current, int length, char* entry) {
    snprintf(entry, size_t(length), "%s", current.c_str());
    return runEntryBox(dialog, question, getString(texts::MergeButtons), entry, length, false) == 0;
}

} // namespace

SoundSetupLayout soundSetupLayout() {
    SoundSetupLayout l;
    l.rowHeight = fontHeight(LabelFont) + 4;
    l.headerHeight = fontHeight(TitleFont) + 6;
    l.rowsHeight = SoundSetupRows * l.rowHeight + 4;
    const int ph = l.headerHeight + l.rowsHeight + fontHeight(LabelFont) + 8;
    int labels = 0, values = 0;
    for (const char* label : rowLabels) labels = std::max(labels, textWidth(LabelFont, label));
    for (const SoundCardEntry& card : soundCards) values = std::max(values, textWidth(LabelFont, card.name));
    l.labelWidth = labels + 4;
    const int pw = l.labelWidth + values + 4 + 4;
    l.panel = Box((640 - pw) / 2, (480 - ph) / 2, pw, ph);
    return l;
}

// --- the dialog and its panel ------------------------------------------------------------------

SoundSetupDialog::SoundSetupDialog(SoundSystem& sound) {
    Widget** children = allocateChildren(1);
    children[0] = new SoundSetupPanel(this, soundSetupLayout(), sound);
}

SoundSetupDialog::~SoundSetupDialog() = default;

SoundSetupPanel::SoundSetupPanel(Widget* parent, const SoundSetupLayout& l, SoundSystem& sound)
    : WidgetGroup(parent, l.panel), headerHeight(int16_t(l.headerHeight)), rowsHeight(int16_t(l.rowsHeight)),
      labelWidth(int16_t(l.labelWidth)) {
    Widget** c = allocateChildren(SoundSetupRows + 1);
    c[0] = new CardRow(this, l.row(0), 0, sound);
    c[1] = new PortRow(this, l.row(1), 1, sound);
    c[2] = new IrqRow(this, l.row(2), 2, sound);
    c[3] = new DmaRow(this, l.row(3), 3, sound);
    c[4] = new RateRow(this, l.row(4), 4, sound);
    c[5] = new QualityRow(this, l.row(5), 5, sound);
    c[6] = new PushButton(this, l.okButton(), LabelFont, OkButtonId, getString(texts::SoundSetupOk), 13, false);
}

void SoundSetupPanel::draw() {
    Viewport vp = screenViewport();
    if (vp.image) {
        vp.clear(255);
        vp.bevel(0, 0, w, h, 95, 100);
        vp.hline(1, headerHeight, w - 2, 100);
        vp.hline(1, headerHeight + rowsHeight, w - 2, 100);
        Viewport title(vp.image, Box(vp.x + 1, vp.y + 1, w - 2, headerHeight - 2));
        drawCentredText(title, getString(texts::SoundSetupTitle), TitleFont, 240, false);
        invalidate();
    }
    WidgetGroup::draw();
}

// --- the rows ----------------------------------------------------------------------------------

SoundSetupRow::SoundSetupRow(SoundSetupPanel* panel_, Box rect, int index_, SoundSystem& sound_)
    : Widget(panel_, rect), panel(panel_), labelWidth(panel_->labelWidth), index(index_), sound(sound_) {}

void SoundSetupRow::draw() {
    Viewport vp = screenViewport();
    if (!vp.image) return;
    vp.bevel(0, 0, w, h, 95, 242);
    vp.fillRect(labelWidth, 1, w - labelWidth - 1, h - 2, 100);
    vp.fillRect(0, 1, labelWidth - 1, h - 2, 108);
    TextStyle style(&vp, LabelFont);
    style.colour = 240;
    const char* label = rowLabels[index];
    style.setPen(Point(labelWidth - 2 - textWidth(LabelFont, label), 2));
    style.drawText(label);
    style.colour = 255;
    style.setPen(Point(labelWidth + 1, 2));
    style.drawText(valueText().c_str());
    invalidate();
}

std::string CardRow::valueText() const { return setupName(sound.setup); }

void CardRow::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!pressed(event)) return;
    std::vector<MenuItem> items;
    items.push_back({getString(texts::ChooseSoundCard), 0});
    items.push_back({"-", 0});
    for (int k = 0; k < SoundCardCount; ++k) items.push_back({soundCards[k].name, k + 1});
    items.push_back({nullptr, 0});
    if (chooseCard(sound, runCentredPopupMenu(dialog, items.data()))) panel->markForRedraw();
}

std::string PortRow::valueText() const { return portText(sound.setup.port); }

void PortRow::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!pressed(event)) return;
    char entry[4];
    if (askEntry(dialog, getString(texts::PortQuestion), valueText(), sizeof entry, entry) &&
        readPortEntry(entry, sound.setup.port))
        markForRedraw();
}

std::string IrqRow::valueText() const { return decimalText(sound.setup.irq); }

void IrqRow::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!pressed(event)) return;
    char entry[4];
    if (askEntry(dialog, getString(texts::IrqQuestion), valueText(), sizeof entry, entry) &&
        readByteEntry(entry, sound.setup.irq))
        markForRedraw();
}

std::string DmaRow::valueText() const { return decimalText(sound.setup.dma); }

void DmaRow::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!pressed(event)) return;
    char entry[4];
    if (askEntry(dialog, getString(texts::DmaQuestion), valueText(), sizeof entry, entry) &&
        readByteEntry(entry, sound.setup.dma))
        markForRedraw();
}

std::string RateRow::valueText() const { return decimalText(sound.rate); }

void RateRow::handleEvent(InputEvent* event, Dialog* dialog) {
    if (!pressed(event)) return;
    char entry[6];
    const std::string question = rateQuestion(sound.setup.minRate, sound.setup.maxRate);
    if (askEntry(dialog, question.c_str(), valueText(), sizeof entry, entry) &&
        readRateEntry(entry, sound.setup.minRate, sound.setup.maxRate, sound.rate))
        markForRedraw();
}

std::string QualityRow::valueText() const { return qualityText(sound.mixerOptions.options); }

void QualityRow::handleEvent(InputEvent* event, Dialog*) {
    if (!pressed(event)) return;
    sound.mixerOptions.options ^= 1;
    markForRedraw();
}

// --- the boxes ---------------------------------------------------------------------------------

int runEntryBox(Dialog* parent, const char* text, const char* buttons, char* buffer, int length, bool digitsOnly) {
    MessageBox box(parent, Point(-1, -1), text, buttons, buffer, length, digitsOnly);
    box.drawNow();
    return box.run();
}

int runCentredPopupMenu(Dialog* parent, const MenuItem* items) { return runPopupMenu(parent, items, Point(-1, -1)); }
