#include "shell/link/serial/comm_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/files/config_file.h"
#include "platform/headless/headless.h"
#include "platform/devices/mouse_driver.h"
#include "tests/framework/toolkit_fixture.h"

using namespace toolkit_test;

namespace {

class CommSettingsTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        for (int row = 0; row < ComPortRows; ++row) {
            saved[row] = comPorts[row];
            comPorts[row].irq = row % 2 == 0 ? 4 : 3;
            comPorts[row].uartType = UartNone;
        }
    }
    void TearDown() override {
        for (int row = 0; row < ComPortRows; ++row) comPorts[row] = saved[row];
        ToolkitTest::TearDown();
    }

    static void writeIni(const std::string& text) {
        FILE* f = std::fopen("qfn.ini", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    static std::string ini(const char* key) {
        std::unique_ptr<char[]> v = ConfigFile("qfn.ini").getValue(key);
        return v ? v.get() : "<none>";
    }
    static bool rowEnabled(SerialSetupForm& form, int row) {
        bool all = true, any = false;
        for (int c = 0; c < 4; ++c) {
            all = all && form.rowItem(row, c)->enabled;
            any = any || form.rowItem(row, c)->enabled;
        }
        EXPECT_EQ(all, any) << "row " << row;
        return all;
    }
    // Where an item of the open form is on the screen.
    static Point itemCentre(FormDialog* d, const FormItem& it) {
        return Point(d->savedPosition.x + 2 + it.x + it.w / 2, d->savedPosition.y + 2 + it.y + it.h / 2);
    }
    static void scriptClicks(const std::vector<Point>& points) {
        std::string script;
        for (Point p : points) script += "wait 200\nclick " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        ASSERT_TRUE(platform::loadInputScript(script));
    }

    ComPortEntry saved[ComPortRows];
};

TEST_F(CommSettingsTest, TheFirstPortWithAUartIsChosenAndEmptyRowsAreDisabled) {
    comPorts[1].uartType = Uart16550;
    SerialSetupForm form;
    EXPECT_EQ(form.selectedRow, 1);
    EXPECT_EQ(form.baudIndex, DefaultBaudIndex);
    EXPECT_FALSE(rowEnabled(form, 0));
    EXPECT_TRUE(rowEnabled(form, 1));
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(form.rowItem(1, c)->checked);
        EXPECT_FALSE(form.rowItem(0, c)->checked);
    }
    EXPECT_STREQ(form.rowItem(1, 0)->text, "COM2:");
    EXPECT_STREQ(form.rowItem(1, 1)->text, "I/O: 02f8");
    EXPECT_STREQ(form.rowItem(1, 2)->text, "IRQ3");
    EXPECT_STREQ(form.rowItem(1, 3)->text, "16550");
    EXPECT_STREQ(form.rowItem(0, 3)->text, "None");
    EXPECT_EQ(form.rowItem(1, 2)->id, 6);
    EXPECT_STREQ(form.items[SerialSetupForm::BaudItem].text, ": 9600");   // the baud rate's text is empty here
}

TEST_F(CommSettingsTest, ASerialMouseTakesTheFirstRowOnItsLine) {
    comPorts[0].uartType = Uart8250;
    comPorts[2].uartType = Uart16450;
    platform::mouseSetIrq(4);
    SerialSetupForm form;
    EXPECT_EQ(form.mouseIrq, 4);
    EXPECT_FALSE(rowEnabled(form, 0));
    EXPECT_TRUE(rowEnabled(form, 2));
    EXPECT_EQ(form.selectedRow, 2);
}

TEST_F(CommSettingsTest, TheSettingsFileGivesPortRateAndLines) {
    comPorts[0].uartType = Uart16550;
    comPorts[2].uartType = Uart16550;
    struct Case {
        const char* ini;
        int row;
        int baud;
        int com3Irq;
    };
    const Case cases[] = {
        {"CommPort=3\nBaudRate=19200\nCom3_IRQ=5\nCom1_IRQ=9\n", 2, 4, 5},
        {"BaudRate=9601\nCom3_IRQ=1\n", 0, 3, 4},
        {"CommPort=7\nBaudRate=115200\n", 0, 7, 4},
        {"CommPort=2\n", 0, 3, 4},   // COM2 has no UART
    };
    for (const Case& c : cases) {
        comPorts[2].irq = 4;
        writeIni(c.ini);
        SerialSetupForm form;
        EXPECT_EQ(form.selectedRow, c.row) << c.ini;
        EXPECT_EQ(form.baudIndex, c.baud) << c.ini;
        EXPECT_EQ(comPorts[2].irq, c.com3Irq) << c.ini;
        EXPECT_EQ(comPorts[0].irq, 4) << c.ini;
    }
}

