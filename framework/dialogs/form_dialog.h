// Forms: boxes of labels, toggles and text entries laid out from a static item table, whose
// items report their events to an owner (the Form) that decides what they mean.
#pragma once
#include <cstdint>

#include "framework/toolkit/dialog.h"
#include "framework/graphics/image.h"
#include "framework/toolkit/text_entry.h"

class FormDialog;

enum FormItemKind : uint8_t {
    FormEnd = 0,
    FormLabelItem = 1,
    FormToggleItem = 2,
    FormTextItem = 3,
    FormDigitsItem = 4,
};

struct FormItem {
    uint8_t kind;      // FormItemKind; other kinds get no widget
    int32_t id;
    int16_t x, y, w, h;
    char* text;        // label text, or the entry's buffer
    int32_t length;    // entry buffer size including the NUL
    uint8_t enabled;   // disabled labels and entries are not drawn; disabled toggles are greyed
    uint8_t checked;   // drawn highlighted
};

class Form {
public:
    FormDialog* dialog = nullptr;

    Form() = default;
    // Destroys the dialog, which puts the background back.
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Events of toggles and entries; closes the dialog to end the form.
    virtual void onItem(FormItem* item, InputEvent* event, Dialog* dialog) = 0;

    void open(FormItem* items);
    // Steps the dialog until it closes; its result.
    int32_t run();
};

class FormDialog : public Dialog {
public:
    Form* form;
    FormItem* items;
    Image savedBackground;
    Point savedPosition;

    FormDialog(Form* form, FormItem* items);
    ~FormDialog() override;

    void notifyForm(FormItem* item, InputEvent* event);
};

class FormLabel : public Widget {
public:
    FormItem* item;
    FormLabel(Widget* parent, Box rect, FormItem* item) : Widget(parent, rect), item(item) {}
    void draw() override;
};

class FormToggle : public Widget {
public:
    FormItem* item;
    FormDialog* formDialog;
    FormToggle(Widget* parent, Box rect, FormItem* item, FormDialog* dialog)
        : Widget(parent, rect), item(item), formDialog(dialog) {}
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

class FormTextEntry : public TextEntry {
public:
    FormItem* item;
    FormDialog* formDialog;
    FormTextEntry(Widget* parent, Box rect, FormItem* item, FormDialog* dialog);
    void handleEvent(InputEvent* event, Dialog* dialog) override;
    void draw() override;
};

class FormDigitsEntry : public FormTextEntry {
public:
    using FormTextEntry::FormTextEntry;
    uint16_t filter(uint16_t key) override;
};
