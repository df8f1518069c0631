/*
 * Builds and runs the two connection settings forms, reading their starting values from "qfn.ini"
 * and writing the accepted choice back to it. The COM port form asks the mouse driver for a serial
 * mouse's interrupt line, disables rows with no UART or on that line, and reacts to clicks by
 * moving the selection or opening pop-up menus for the IRQ and the baud rate. The modem form lets
 * the player edit four strings in place and closes on one of its three buttons. Each run function
 * constructs its form, which opens it, waits in run() for the id the form closed with, and copies
 * the result out only on a positive answer. The links reach the forms through the replaceable
 * commSetupPrompts table rather than directly.
 */
#include "shell/link/serial/comm_settings.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "framework/files/config_file.h"
#include "framework/files/language.h"
#include "framework/dialogs/list_box.h"
#include "framework/display/mouse.h"
#include "framework/dialogs/popup_menu.h"
#include "platform/machine.h"
#include "shell/options/game_options.h"
#include "data/texts/names.h"

namespace {

// Both forms read from and write to this one file.
constexpr const char* ConfigName = "qfn.ini";

// Item ids of the COM port form.
constexpr int32_t RowIdBase = 1;   // port, I/O address and type of row r: r + 1
constexpr int32_t IrqIdBase = 5;   // IRQ of row r: r + 5
// The ids never overlap: rows 1 to 4, IRQ cells 5 to 8, baud 9, then SerialSetupOk 10 and
// SerialSetupCancel 11, so onItem can tell every click apart by range.
constexpr int32_t BaudId = 9;

// The mouse driver's function 24h reports the mouse type in CH; type 2 is a serial mouse.
constexpr uint8_t SerialMouseType = 2;

// snprintf always writes a terminating NUL and cuts text to size - 1 characters; a null text gives
// an empty string.
void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// Every item starts enabled and unchecked; coordinates are narrowed to 16 bits.
FormItem item(uint8_t kind, int32_t id, int x, int y, int w, int h, char* text, int32_t length = 0) {
    FormItem it{};
    it.kind = kind;
    it.id = id;
    it.x = int16_t(x);
    it.y = int16_t(y);
    it.w = int16_t(w);
    it.h = int16_t(h);
    it.text = text;
    it.length = length;
    it.enabled = 1;
    it.checked = 0;
    return it;
}

// The line of a serial mouse, 0 for any other mouse or none.
uint8_t serialMouseIrq() {
    // AX = 24h asks the mouse driver for its version, type and interrupt line.
    platform::RealModeRegs regs;
    regs.setAx(0x24);
    // No driver answering counts as no serial mouse.
    if (!platform::simulateRealModeInterrupt(0x33, regs)) return 0;
    // CH holds the type; any type but serial yields 0.
    if (uint8_t(regs.cx() >> 8) != SerialMouseType) return 0;
    // CL holds the interrupt line.
    return uint8_t(regs.cx());
}

// (-1, -1) is handed to the pop-up menu when no mouse is active.
Point pointerPosition() {
    if (activeMouse) return activeMouse->position;
    return Point(-1, -1);
}

// Rows are the four COM ports.
void keyFor(char* key, size_t size, int row) { std::snprintf(key, size, "Com%c_IRQ", char('1' + (row & 3))); }

// Thin wrappers that give the prompt table its default entries.
int formSerialSetup(SerialSettings& settings) { return runSerialSetup(settings); }
int formModemSetup(char*& init, char*& dial, char*& answer, char*& phone) {
    return runModemSetup(init, dial, answer, phone);
}

constexpr CommSetupPrompts DefaultCommSetup = {formSerialSetup, formModemSetup};

} // namespace

// Tests may point these at scripted answers; resetCommSetupPrompts puts the forms back.
CommSetupPrompts commSetupPrompts = DefaultCommSetup;
void resetCommSetupPrompts() { commSetupPrompts = DefaultCommSetup; }

