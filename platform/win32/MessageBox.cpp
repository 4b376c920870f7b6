// The Win32 backend's message boxes and beeps: what platform/Backend.h declares of them, on the
// system half in NativeMessageBox.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeMessageBox.h"

int backend::ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    return win32::ShowBox(Native(owner), text, caption, type);
}

void backend::Beep(UINT type)
{
    win32::Sound(type);
}
