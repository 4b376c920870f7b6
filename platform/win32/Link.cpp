// The Win32 backend's links and the opener: what platform/Backend.h declares of them, on the system
// half in NativeLink.h and NativeShell.h. No system header here.

#include "platform/Backend.h"
#include "platform/HyperLink.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeLink.h"
#include "platform/win32/NativeShell.h"

class LinkControl {
public:
    win32::Link* m_link = nullptr;
};

LinkControl* backend::MakeLink(DialogWindow& window, int id, CXTHyperLink& link)
{
    win32::Link* native = win32::MakeLink(window.m_window, id, [&link] { link.Follow(); });
    if (native == nullptr)
        return nullptr;
    auto* control = new LinkControl;
    control->m_link = native;
    return control;
}

void backend::DestroyLink(LinkControl* control)
{
    if (control == nullptr)
        return;
    win32::DestroyLink(control->m_link);
    delete control;
}

bool backend::LinkExists(const LinkControl& control)
{
    return win32::LinkExists(control.m_link);
}

bool backend::IsLinkShown(const LinkControl& control)
{
    return win32::LinkExists(control.m_link);
}

void backend::SetLinkLook(LinkControl& control, const LinkLook& look)
{
    win32::SetLinkState(control.m_link,
        {look.url, look.underline, look.visited, look.normal, look.visitedColour, look.hover});
}

void backend::OpenUrl(std::u16string_view url, std::function<void(std::intptr_t)> done)
{
    // The shell answers at once: its answer is the one result.
    done(win32::ShellOpen(url));
}