// The caller owns the copy and frees it with delete[].
char* copyLinkString(const char* text) {
    if (!text) text = "";
    // The length includes the NUL: "ATD" takes 4 bytes.
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// --- COM port form ----------------------------------------------------------------------------

SerialSetupForm::SerialSetupForm() {
    // Whether a row has been fixed yet, first by the settings file and otherwise by the first
    // usable row.
    bool rowChosen = false;
    {
        // The block ends the config object before the mouse query and before the form opens.
        ConfigFile config(ConfigName);
        int port = 0;
        // A port outside COM1 to COM4 names no row: the default choice stands.
        if (config.getInt("CommPort", port) && port >= 1 && port <= ComPortRows) {
            // "CommPort" is 1-based: CommPort=3 selects row 2.
            selectedRow = uint8_t(port - 1);
            rowChosen = true;
        }
        // Only an exact match of one of the baud names changes the index; any other value leaves
        // the default.
        if (std::unique_ptr<char[]> baud = config.getValue("BaudRate")) {
            for (int i = 0; i < BaudRateCount; ++i)
                if (std::strcmp(baud.get(), baudNames[i]) == 0) baudIndex = uint8_t(i);
        }
        for (int row = 0; row < ComPortRows; ++row) {
            char key[16];
            keyFor(key, sizeof key, row);
            int irq = 0;
            if (config.getInt(key, irq) && irq >= 2 && irq <= 7) comPorts[row].irq = uint8_t(irq);
        }
    }
    // Read after the IRQs are loaded, so a row the file moved onto the mouse's line is the one
    // disabled.
    mouseIrq = serialMouseIrq();

    // The language texts are copied: the string cache keeps only the last few.
    copyText(titleText_, sizeof titleText_, getString(texts::SerialSettingsTitle));
    copyText(okText_, sizeof okText_, getString(texts::Ok));
    copyText(cancelText_, sizeof cancelText_, getString(texts::Cancel));
    items[TitleItem] = item(FormLabelItem, 0, 0, 0, 256, 16, titleText_);

    // Only the first row sharing the mouse's line is marked unusable.
    int mouseRow = -1;
    if (mouseIrq != 0)
        for (int row = 0; row < ComPortRows; ++row)
            if (comPorts[row].irq == mouseIrq) {
                mouseRow = row;
                break;
            }
    // A row the player may not choose (no UART, or the serial mouse's) is not taken from the
    // settings file either: opening it could never reach the other machine.
    if (rowChosen && (comPorts[selectedRow].uartType == UartNone || selectedRow == mouseRow)) {
        rowChosen = false;
        selectedRow = 0;
    }
    for (int row = 0; row < ComPortRows; ++row) {
        const ComPortEntry& port = comPorts[row];
        // Rows are 16 pixels apart below the title: row 3 sits at y = 68.
        int y = 20 + 16 * row;
        std::snprintf(rowTexts_[row][0], sizeof rowTexts_[row][0], "%s", port.name);
        std::snprintf(rowTexts_[row][1], sizeof rowTexts_[row][1], "I/O: %04x", unsigned(port.base));
        // The mask keeps the UART type inside the four entries of uartTypeNames.
        std::snprintf(rowTexts_[row][3], sizeof rowTexts_[row][3], "%s", uartTypeNames[port.uartType & 3]);
        *rowItem(row, 0) = item(FormToggleItem, RowIdBase + row, 4, y, 62, 15, rowTexts_[row][0]);
        *rowItem(row, 1) = item(FormToggleItem, RowIdBase + row, 66, y, 62, 15, rowTexts_[row][1]);
        *rowItem(row, 2) = item(FormToggleItem, IrqIdBase + row, 128, y, 62, 15, rowTexts_[row][2]);
        *rowItem(row, 3) = item(FormToggleItem, RowIdBase + row, 190, y, 62, 15, rowTexts_[row][3]);
        writeIrqText(row);
        bool usable = port.uartType != UartNone && row != mouseRow;
        // All four cells of an unusable row are disabled.
        if (!usable) {
            for (int c = 0; c < 4; ++c) rowItem(row, c)->enabled = 0;
        } else if (!rowChosen) {
            selectedRow = uint8_t(row);
            rowChosen = true;
        }
    }
    // Runs after the loop, when selectedRow has its final value.
    markSelectedRow();
    items[BaudItem] = item(FormToggleItem, BaudId, 4, 88, 248, 16, baudText_);
    writeBaudText();
    items[OkItem] = item(FormToggleItem, SerialSetupOk, 32, 108, 64, 16, okText_);
    items[CancelItem] = item(FormToggleItem, SerialSetupCancel, 160, 108, 64, 16, cancelText_);
    // The empty item at index ItemCount ends the table.
    items[ItemCount] = FormItem{};
    // Every item text points into this object's buffers, so the texts must outlive the dialog.
    open(items);
}

// The dialog goes first: its widgets point into the tables and texts of this object.
SerialSetupForm::~SerialSetupForm() {
    delete dialog;
    dialog = nullptr;
}

void SerialSetupForm::writeIrqText(int row) {
    // For example "IRQ4"; the cell item points at this buffer, so rewriting it changes what the
    // form shows.
    std::snprintf(rowTexts_[row][2], sizeof rowTexts_[row][2], "IRQ%d", int(comPorts[row].irq));
}

void SerialSetupForm::writeBaudText() {
    // The label and rate share 30 bytes; a longer label is cut.
    std::snprintf(baudText_, sizeof baudText_, "%s: %s", getString(texts::BaudRate), baudNames[baudIndex]);
}

void SerialSetupForm::markSelectedRow() {
    for (int row = 0; row < ComPortRows; ++row)
        for (int c = 0; c < 4; ++c) rowItem(row, c)->checked = row == selectedRow;
}

void SerialSetupForm::onItem(FormItem* it, InputEvent* event, Dialog* d) {
    // Only events carrying a button press act.
    if (!event->buttons) return;
    int32_t id = it->id;
    if (id >= RowIdBase && id < RowIdBase + ComPortRows) {
        int row = id - RowIdBase;
        // A row without a UART is never selected, even if its item is reached.
        if (comPorts[row].uartType == UartNone) return;
        selectedRow = uint8_t(row);
        markSelectedRow();
        d->dialogFlags |= Dialog::FullRedraw;
    } else if (id >= IrqIdBase && id < IrqIdBase + ComPortRows) {
        int row = id - IrqIdBase;
        if (comPorts[row].uartType == UartNone) return;
        // Entry 0 takes the port's name and entry 10 the Cancel text per call; the six numbered
        // entries return 2 to 7, the Cancel entry -1.
        static const MenuItem irqMenuTemplate[] = {
            {nullptr, 0}, {"IRQ", 0}, {"-", 0}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},
            {"6", 6}, {"7", 7}, {"-", 0}, {nullptr, -1}, {nullptr, 0}};
        // A local copy so the static template keeps its null texts for the next call.
        MenuItem menu[12];
        std::copy(std::begin(irqMenuTemplate), std::end(irqMenuTemplate), menu);
        char cancel[32];
        copyText(cancel, sizeof cancel, getString(texts::Cancel));
        menu[0].text = comPorts[row].name;
        menu[10].text = cancel;
        int32_t choice = runPopupMenu(d, menu, pointerPosition());
        // Cancel (-1) or any value outside 2 to 7 leaves the line unchanged, but the row is still
        // selected.
        if (choice >= 2 && choice <= 7) {
            comPorts[row].irq = uint8_t(choice);
            writeIrqText(row);
        }
        selectedRow = uint8_t(row);
        markSelectedRow();
        d->dialogFlags |= Dialog::FullRedraw;
    } else if (id == BaudId) {
        char title[64], cancel[32];
        copyText(title, sizeof title, getString(texts::BaudRate));
        copyText(cancel, sizeof cancel, getString(texts::Cancel));
        // popupMenu takes a null-ended list and answers 1-based: choice 1 is baud index 0.
        const char* names[BaudRateCount + 1];
        for (int i = 0; i < BaudRateCount; ++i) names[i] = baudNames[i];
        names[BaudRateCount] = nullptr;
        int32_t choice = popupMenu(d, title, names, cancel);
        if (choice >= 1 && choice <= BaudRateCount) {
            baudIndex = uint8_t(choice - 1);
            writeBaudText();
        }
        d->dialogFlags |= Dialog::FullRedraw;
    } else if (id == SerialSetupOk || id == SerialSetupCancel) {
        // The id becomes run()'s result.
        d->close(id);
    }
}

