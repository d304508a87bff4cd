/*
 * Compares two rights as numbers and shows an alert when the reader's is too low.
 */
#include "Classes/UI/Post/ReadRight.h"

#include "Classes/Beans/Thread.h"
#include "Classes/Beans/User.h"
#include "Classes/SystemManagers/Globals.h"
#include "Platform/Foundation/TextUtil.h"
#include "Platform/UI/UIAlertView.h"

bool ReadRight::allows(const Thread* thread) {
    if (!thread) return true;
    const int needed = tarvel::text::intValue(thread->power());
    if (needed <= 0) return true;
    // For a thread that needs 10, a member with 10 passes, while one with 9 or a guest is refused.
    return gLoginUser && tarvel::text::intValue(gLoginUser->power()) >= needed;
}

bool ReadRight::check(const Thread* thread, const char* refusal) {
    if (allows(thread)) return true;
    UIAlertView::initWithTitle(std::string("提示"), std::string(refusal), nullptr, std::string("确定"))->show();
    return false;
}
