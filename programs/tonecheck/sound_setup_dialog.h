// The set-up dialog: a panel centred on the screen with one row for each setting of the card
// (card, port, IRQ, DMA, rate, quality) and the OK button. A click on a row asks for its new
// value; OK closes the dialog.
#pragma once
#include <cstdint>
#include <string>

#include "framework/graphics/rect.h"
#include "framework/toolkit/dialog.h"

class SoundSystem;
struct MenuItem;

constexpr int SoundSetupRows = 6;

// The panel's measures, from the fonts it draws in (4 and 7).
struct SoundSetupLayout {
    int rowHeight = 0;
    int headerHeight = 0;
    int rowsHeight = 0;
    int labelWidth = 0;
    Box panel;   // on the screen
    // Inside the panel.
    Box row(int i) const { return Box(1, headerHeight + 1 + i * rowHeight, panel.w - 2, rowHeight); }
    Box okButton() const { return Box(1, headerHeight + rowsHeight + 1, panel.w - 2, rowHeight); }
};
SoundSetupLayout soundSetupLayout();

class SoundSetupDialog : public Dialog {
public:
    explicit SoundSetupDialog(SoundSystem& sound);
    ~SoundSetupDialog() override;
};

class SoundSetupPanel : public WidgetGroup {
public:
    SoundSetupPanel(Widget* parent, const SoundSetupLayout& layout, SoundSystem& sound);
    void draw() override;

    int16_t headerHeight;
    int16_t rowsHeight;
    int16_t labelWidth;
};

class SoundSetupRow : public Widget {
public:
    SoundSetupRow(SoundSetupPanel* panel, Box rect, int index, SoundSystem& sound);
    void draw() override;
    // The text the row shows.
    virtual std::string valueText() const { return {}; }

    SoundSetupPanel* panel;
    int16_t labelWidth;
    int32_t index;
    SoundSystem& sound;

protected:
    // A click or the row's key: true when the event was for this row.
    static bool pressed(const InputEvent* event) { return event->buttons != 0; }
};

class CardRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class PortRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class IrqRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class DmaRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class RateRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

class QualityRow : public SoundSetupRow {
public:
    using SoundSetupRow::SoundSetupRow;
    std::string valueText() const override;
    void handleEvent(InputEvent* event, Dialog* dialog) override;
};

// A message box with an entry on the buffer (of `length` bytes, the terminator included),
// centred; the index of the button pressed (0 the first, Enter).
int runEntryBox(Dialog* parent, const char* text, const char* buttons, char* buffer, int length, bool digitsOnly);
// A popup menu of the items (ending with a null text), centred; the id of the item chosen.
int runCentredPopupMenu(Dialog* parent, const MenuItem* items);
