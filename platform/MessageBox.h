#pragma once
// Message boxes that are not a dialog's own (that is CDialog::MessageBox): the application message
// box, and the warning sound.

#include "platform/WinTypes.h"

#include <string>
#include <string_view>

// The application message box: captioned with the application title, owned by the main window's
// last active pop-up (or the main window). With no icon in `type`, OK and OK/Cancel boxes get the
// exclamation icon. Returns IDOK, IDCANCEL, ...
int AppMessageBox(std::u16string_view text, UINT type = MB_OK);

// What the application message box takes from the application: its title and the window a box
// opens over. Each dialog installs the source as it is made (platform/Dialog.cpp), since the
// dialogs know both the application object and the windows; the application and the others that
// report through a box need not. Without a source a box has neither caption nor owner.
struct AppBoxContext {
    std::u16string caption;
    HWND owner = nullptr;
};
void SetAppBoxContext(AppBoxContext (*source)());

// The warning sound and friends.
void MessageBeep(UINT type);
