// The settings forms of the serial and modem connections: the COM port form (port, interrupt
// line, baud rate) and the modem form (phone number and the three command strings). Both take
// their defaults from "qfn.ini" and write the player's choice back.
#pragma once
#include <cstdint>

#include "framework/dialogs/form_dialog.h"
#include "shell/link/serial/serial_port.h"

// What the COM port form hands the link.
struct SerialSettings {
    int baudIndex = DefaultBaudIndex;
    uint16_t base = 0;
    uint8_t irq = 0;
    uint8_t uartType = UartNone;
};

constexpr int32_t SerialSetupOk = 10;
constexpr int32_t SerialSetupCancel = 11;
constexpr int32_t ModemSetupDial = 1;
constexpr int32_t ModemSetupAnswer = 2;
constexpr int32_t ModemSetupCancel = 3;

// The defaults of the modem strings; the command strings use the escapes "^" (control
// character) and "~" (half a second's pause).
constexpr const char* DefaultModemInit = "ATZ^M~~ATE0V1Q0";
constexpr const char* DefaultModemDial = "ATD";
constexpr const char* DefaultModemAnswer = "ATS0=1";

// The entry buffers of the modem form, with their NUL.
constexpr int ModemStringSize = 80;

class SerialSetupForm : public Form {
public:
    // Reads the settings file and the serial mouse's line, makes the texts and opens the form.
    SerialSetupForm();
    ~SerialSetupForm() override;

    void onItem(FormItem* item, InputEvent* event, Dialog* dialog) override;
    // The check marks: the four items of the selected row, none of the others.
    void markSelectedRow();

    // Item table positions.
    enum : int {
        TitleItem = 0,
        FirstRowItem = 1,  // four items a row: port, I/O address, IRQ, UART type
        BaudItem = 17,
        OkItem = 18,
        CancelItem = 19,
        ItemCount = 20,
    };
    FormItem* rowItem(int row, int column) { return &items[FirstRowItem + row * 4 + column]; }

    uint8_t selectedRow = 0;
    uint8_t baudIndex = DefaultBaudIndex;
    uint8_t mouseIrq = 0;
    FormItem items[ItemCount + 1] = {};

private:
    void writeIrqText(int row);
    void writeBaudText();

    char titleText_[64] = {};
    char okText_[32] = {};
    char cancelText_[32] = {};
    char rowTexts_[ComPortRows][4][16] = {};
    char baudText_[30] = {};
};

class ModemSetupForm : public Form {
public:
    // Reads "Dial", "Answer", "ModemInit" and "Phone" into the entries and opens the form.
    ModemSetupForm();
    ~ModemSetupForm() override;

    void onItem(FormItem* item, InputEvent* event, Dialog* dialog) override;

    char init[ModemStringSize] = {};
    char dial[ModemStringSize] = {};
    char answer[ModemStringSize] = {};
    char phone[ModemStringSize] = {};
    FormItem items[13] = {};

private:
    char titleText_[64] = {};
    char labelTexts_[4][64] = {};   // phone, init, dial, answer
    char cancelText_[32] = {};
};

// Runs the COM port form: SerialSetupOk with the settings filled (and "CommPort", "BaudRate"
// and the IRQ keys written), or SerialSetupCancel.
int runSerialSetup(SerialSettings& settings);
// Runs the modem form: ModemSetupDial or ModemSetupAnswer with the four strings replaced by
// the form's (heap copies, new[]) and written to the settings file, or ModemSetupCancel with
// the strings untouched.
int runModemSetup(char*& init, char*& dial, char*& answer, char*& phone);

// What the links call for their settings, so that tests can answer from a script. The
// defaults run the forms.
struct CommSetupPrompts {
    int (*serialSetup)(SerialSettings& settings);
    int (*modemSetup)(char*& init, char*& dial, char*& answer, char*& phone);
};
extern CommSetupPrompts commSetupPrompts;
void resetCommSetupPrompts();

// A heap copy (new[]) of text, or of "" for null.
char* copyLinkString(const char* text);
