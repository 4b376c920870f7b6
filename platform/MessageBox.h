#pragma once
// Message boxes that are not a dialog's own (that is CDialog::MessageBox): the application message
// box, the report of an escaped exception in it, and the warning sound.

#include "platform/WinTypes.h"

#include <exception>
#include <string>
#include <string_view>

// The application message box: captioned with the application title, owned by the main window's
// last active pop-up (or the main window). With no icon in `type`, OK and OK/Cancel boxes get the
// exclamation icon. Returns IDOK, IDCANCEL, ...
int AppMessageBox(std::u16string_view text, UINT type = MB_OK);

// The two looks of the framework's report of an escaped exception: the window procedure's, and the
// data exchange's own (ReportEscapedException in MessageBox.cpp has the rule).
enum class FailureBox { WindowProcedure, Exchange };

// The framework's report of an exception that escaped the program's own code, for every place that
// stops one: the window procedure, a dialog's initialisation, the data exchange, the start-up.
void ReportEscapedException(const std::exception_ptr& escaped, FailureBox look) noexcept;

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