int runSerialSetup(SerialSettings& settings) {
    SerialSetupForm form;
    int32_t result = form.run();
    // A negative result or Cancel gives SerialSetupCancel, so -1 becomes 11; any other id is
    // passed on unchanged.
    if (result != SerialSetupOk) return result == SerialSetupCancel || result < 0 ? SerialSetupCancel : result;
    // The settings come from the selected row as the form left it, including an IRQ changed in its
    // menu.
    const ComPortEntry& port = comPorts[form.selectedRow];
    settings.baudIndex = form.baudIndex;
    settings.base = port.base;
    settings.irq = port.irq;
    settings.uartType = port.uartType;
    // The file is written only after OK; each write's outcome goes to tellIfSettingNotKept.
    ConfigFile config(ConfigName);
    // Stored 1-based: row 0 is written as 1.
    tellIfSettingNotKept(config.setInt("CommPort", form.selectedRow + 1));
    tellIfSettingNotKept(config.setValue("BaudRate", baudNames[form.baudIndex]));
    for (int row = 0; row < ComPortRows; ++row) {
        // Rows with no UART get no IRQ key.
        if (comPorts[row].uartType == UartNone) continue;
        char key[16];
        keyFor(key, sizeof key, row);
        tellIfSettingNotKept(config.setInt(key, comPorts[row].irq));
    }
    return SerialSetupOk;
}

