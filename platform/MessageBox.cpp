#include "platform/MessageBox.h"

#include "platform/Backend.h"

namespace {

AppBoxContext (*g_context)() = nullptr;

} // namespace

void SetAppBoxContext(AppBoxContext (*source)())
{
    g_context = source;
}

int AppMessageBox(std::u16string_view text, UINT type)
{
    const UINT buttons = type & MB_TYPEMASK;
    if ((type & MB_ICONMASK) == 0 && (buttons == MB_OK || buttons == MB_OKCANCEL))
        type |= MB_ICONEXCLAMATION;
    const AppBoxContext context = g_context ? g_context() : AppBoxContext {};
    return backend::ShowMessageBox(context.owner, text, context.caption, type);
}

void MessageBeep(UINT type)
{
    backend::Beep(type);
}
