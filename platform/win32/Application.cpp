// The Win32 backend's start of the application: what platform/Backend.h declares of it, on the
// system half in NativeDialog.h and NativeShell.h. No system header here.

#include "platform/Backend.h"
#include "platform/WinApp.h"
#include "platform/win32/NativeDialog.h"
#include "platform/win32/NativeShell.h"

int backend::RunApplication(CWinApp& app, char*)
{
    // Windows gives the program its command line itself; nothing of it is read.
    if (!win32::StartWindowing()) {
        win32::ReportStartFailure(app.GetTitle());
        return 1;
    }
    const int status = app.CallAppStart();
    win32::EndShell();
    return status;
}
