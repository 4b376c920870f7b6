/*
 * Puts the loaded looks on a dialog's windows. StyledKindOf sorts a control into a kind;
 * ApplyFonts gives the controls of a kind one font, kept in the window's DialogRecord, and Colours
 * answers colour messages with brushes held by CurrentLooks. DpiProc repeats the font step when
 * the window's DPI changes. While no looks are loaded, ApplyFonts and Colours do nothing and the
 * system's appearance stays.
 */
#include "platform/win32/DialogLooks.h"

#include "platform/win32/DialogRecord.h"
#include "platform/win32/Handles.h"

#include <commctrl.h>

#include <algorithm>

namespace win32 {

namespace {

// `record` is the control's dialog's, or null.
StyledKind StyledKindOf(const DialogRecord* record, HWND control)
{
    if (HasClass(control, L"Edit")) {
        // A value box keeps the look of the label it replaces.
        const int id = GetDlgCtrlID(control);
        if (record != nullptr
            && std::find(record->valueBoxes.begin(), record->valueBoxes.end(), id) != record->valueBoxes.end())
            return StyledKind::Label;
        return StyledKind::Edit;
    }
    // The button type is a number in the low four bits, not a set of flags, so it is masked out
    // and compared whole.
    if (HasClass(control, L"Button"))
        return (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX ? StyledKind::GroupBox
                                                                                 : StyledKind::PushButton;
    return StyledKind::Label;
}

// A font of the look from the control's present one: the template's (as the dialog manager made it
// for this DPI), or this window's own made for `record.fontDpi`, whose height is scaled then.
HFONT MakeStyledFont(const StyleLook& look, HFONT present, const DialogRecord& record, UINT dpi)
{
    LOGFONTW face {};
    if (present == nullptr || GetObjectW(present, sizeof face, &face) == 0)
        return nullptr;
    // The template's font already fits the new DPI; scaling it as well would apply the change
    // twice.
    const bool ours = std::find(record.fonts.begin(), record.fonts.end(), present) != record.fonts.end();
    // LF_FACESIZE counts the ending zero, so a name may have 31 units; a longer one leaves the
    // present family.
    if (!look.fontFamily.empty() && look.fontFamily.size() < LF_FACESIZE) {
        look.fontFamily.copy(reinterpret_cast<char16_t*>(face.lfFaceName), look.fontFamily.size());
        face.lfFaceName[look.fontFamily.size()] = L'\0';
    }
    if (look.fontPoints > 0) {
        // Negative means the height of the characters themselves, without internal leading: 9
        // points at 96 DPI give -12, at 144 DPI -18.
        face.lfHeight = -MulDiv(look.fontPoints, static_cast<int>(dpi), 72);
        face.lfWidth = 0;
    } else if (ours && record.fontDpi != 0 && record.fontDpi != dpi) {
        // A look without a size keeps the present one in proportion: -12 made at 96 DPI becomes
        // -18 at 144.
        face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi), static_cast<int>(record.fontDpi));
        face.lfWidth = 0;
    }
    return CreateFontIndirectW(&face);
}

} // namespace

std::unique_ptr<Looks>& CurrentLooks()
{
    static std::unique_ptr<Looks> looks;
    return looks;
}

std::optional<std::uint32_t> Background(const StyleLooks& looks, StyledKind kind)
{
    const std::optional<std::uint32_t> own = looks[static_cast<std::size_t>(kind)].background;
    if (!own && (kind == StyledKind::Label || kind == StyledKind::GroupBox))
        return looks[static_cast<std::size_t>(StyledKind::Dialog)].background;
    return own;
}

// GetDpiForWindow came with Windows 10 1607; the program also runs on the first Windows 10, where
// every window has the system's DPI.
UINT WindowDpi(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up once and remembered, null included.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi != nullptr)
        if (const UINT dpi = getDpi(window); dpi != 0)
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    // If the screen cannot be asked either, 96 DPI is assumed.
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The order matters: the controls get their new fonts first, and the old ones are deleted after,
// since a control must not be left drawing with a deleted font.
void ApplyFonts(HWND dialog, DialogRecord& record, UINT dpi, bool redraw)
{
    const Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return;
    std::array<HFONT, kStyledKinds> made {};
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto kind = static_cast<std::size_t>(StyledKindOf(&record, child));
        const StyleLook& look = looks->looks[kind];
        if (look.fontFamily.empty() && look.fontPoints == 0)
            continue;
        // The first control of a kind supplies the font to start from; the others of that kind
        // share the result.
        if (made[kind] == nullptr)
            made[kind] = MakeStyledFont(
                look, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), record, dpi);
        if (made[kind] != nullptr)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(made[kind]), redraw);
    }
    for (std::size_t kind = 0; kind < kStyledKinds; ++kind) {
        // No new font for this kind: its old one may still be in use and stays.
        if (made[kind] == nullptr)
            continue;
        if (record.fonts[kind] != nullptr)
            DeleteObject(record.fonts[kind]);
        record.fonts[kind] = made[kind];
    }
    record.fontDpi = dpi;
}

void AlignValueBoxes(HWND dialog, const DialogRecord& record)
{
    for (const int id : record.valueBoxes)
        if (const HWND box = GetDlgItem(dialog, id))
            SendMessageW(box, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}

HBRUSH Colours(const DialogRecord* record, UINT message, HDC dc, HWND control)
{
    const Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return nullptr;
    const StyledKind kind = message == WM_CTLCOLORDLG ? StyledKind::Dialog : StyledKindOf(record, control);
    // Null leaves the button to the system's own drawing.
    if (kind == StyledKind::PushButton)
        return nullptr;
    const StyleLook& look = looks->looks[static_cast<std::size_t>(kind)];
    const HBRUSH own = looks->brushes[static_cast<std::size_t>(kind)];
    if (own == nullptr && !look.text)
        return nullptr;
    // A read-only edit box asks as a static does, and is filled like one.
    const int systemColour
        = kind == StyledKind::Edit && message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE;
    const std::optional<std::uint32_t> background = Background(looks->looks, kind);
    if (look.text)
        SetTextColor(dc, *look.text);
    // The colour behind the letters must match the brush, or the text would stand in boxes of
    // another shade.
    SetBkColor(dc, own ? *background : GetSysColor(systemColour));
    return own ? own : GetSysColorBrush(systemColour);
}

LRESULT CALLBACK DpiProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    // The last message a window gets: the subclass has to come off before the window is gone.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, DpiProc, id);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // The new DPI is the message's: GetDpiForWindow may answer the old one while it is handled.
    if (message == WM_DPICHANGED) {
        if (DialogRecord* record = Find(window)) {
            ApplyFonts(window, *record, HIWORD(wParam), true);
            AlignValueBoxes(window, *record);
        }
    }
    return result;
}

} // namespace win32
