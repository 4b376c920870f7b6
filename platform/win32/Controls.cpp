// The Win32 backend's controls by id: what platform/Backend.h declares of them, on the system half
// in NativeDialog.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeDialog.h"

#include <string>

// An id without a control, or a control whose window class KindOf does not know, comes out as
// None, so a caller need not ask first whether the control exists.
backend::ControlClass backend::ClassOf(const DialogWindow& window, int id)
{
    switch (win32::KindOf(window.m_window, id)) {
    case win32::ControlKind::Edit:
        return ControlClass::Edit;
    case win32::ControlKind::Static:
        return ControlClass::Static;
    case win32::ControlKind::PushButton:
        return ControlClass::PushButton;
    case win32::ControlKind::GroupBox:
        return ControlClass::GroupBox;
    case win32::ControlKind::None:
        break;
    }
    return ControlClass::None;
}

int backend::FocusedControl(const DialogWindow& window)
{
    return win32::FocusedControl(window.m_window);
}

std::u16string backend::ControlText(const DialogWindow& window, int id)
{
    return win32::ControlText(window.m_window, id);
}

void backend::SetControlText(DialogWindow& window, int id, std::u16string_view text)
{
    win32::SetControlText(window.m_window, id, text);
}

// An edit box also gets its whole text selected. An id without a control leaves the focus where it
// is.
void backend::FocusControl(DialogWindow& window, int id)
{
    win32::FocusControl(window.m_window, id);
}

// The click is sent, not posted: a button's WM_COMMAND has reached the dialog by the time this
// returns.
void backend::ClickControl(DialogWindow& window, int id)
{
    win32::ClickControl(window.m_window, id);
}
