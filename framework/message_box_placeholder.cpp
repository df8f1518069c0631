// Placeholder until the widget toolkit is built: every box behaves as it does before the
// graphics start, throwing its text as an Error.
#include "framework/error.h"
#include "framework/message_box.h"

int runMessageBox(Dialog*, const char* message, const char*) {
    throw Error::format("%s", message ? message : "");
}