TEST_F(CommSettingsTest, OkWritesTheChoiceBack) {
    comPorts[0].uartType = Uart16550;
    comPorts[2].uartType = Uart8250;
    writeIni("BaudRate=19200\n");
    Point com3, ok;
    {
        SerialSetupForm probe;
        com3 = itemCentre(probe.dialog, *probe.rowItem(2, 1));
        ok = itemCentre(probe.dialog, probe.items[SerialSetupForm::OkItem]);
    }
    scriptClicks({com3, ok});
    SerialSettings settings;
    EXPECT_EQ(runSerialSetup(settings), SerialSetupOk);
    EXPECT_EQ(settings.base, 0x3E8);
    EXPECT_EQ(settings.irq, 4);
    EXPECT_EQ(settings.uartType, Uart8250);
    EXPECT_EQ(settings.baudIndex, 4);
    EXPECT_EQ(ini("CommPort"), "3");
    EXPECT_EQ(ini("BaudRate"), "19200");
    EXPECT_EQ(ini("Com1_IRQ"), "4");
    EXPECT_EQ(ini("Com3_IRQ"), "4");
    EXPECT_EQ(ini("Com2_IRQ"), "<none>");
}

TEST_F(CommSettingsTest, ClicksOnAnEmptyRowDoNothingAndCancelWritesNothing) {
    comPorts[0].uartType = Uart16550;
    SerialSetupForm form;
    InputEvent click;
    click.buttons = 1;
    form.onItem(form.rowItem(3, 0), &click, form.dialog);
    form.onItem(form.rowItem(3, 2), &click, form.dialog);
    EXPECT_EQ(form.selectedRow, 0);
    EXPECT_FALSE(form.dialog->closing());
    form.onItem(&form.items[SerialSetupForm::CancelItem], &click, form.dialog);
    EXPECT_EQ(form.dialog->result, SerialSetupCancel);

    Point cancel = itemCentre(form.dialog, form.items[SerialSetupForm::CancelItem]);
    scriptClicks({cancel});
    SerialSettings settings;
    EXPECT_EQ(runSerialSetup(settings), SerialSetupCancel);
    EXPECT_EQ(ini("CommPort"), "<none>");
}

// The line popup opens at the pointer: 11 rows of 8 pixels ("COM3:", "IRQ", "-", "2" to "7",
// "-", "Cancel") in a box 98 high centred there.
TEST_F(CommSettingsTest, TheLinePopupChangesTheLineAndSelectsTheRowEvenWhenCancelled) {
    comPorts[0].uartType = Uart16550;
    comPorts[2].uartType = Uart16550;
    SerialSetupForm form;
    InputEvent click;
    click.buttons = 1;
    struct Case {
        int row;
        int rowOffset;   // from the pointer to the row clicked in the popup
        int irq;
    };
    for (Case c : {Case{2, 8, 5}, Case{0, 40, 4}}) {
        Point at = itemCentre(form.dialog, *form.rowItem(c.row, 2));
        std::string script = "move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 200\nclick " +
                             std::to_string(at.x) + " " + std::to_string(at.y + c.rowOffset) + "\n";
        ASSERT_TRUE(platform::loadInputScript(script));
        platform::advanceVirtualTime(100000);
        form.onItem(form.rowItem(c.row, 2), &click, form.dialog);
        EXPECT_EQ(comPorts[c.row].irq, c.irq);
        EXPECT_EQ(form.selectedRow, c.row);
        EXPECT_EQ(std::string(form.rowItem(c.row, 2)->text), "IRQ" + std::to_string(c.irq));
        EXPECT_TRUE(form.rowItem(c.row, 0)->checked);
    }
}

TEST_F(CommSettingsTest, TheModemFormSavesItsStringsOnDial) {
    writeIni("Phone=" + std::string(200, '7') + "\nDial=ATDT\n");
    Point dialButton;
    {
        ModemSetupForm probe;
        EXPECT_EQ(std::string(probe.phone), std::string(ModemStringSize - 1, '7'));
        EXPECT_STREQ(probe.dial, "ATDT");
        EXPECT_STREQ(probe.init, DefaultModemInit);
        EXPECT_STREQ(probe.answer, DefaultModemAnswer);
        dialButton = itemCentre(probe.dialog, probe.items[9]);
        EXPECT_EQ(probe.items[9].id, ModemSetupDial);
    }
    writeIni("Dial=ATDT\n");
    scriptClicks({dialButton});
    char* init = copyLinkString("old");
    char* dial = nullptr;
    char* answer = nullptr;
    char* phone = nullptr;
    EXPECT_EQ(runModemSetup(init, dial, answer, phone), ModemSetupDial);
    EXPECT_STREQ(init, DefaultModemInit);
    EXPECT_STREQ(dial, "ATDT");
    EXPECT_STREQ(answer, DefaultModemAnswer);
    EXPECT_STREQ(phone, "");
    // Saved although unchanged.
    EXPECT_EQ(ini("ModemInit"), DefaultModemInit);
    EXPECT_EQ(ini("Answer"), DefaultModemAnswer);
    EXPECT_EQ(ini("Dial"), "ATDT");
    delete[] init;
    delete[] dial;
    delete[] answer;
    delete[] phone;
}

} // namespace
