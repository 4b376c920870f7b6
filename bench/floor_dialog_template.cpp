// The main dialog's extended template for the Windows floor, in a unit of its own: the framework's
// vocabulary (res/Templates.h) and windows.h cannot share one.

#include "platform/win32/DialogTemplateEx.h"
#include "res/Templates.h"

std::vector<std::uint16_t> MainDialogTemplateEx()
{
    return BuildDialogTemplateEx(kMainDialogTemplate);
}
