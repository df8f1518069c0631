// toolkit_demo: shows every box of the widget toolkit over the palette plate, one key each,
// so they can be looked at in the window (or dumped headless with an input script).
//
//   1 message box   2 entry box   3 information popup   4 popup menu   5 form
//   6 file requester ("*.sav")   7 scroll bars   Esc or Q leaves
//
// Run it where "install.dat" names the data tree (build/data), or in the data tree itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/toolkit/dialog.h"
#include "framework/core/error.h"
#include "framework/dialogs/file_requester.h"
#include "framework/dialogs/form_dialog.h"
#include "framework/display/graphics_system.h"
#include "framework/dialogs/info_popup.h"
#include "framework/toolkit/label.h"
#include "framework/dialogs/message_box.h"
#include "framework/dialogs/popup_menu.h"
#include "framework/toolkit/push_button.h"
#include "framework/toolkit/scroll_bar.h"
#include "framework/toolkit/text_entry.h"
#include "framework/core/tick_timer.h"
#include "platform/machine.h"

namespace {

// The menu of the demo: a panel of buttons in the middle of the plate.
int chooseScene() {
    static const char* const labels[] = {"1  Message box", "2  Entry box",      "3  Information popup",
                                         "4  Popup menu",  "5  Form",           "6  File requester",
                                         "7  Scroll bars", "Q  Leave the demo"};
    static const uint16_t hotkeys[] = {'1', '2', '3', '4', '5', '6', '7', 'Q'};
    Dialog menu;
    Widget** top = menu.allocateChildren(1);
    auto* panel = new BackdropPanel(&menu, Box(220, 90, 200, 300), systemsprite::Panel, 242, 250);
    top[0] = panel;
    Widget** c = panel->allocateChildren(10);
    c[0] = new TextLabel(panel, Box(10, 10, 180, 34), "The Toolkit", 2, TiledWith{systemsprite::MessageText}, 242,
                         250, 240);
    for (int i = 0; i < 8; ++i)
        c[1 + i] = new PushButton(panel, Box(20, 54 + i * 29, 160, 23), 1, i + 1, labels[i], hotkeys[i], false);
    // Esc leaves as well.
    c[9] = new PushButton(panel, Box(0, 0, 0, 0), 1, 8, "", 27, false);
    return menu.run();
}

void messageScene() {
    runMessageBox(nullptr,
                  "The Army of the Potomac stands ready on the Long Bridge.\r"
                  "Shall it march on Manassas Junction at dawn?",
                  "March|Hold|Query the President");
}

void entryScene() {
    char irq[4] = "7";
    MessageBox box(nullptr, Point(-1, -1), "Which interrupt does the sound card use?", "OK|Cancel", irq, sizeof irq,
                   true);
    box.drawNow();
    box.run();
}

void popupScene() {
    InfoPopup popup("Saving the campaign...");
    tickTimer->waitTicks(TicksPerSecond);
    char text[80];
    for (int s = 3; s > 0; --s) {
        snprintf(text, sizeof text, "Waiting for the other player\r%d seconds left", s);
        popup.show(text);
        tickTimer->waitTicks(TicksPerSecond);
    }
}

void menuScene() {
    static const char* const orders[] = {"March to", "Entrench", "Attack", "Rest and refit", nullptr};
    popupMenuAt(nullptr, "Division orders", orders, "Cancel", Point(320, 240));
}

class DemoForm : public Form {
public:
    void onItem(FormItem* item, InputEvent* event, Dialog* d) override {
        if (event->key == 27 || event->key == 13) {
            d->close(event->key == 13 ? 0 : -1);
            return;
        }
        if (!event->buttons) return;
        if (item->id >= 1 && item->id <= 4) {
            for (int i = 0; i < 4; ++i) ports[i].checked = ports[i].id == item->id;
            d->markForRedraw();
        } else if (item->id == 10 || item->id == 11) {
            d->close(item->id == 10 ? 0 : -1);
        }
    }
    FormItem* ports = nullptr;
};

void formScene() {
    char init[24] = "ATZ";
    char baud[7] = "9600";
    FormItem items[] = {
        {FormLabelItem, 0, 0, 0, 260, 22, const_cast<char*>("Serial Link Settings"), 0, 1, 1},
        {FormToggleItem, 1, 0, 30, 62, 20, const_cast<char*>("COM1"), 0, 1, 1},
        {FormToggleItem, 2, 66, 30, 62, 20, const_cast<char*>("COM2"), 0, 1, 0},
        {FormToggleItem, 3, 132, 30, 62, 20, const_cast<char*>("COM3"), 0, 1, 0},
        {FormToggleItem, 4, 198, 30, 62, 20, const_cast<char*>("COM4"), 0, 0, 0},
        {FormLabelItem, 0, 0, 58, 100, 20, const_cast<char*>("Modem init"), 0, 1, 0},
        {FormTextItem, 5, 104, 58, 156, 20, init, sizeof init, 1, 0},
        {FormLabelItem, 0, 0, 84, 100, 20, const_cast<char*>("Baud rate"), 0, 1, 0},
        {FormDigitsItem, 6, 104, 84, 80, 20, baud, sizeof baud, 1, 0},
        {FormToggleItem, 10, 40, 116, 80, 22, const_cast<char*>("Connect"), 0, 1, 0},
        {FormToggleItem, 11, 140, 116, 80, 22, const_cast<char*>("Cancel"), 0, 1, 0},
        {FormEnd, 0, 0, 0, 0, 0, nullptr, 0, 0, 0}};
    DemoForm form;
    form.ports = items + 1;
    form.open(items);
    form.dialog->drawNow();
    form.run();
}

void fileScene() {
    char path[160] = "*.sav";
    runFileRequester(path, "Load a saved game", false, sizeof path);
}

// Two bars moving a marker over a small field.
class ScrollScene : public Dialog {
public:
    ScrollScene() {
        Widget** top = allocateChildren(1);
        auto* panel = new BackdropPanel(this, Box(170, 110, 300, 260), systemsprite::Panel, 242, 250);
        top[0] = panel;
        Widget** c = panel->allocateChildren(6);
        c[0] = new PushButton(panel, Box(200, 226, 88, 22), 1, 0, "Done", 13, false);
        c[1] = new TextLabel(panel, Box(10, 10, 280, 24), "Scroll the map", 2, TiledWith{systemsprite::MessageText},
                             242, 250, 240);
        c[2] = field = new FramedPanel(panel, Box(10, 44, 180, 150));
        c[3] = new Vertical(panel, Box(192, 44, 16, 150), this);
        c[4] = new Horizontal(panel, Box(10, 196, 180, 19), this);
        c[5] = marker = new ArrowButton(panel, systemsprite::ArrowDown, Box(10, 44, 16, 19));
        place();
    }
    void place() {
        marker->x = int16_t(field->x + 4 + column * (field->w - 24) / 9);
        marker->y = int16_t(field->y + 4 + row * (field->h - 27) / 9);
        children[0]->markForRedraw();
    }

