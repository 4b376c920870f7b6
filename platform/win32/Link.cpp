// The Win32 backend's links and the opener: what platform/Backend.h declares of them, on the system
// half in NativeLink.h and NativeShell.h. No system header here.

#include "platform/Backend.h"
#include "platform/HyperLink.h"
#include "platform/win32/DialogWindow.h"
#include "platform/win32/NativeLink.h"
#include "platform/win32/NativeShell.h"

#include <memory>

// Owns the native link: whatever way the control goes, the static's subclass and tooltip go too
// (the subclass calls back into the CXTHyperLink, which may be gone by then).
class LinkControl {
public:
    LinkControl() = default;
    LinkControl(const LinkControl&) = delete;
    LinkControl& operator=(const LinkControl&) = delete;
    ~LinkControl() { win32::DestroyLink(m_link); }

    win32::Link* m_link = nullptr;
};

LinkControl* backend::MakeLink(DialogWindow& window, int id, CXTHyperLink& link)
{
    // The owner first: out of memory, nothing of the system's has been touched yet.
    auto control = std::make_unique<LinkControl>();
    control->m_link = win32::MakeLink(window.m_window, id, [&link] { link.Follow(); });
    if (control->m_link == nullptr)
        return nullptr;
    return control.release();
}

void backend::DestroyLink(LinkControl* control)
{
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
