/*
 * Makes a dialog's static text act as a web link and shows how opening it went. Attach builds a
 * State holding the backend's control and the link's look, and the setters change that look and
 * redraw. Follow hands the target to the replaced opener or to the backend, and either result ends
 * in Conclude. A null m_state means not attached; a set one has a non-null control, which Redraw
 * relies on.
 */
#include "platform/HyperLink.h"

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/Exchange.h"
#include "platform/MessageBox.h"

namespace {

UrlOpener& Opener()
{
    // One opener serves all links; it starts empty, which Follow takes as the desktop's own.
    static UrlOpener opener;
    return opener;
}

std::u16string FailureText(std::intptr_t result)
{
    switch (result) {
    case 0:
        return u"系统内存或资源不足，无法打开链接。";
    case 2:
        return u"找不到要打开的文件。";
    case 3:
        return u"找不到指定的路径。";
    case 5:
        return u"拒绝访问，无法打开链接。";
    case 8:
        return u"内存不足，无法打开链接。";
    case 11:
        return u"要打开的程序文件无效。";
    case 26:
        return u"发生共享冲突，无法打开链接。";
    case 27:
        return u"文件关联不完整或无效。";
    case 28:
        return u"打开链接的请求超时。";
    case 29:
        return u"打开链接的请求失败。";
    case 30:
        return u"系统正忙于处理其他请求，无法打开链接。";
    case 31:
        return u"没有与此链接关联的程序，无法打开它。请先设置默认的网页浏览器。";
    case 32:
        return u"找不到打开链接所需的组件。";
    default: {
        std::u16string text = u"无法打开链接（错误 ";
        // The digits are plain ASCII, so each char widens directly to char16_t: 7 ends up as "（错误
        // 7）".
        const std::string number = std::to_string(result);
        text.append(number.begin(), number.end());
        return text + u"）。";
    }
    }
}

} // namespace

struct CXTHyperLink::State {
    struct ControlDeleter {
        void operator()(LinkControl* control) const { backend::DestroyLink(control); }
    };
    std::unique_ptr<LinkControl, ControlDeleter> control;
    backend::LinkLook look;
};

CXTHyperLink::CXTHyperLink() = default;
CXTHyperLink::~CXTHyperLink() = default;

void CXTHyperLink::Attach(CDialog& dialog, int id)
{
    DialogWindow* window = dialog.Window();
    if (window == nullptr || backend::ClassOf(*window, id) != backend::ControlClass::Static)
        return;
    // Filled completely before it becomes m_state, so a failed attach leaves an earlier attachment
    // untouched.
    auto state = std::make_shared<State>();
    // Blue, purple once visited, red under the pointer; the text is the provisional target.
    state->look = {backend::ControlText(*window, id), true, false, 0xFF0000, 0x800080, 0x0000FF};
    state->control.reset(backend::MakeLink(*window, id, *this));
    if (!state->control)
        return;
    // Releases any previous State, which also expires the weak pointer of an opener still pending
    // for it.
    m_state = std::move(state);
    Redraw();
}

bool CXTHyperLink::IsAttached() const
{
    // The State can outlast the widget, so the backend is asked as well.
    return m_state && backend::LinkExists(*m_state->control);
}

void CXTHyperLink::SetURL(std::u16string_view url)
{
    if (!m_state)
        return;
    m_state->look.url = url;
    Redraw();
}

void CXTHyperLink::SetUnderline(bool underline)
{
    if (!m_state)
        return;
    m_state->look.underline = underline;
    Redraw();
}

void CXTHyperLink::SetColors(COLORREF normal, COLORREF visited, COLORREF hover)
{
    if (!m_state)
        return;
    m_state->look.normal = normal;
    m_state->look.visitedColour = visited;
    m_state->look.hover = hover;
    Redraw();
}

std::u16string CXTHyperLink::GetURL() const
{
    return m_state ? m_state->look.url : std::u16string();
}

bool CXTHyperLink::IsVisited() const
{
    return m_state && m_state->look.visited;
}

void CXTHyperLink::SetOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

void CXTHyperLink::Redraw()
{
    if (backend::LinkExists(*m_state->control))
        backend::SetLinkLook(*m_state->control, m_state->look);
}

void CXTHyperLink::Follow()
{
    if (!m_state)
        return;
    // A replaced opener answers at once, so its result is concluded inside this call.
    if (const UrlOpener& custom = Opener()) {
        Conclude(custom(m_state->look.url));
        return;
    }
    // The callback holds a raw `this`, and only this weak pointer tells whether it is still valid:
    // the State dies with the link. A shared pointer here would keep it alive and defeat the test.
    const std::weak_ptr<State> pending = m_state;
    backend::OpenUrl(m_state->look.url, [this, pending](std::intptr_t result) {
        // Called from the event loop when the opener ends; nothing may cross it.
        if (pending.expired())
            return;
        try {
            Conclude(result);
        } catch (...) {
        }
    });
}

void CXTHyperLink::Conclude(std::intptr_t result)
{
    // The box may have closed while the opener ran: nobody is left to tell.
    if (!m_state || !backend::IsLinkShown(*m_state->control))
        return;
    // 42 marks the link visited; 2 clears even an earlier mark and brings the file-not-found text.
    m_state->look.visited = result > 32;
    Redraw();
    if (!m_state->look.visited) {
        MessageBeep(MB_ICONWARNING);
        AppMessageBox(FailureText(result), MB_OK | MB_ICONWARNING);
    }
}

void ExchangeControl(ExchangeContext& context, int id, CXTHyperLink& link)
{
    // The exchange runs again on each save, and attaching anew would reset the target and colours
    // set since.
    if (!link.IsAttached())
        link.Attach(*context.m_pDialog, id);
}