// --- Modem form -------------------------------------------------------------------------------

ModemSetupForm::ModemSetupForm() {
    copyText(titleText_, sizeof titleText_, getString(texts::ModemSettingsTitle));
    copyText(cancelText_, sizeof cancelText_, getString(texts::Cancel));
    // Same order as labelTexts_: phone, init, dial, answer.
    const int16_t labels[4] = {texts::PhoneNumber, texts::InitString, texts::Dial, texts::Answer};
    for (int i = 0; i < 4; ++i) copyText(labelTexts_[i], sizeof labelTexts_[i], getString(labels[i]));
    {
        ConfigFile config(ConfigName);
        struct Source {
            const char* key;
            const char* fallback;
            char* buffer;
        };
        // A key missing from the file gives its default; "Phone" defaults to an empty string.
        const Source sources[4] = {{"Dial", DefaultModemDial, dial},
                                   {"Answer", DefaultModemAnswer, answer},
                                   {"ModemInit", DefaultModemInit, init},
                                   {"Phone", "", phone}};
        for (const Source& s : sources) {
            std::unique_ptr<char[]> value = config.getValue(s.key);
            // A longer value is cut to what the entry holds.
            copyText(s.buffer, ModemStringSize, value ? value.get() : s.fallback);
        }
    }
    // One title, four label and entry pairs, three buttons: 12 items, then the terminator at index
    // 12 of the 13.
    int n = 0;
    items[n++] = item(FormLabelItem, 0, 0, 0, 320, 16, titleText_);
    char* buffers[4] = {phone, init, dial, answer};
    const int rows[4] = {18, 36, 52, 68};
    for (int i = 0; i < 4; ++i) {
        // Labels carry id 0, which onItem ignores.
        items[n++] = item(FormToggleItem, 0, 0, rows[i], 160, 16, labelTexts_[i]);
        // The entry edits the member buffer in place, within ModemStringSize bytes including the
        // NUL.
        items[n++] = item(FormTextItem, 0, 160, rows[i], 160, 16, buffers[i], ModemStringSize);
    }
    // The two buttons share their texts with the labels of the strings they send.
    items[n++] = item(FormToggleItem, ModemSetupDial, 32, 86, 64, 16, labelTexts_[2]);
    items[n++] = item(FormToggleItem, ModemSetupAnswer, 128, 86, 64, 16, labelTexts_[3]);
    items[n++] = item(FormToggleItem, ModemSetupCancel, 224, 86, 64, 16, cancelText_);
    // The empty item ends the table.
    items[n] = FormItem{};
    open(items);
}

// The dialog goes first: its widgets point into the tables and buffers of this object.
ModemSetupForm::~ModemSetupForm() {
    delete dialog;
    dialog = nullptr;
}

void ModemSetupForm::onItem(FormItem* it, InputEvent* event, Dialog* d) {
    if (!event->buttons) return;
    // Only the Dial, Answer and Cancel ids (1 to 3) close the form, with that id as the result.
    if (it->id >= ModemSetupDial && it->id <= ModemSetupCancel) d->close(it->id);
}

int runModemSetup(char*& init, char*& dial, char*& answer, char*& phone) {
    ModemSetupForm form;
    int32_t result = form.run();
    // Cancel or any other ending leaves the caller's strings as they were.
    if (result != ModemSetupDial && result != ModemSetupAnswer) return ModemSetupCancel;
    char** targets[4] = {&init, &dial, &answer, &phone};
    const char* values[4] = {form.init, form.dial, form.answer, form.phone};
    for (int i = 0; i < 4; ++i) {
        // Each old string must be null or from new[]; it is freed before the copy replaces it.
        delete[] *targets[i];
        *targets[i] = copyLinkString(values[i]);
    }
    ConfigFile config(ConfigName);
    tellIfSettingNotKept(config.setValue("Dial", form.dial));
    tellIfSettingNotKept(config.setValue("Answer", form.answer));
    tellIfSettingNotKept(config.setValue("ModemInit", form.init));
    tellIfSettingNotKept(config.setValue("Phone", form.phone));
    // ModemSetupDial or ModemSetupAnswer, telling the link which side to take.
    return result;
}
