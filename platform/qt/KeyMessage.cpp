/*
 * Builds a key-down message from one Qt key event, mapping the key to a virtual-key code and the
 * modifiers to MK_ bits; the event's type is not looked at, so callers pass presses.
 */
#include "platform/qt/KeyMessage.h"

#include <QKeyEvent>

namespace {

WPARAM VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt turns Shift+Tab into a key of its own; here both give VK_TAB, and only MK_SHIFT in
    // keyState tells backwards from forwards.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        break;
    }
    // Both ranges are consecutive, so the offset carries over: F4 gives VK_F1 + 3.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
    // Qt's codes here are the ASCII capitals and digits, the same as the virtual-key codes.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WPARAM>(qtKey);
    return 0xFF; // a key the system's code never asks about
}

} // namespace

Message ToKeyMessage(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    UINT keyState = 0;
    if (modifiers & Qt::ShiftModifier)
        keyState |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keyState |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        keyState |= MK_ALT;
    Message message;
    // With Alt held the host reports a system key, which dialog filters treat apart (Alt+Enter).
    message.message = (keyState & MK_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    message.wParam = VirtualKey(event.key());
    message.lParam = event.isAutoRepeat() ? KF_REPEAT_BIT : 0;
    message.keyState = keyState;
    return message;
}
