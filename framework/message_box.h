// The one question and error box of the system.
#pragma once

class Dialog;

// Shows the message (lines separated by CR) with the buttons (labels separated by "|") over
// the current screen and returns the index of the pressed button, or -1 when the linked
// parent closed meanwhile. Before the graphics start and after they shut down it throws the
// message as an Error instead.
int runMessageBox(Dialog* linkedParent, const char* message, const char* buttons);
