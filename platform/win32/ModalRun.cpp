// The Win32 backend's modal run: what platform/Backend.h declares of it, on the system half in
// NativeDialog.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeDialog.h"

HWND backend::ActivePopup(HWND mainWindow)
{
    return Framework(win32::LastActivePopup(Native(mainWindow)));
}

int backend::RunModal(DialogWindow& window)
{
    return win32::RunModal(window.m_window);
}

void backend::EndModalRun(DialogWindow& window, int code)
{
    win32::EndModal(window.m_window, code);
}