    class Vertical : public VerticalScrollBar {
    public:
        Vertical(Widget* p, Box r, ScrollScene* s) : VerticalScrollBar(p, r), s_(s) {}
        void scrollBy(int32_t n) override {
            s_->row = std::clamp(s_->row - (n > 0 ? (n > 1 ? 3 : 1) : (n < -1 ? -3 : -1)), 0, 9);
            s_->place();
        }
        void thumbRange(int32_t& start, int32_t& end, int32_t length) override {
            start = s_->row * length / 12;
            end = start + 3 * length / 12;
        }

    private:
        ScrollScene* s_;
    };
    class Horizontal : public HorizontalScrollBar {
    public:
        Horizontal(Widget* p, Box r, ScrollScene* s) : HorizontalScrollBar(p, r), s_(s) {}
        void scrollBy(int32_t n) override {
            s_->column = std::clamp(s_->column + (n > 0 ? (n > 1 ? 3 : 1) : (n < -1 ? -3 : -1)), 0, 9);
            s_->place();
        }
        void thumbRange(int32_t& start, int32_t& end, int32_t length) override {
            start = s_->column * length / 12;
            end = start + 3 * length / 12;
        }

    private:
        ScrollScene* s_;
    };

    int row = 0, column = 0;
    Widget* field = nullptr;
    Widget* marker = nullptr;
};

void scrollScene() {
    Image under(300, 260);
    graphicsSystem.grabImage(under, Point(170, 110));
    {
        ScrollScene scene;
        scene.run();
    }
    graphicsSystem.putImage(under, Point(170, 110));
}

} // namespace

int main() {
    try {
        graphicsSystem.start();
        for (bool more = true; more;) {
            switch (chooseScene()) {
            case 1: messageScene(); break;
            case 2: entryScene(); break;
            case 3: popupScene(); break;
            case 4: menuScene(); break;
            case 5: formScene(); break;
            case 6: fileScene(); break;
            case 7: scrollScene(); break;
            default: more = false; break;
            }
        }
        graphicsSystem.shutDown();
    } catch (const Error& e) {
        graphicsSystem.shutDown();
        printf("\n\nError:\n%s\n", e.message() ? e.message() : "");
        return 1;
    }
    return 0;
}
