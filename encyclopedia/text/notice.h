// The encyclopedia's message boxes. They go through one hook so that tests and the fuzz
// targets can read what a player would have been told.
#pragma once

// Shows the text (lines separated by CR) with the buttons ("|" between labels); the index of
// the button pressed.
int showNotice(const char* text, const char* buttons);

using NoticeHook = int (*)(const char* text, const char* buttons);
// Null puts the message box back.
void setNoticeHook(NoticeHook hook);
