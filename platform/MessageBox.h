#pragma once
// Message boxes: the application message box, a dialog's own, and the warning sound.

#include "platform/WinTypes.h"

#include <string_view>

class QWidget;

// The application message box: captioned with the application title, owned by the main window's
// last active pop-up (or the main window). With no icon in `type`, OK and OK/Cancel boxes get the
// exclamation icon. Returns IDOK, IDCANCEL, ...
int AppMessageBox(std::u16string_view text, UINT type = MB_OK);

// A message box owned by `owner` with the given caption and type (MB_* buttons and icon).
int ShowMessageBox(QWidget* owner, std::u16string_view text, std::u16string_view caption, UINT type);

// The warning sound and friends.
void MessageBeep(UINT type);
