#pragma once
// Message boxes: the application message box (defined beside CDialog, whose windows own it) and the
// warning sound. A dialog's own box is CDialog::MessageBox.

#include "platform/WinTypes.h"

#include <string_view>

// The application message box: captioned with the application title, owned by the main window's
// last active pop-up (or the main window). With no icon in `type`, OK and OK/Cancel boxes get the
// exclamation icon. Returns IDOK, IDCANCEL, ...
int AppMessageBox(std::u16string_view text, UINT type = MB_OK);

// The warning sound and friends.
void MessageBeep(UINT type);
