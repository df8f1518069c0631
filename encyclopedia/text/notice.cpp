#include "encyclopedia/text/notice.h"

#include "framework/dialogs/message_box.h"

namespace {

NoticeHook noticeHook = nullptr;

} // namespace

int showNotice(const char* text, const char* buttons) {
    if (noticeHook) return noticeHook(text, buttons);
    return runMessageBox(nullptr, text, buttons);
}

void setNoticeHook(NoticeHook hook) { noticeHook = hook; }
