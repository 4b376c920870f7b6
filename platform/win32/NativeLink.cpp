// A static control made a web link: it paints its text in the link's colours, shows a hand, follows
// on a click and tells a tooltip its address (Win32.h says how this half meets the framework).

#include "platform/win32/Win32.h"

#include "platform/win32/NativeLink.h"

#include <commctrl.h>

#include <memory>
#include <string>

namespace win32 {

struct Link {
    HWND control = nullptr;
    HWND tooltip = nullptr;
    std::function<void()> follow;
    LinkState state;
    bool hovering = false;
    HFONT underlined = nullptr;
    HFONT underlinedFrom = nullptr; // the control's font it was made from
};

namespace {

constexpr UINT_PTR kSubclassId = 1;

COLORREF TextColour(const Link& link)
{
    if (link.hovering)
        return link.state.hover;
    return link.state.visited ? link.state.visitedColour : link.state.normal;
}

// The link's text, read before the paint begins: out of memory, the static paints itself.
std::wstring Text(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

void Paint(Link& link, const std::wstring& text)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(link.control, &paint);
    if (dc == nullptr)
        return;
    RECT client {};
    GetClientRect(link.control, &client);
    // The dialog's own background for statics, as it would paint this one.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(link.control), WM_CTLCOLORSTATIC,
        reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link.control)));
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
    auto font = reinterpret_cast<HFONT>(SendMessageW(link.control, WM_GETFONT, 0, 0));
    if (link.state.underline) {
        // Made again when the control's font changes (the style's fonts follow the window's DPI).
        if (link.underlined != nullptr && link.underlinedFrom != font) {
            DeleteObject(link.underlined);
            link.underlined = nullptr;
        }
        if (link.underlined == nullptr && font != nullptr) {
            LOGFONTW look {};
            GetObjectW(font, sizeof look, &look);
            look.lfUnderline = TRUE;
            link.underlined = CreateFontIndirectW(&look);
            link.underlinedFrom = font;
        }
        if (link.underlined != nullptr)
            font = link.underlined;
    }
    const HGDIOBJ savedFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour(link));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
        DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (savedFont)
        SelectObject(dc, savedFont);
    EndPaint(link.control, &paint);
}

LRESULT CALLBACK LinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

LRESULT HandleLinkMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, Link& link)
{
    switch (message) {
    case WM_NCHITTEST:
        // A plain static lets the pointer through to the dialog.
        return HTCLIENT;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
    case WM_MOUSEMOVE:
        if (!link.hovering) {
            link.hovering = true;
            TRACKMOUSEEVENT track {sizeof track, TME_LEAVE, control, 0};
            TrackMouseEvent(&track);
            InvalidateRect(control, nullptr, TRUE);
        }
        break;
    case WM_MOUSELEAVE:
        link.hovering = false;
        InvalidateRect(control, nullptr, TRUE);
        break;
    case WM_LBUTTONUP: {
        // Following may open a box, and the dialog may end under it: keep the call's own copy.
        // Nothing may unwind through the system's frames: a failure here leaves the link as it was.
        try {
            const std::function<void()> follow = link.follow;
            if (follow)
                follow();
        } catch (...) {
        }
        return 0;
    }
    case WM_PAINT:
        Paint(link, Text(control));
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, LinkProc, kSubclassId);
        link.control = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

LRESULT CALLBACK LinkProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    // Nothing may unwind through the system's frames. What can fail here is memory, before any
    // painting began: the static's own handling (its painting, which ends the paint) is the answer.
    try {
        return HandleLinkMessage(control, message, wParam, lParam, *reinterpret_cast<Link*>(data));
    } catch (...) {
        return DefSubclassProc(control, message, wParam, lParam);
    }
}

void SetTooltip(Link& link)
{
    if (link.tooltip == nullptr)
        return;
    TTTOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(link.control);
    tool.uId = reinterpret_cast<UINT_PTR>(link.control);
    tool.lpszText = reinterpret_cast<wchar_t*>(link.state.url.data());
    SendMessageW(link.tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(link.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace

Link* MakeLink(Window* window, int id, std::function<void()> follow)
{
    const auto dialog = reinterpret_cast<HWND>(window);
    const HWND control = GetDlgItem(dialog, id);
    wchar_t name[16] = L"";
    if (control == nullptr || GetClassNameW(control, name, 16) == 0
        || CompareStringOrdinal(name, -1, L"Static", -1, TRUE) != CSTR_EQUAL)
        return nullptr;
    auto link = std::make_unique<Link>();
    link->control = control;
    link->follow = std::move(follow);
    if (!SetWindowSubclass(control, LinkProc, kSubclassId, reinterpret_cast<DWORD_PTR>(link.get())))
        return nullptr;
    // Destroyed with the dialog, which owns it.
    link->tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    return link.release();
}

void DestroyLink(Link* link)
{
    if (link == nullptr)
        return;
    if (link->control != nullptr) {
        RemoveWindowSubclass(link->control, LinkProc, kSubclassId);
        InvalidateRect(link->control, nullptr, TRUE);
    }
    if (link->tooltip != nullptr && IsWindow(link->tooltip))
        DestroyWindow(link->tooltip);
    if (link->underlined != nullptr)
        DeleteObject(link->underlined);
    delete link;
}

bool LinkExists(const Link* link)
{
    return link != nullptr && link->control != nullptr && IsWindow(link->control);
}

void SetLinkState(Link* link, const LinkState& state)
{
    if (!LinkExists(link))
        return;
    if (state.underline != link->state.underline && link->underlined != nullptr) {
        DeleteObject(link->underlined);
        link->underlined = nullptr;
    }
    link->state = state;
    SetTooltip(*link);
    InvalidateRect(link->control, nullptr, TRUE);
}

} // namespace win32
