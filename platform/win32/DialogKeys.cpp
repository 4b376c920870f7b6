/*
 * Gives a dialog's own filter the first look at key presses, then the system's dialog keys; the
 * message's top-level window leads to the record and its sink.
 */
#include "platform/win32/DialogKeys.h"

#include "platform/win32/DialogRecord.h"
#include "platform/win32/WindowSink.h"

namespace win32 {

namespace {

unsigned KeyState()
{
    unsigned state = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= kShift;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        state |= kAlt;
    return state;
}

} // namespace

bool PreTranslate(MSG& msg)
{
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    DialogRecord* record = root ? Find(root) : nullptr;
    if (record == nullptr)
        return false;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        && record->sink->FilterKey(msg.message, msg.wParam, msg.lParam, KeyState()))
        return true;
    // Looked up again: the filter may have destroyed the dialog, and `record` with it.
    return Find(root) != nullptr && IsDialogMessageW(root, &msg);
}

} // namespace win32
