// The Windows backend's system half: dialogs, controls, menus, boxes, icons and the shell on real
// handles (Win32.h says how the halves meet).

#include "platform/win32/Win32.h"

#include "platform/win32/NativeDialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace win32 {

struct Painter {
    HWND window = nullptr;
    PAINTSTRUCT paint {};
};

struct DialogItem {
    DialogItem() = default;
    DialogItem(const DialogItem&) = delete;
    DialogItem& operator=(const DialogItem&) = delete;
    // The window's controls have let go of its fonts by now: the dialog's own go after its children.
    ~DialogItem()
    {
        for (const HFONT font : fonts)
            if (font != nullptr)
                DeleteObject(font);
    }

    WindowSink* sink = nullptr;
    bool ended = false;
    int code = 0;
    bool menuAppended = false;
    // The message the sink is dispatching now (0: none), and whether it gave it back to the system.
    UINT dispatching = 0;
    bool useDefault = false;
    // The ids of the edit boxes that stand for the template's value texts: styled as labels.
    std::vector<int> valueBoxes;
    // The style file's fonts for this window, by StyledKind, made for `fontDpi`; owned.
    std::array<HFONT, kStyledKinds> fonts {};
    UINT fontDpi = 0;
    // The window's one paint at a time, kept here so that painting makes nothing that could fail.
    Painter painter;
    bool painting = false;
};

namespace {

HWND H(Window* window)
{
    return reinterpret_cast<HWND>(window);
}

Window* W(HWND window)
{
    return reinterpret_cast<Window*>(window);
}

const wchar_t* Wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Every dialog window of the process, with what it keeps beside the system's own data.
std::map<HWND, std::unique_ptr<DialogItem>>& Dialogs()
{
    static std::map<HWND, std::unique_ptr<DialogItem>> dialogs;
    return dialogs;
}

DialogItem* Find(HWND window)
{
    auto& dialogs = Dialogs();
    const auto it = dialogs.find(window);
    return it == dialogs.end() ? nullptr : it->second.get();
}

// System commands that are the system's alone: the framework's dialogs know nothing of them.
bool IsSystemsOwnCommand(WPARAM command)
{
    switch (command & 0xFFF0) {
    case SC_MOUSEMENU:
    case SC_TASKLIST:
    case SC_SCREENSAVE:
    case SC_MONITORPOWER:
    case SC_HOTKEY:
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_CONTEXTHELP:
    case SC_ARRANGE:
    case SC_DEFAULT:
        return true;
    default:
        return false;
    }
}

// --- The style file's looks -----------------------------------------------------------------------

// The style file's looks and a brush for each kind's background, made when the file is loaded: a
// colour message, which comes while something paints, makes nothing.
struct Looks {
    Looks() = default;
    Looks(const Looks&) = delete;
    Looks& operator=(const Looks&) = delete;
    ~Looks()
    {
        for (const HBRUSH brush : brushes)
            if (brush != nullptr)
                DeleteObject(brush);
    }
    StyleLooks looks;
    std::array<HBRUSH, kStyledKinds> brushes {};
};

std::unique_ptr<Looks>& CurrentLooks()
{
    static std::unique_ptr<Looks> looks;
    return looks;
}

bool HasClass(HWND window, const wchar_t* name)
{
    wchar_t found[32] = L"";
    GetClassNameW(window, found, 32);
    return CompareStringOrdinal(found, -1, name, -1, TRUE) == CSTR_EQUAL;
}

// `item` is the control's dialog's, or null.
StyledKind StyledKindOf(const DialogItem* item, HWND control)
{
    if (HasClass(control, L"Edit")) {
        // A value box keeps the look of the label it replaces.
        const int id = GetDlgCtrlID(control);
        if (item != nullptr
            && std::find(item->valueBoxes.begin(), item->valueBoxes.end(), id) != item->valueBoxes.end())
            return StyledKind::Label;
        return StyledKind::Edit;
    }
    if (HasClass(control, L"Button"))
        return (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX ? StyledKind::GroupBox
                                                                                 : StyledKind::PushButton;
    return StyledKind::Label;
}

// The background of a kind: a label's or a group box's is the dialog's unless it has its own.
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
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi != nullptr)
        if (const UINT dpi = getDpi(window); dpi != 0)
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// A font of the look from the control's present one: the template's (as the dialog manager made it
// for this DPI), or this window's own made for `item.fontDpi`, whose height is scaled then.
HFONT MakeStyledFont(const StyleLook& look, HFONT present, const DialogItem& item, UINT dpi)
{
    LOGFONTW face {};
    if (present == nullptr || GetObjectW(present, sizeof face, &face) == 0)
        return nullptr;
    const bool ours = std::find(item.fonts.begin(), item.fonts.end(), present) != item.fonts.end();
    if (!look.fontFamily.empty() && look.fontFamily.size() < LF_FACESIZE) {
        look.fontFamily.copy(reinterpret_cast<char16_t*>(face.lfFaceName), look.fontFamily.size());
        face.lfFaceName[look.fontFamily.size()] = L'\0';
    }
    if (look.fontPoints > 0) {
        face.lfHeight = -MulDiv(look.fontPoints, static_cast<int>(dpi), 72);
        face.lfWidth = 0;
    } else if (ours && item.fontDpi != 0 && item.fontDpi != dpi) {
        face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi), static_cast<int>(item.fontDpi));
        face.lfWidth = 0;
    }
    return CreateFontIndirectW(&face);
}

// Gives each control the font of its kind's look at `dpi`, made for this window; the window's fonts
// of before are deleted once no control has them.
void ApplyFonts(HWND dialog, DialogItem& item, UINT dpi, bool redraw)
{
    const Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return;
    std::array<HFONT, kStyledKinds> made {};
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto kind = static_cast<std::size_t>(StyledKindOf(&item, child));
        const StyleLook& look = looks->looks[kind];
        if (look.fontFamily.empty() && look.fontPoints == 0)
            continue;
        if (made[kind] == nullptr)
            made[kind] = MakeStyledFont(
                look, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), item, dpi);
        if (made[kind] != nullptr)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(made[kind]), redraw);
    }
    for (std::size_t kind = 0; kind < kStyledKinds; ++kind) {
        if (made[kind] == nullptr)
            continue;
        if (item.fonts[kind] != nullptr)
            DeleteObject(item.fonts[kind]);
        item.fonts[kind] = made[kind];
    }
    item.fontDpi = dpi;
}

// A value box's text starts where the label's it stands for would: an edit box keeps margins inside
// its frame, which it sets again with each new font.
void AlignValueBoxes(HWND dialog, const DialogItem& item)
{
    for (const int id : item.valueBoxes)
        if (const HWND box = GetDlgItem(dialog, id))
            SendMessageW(box, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}

// The answer to a WM_CTLCOLOR* message: the brush of the look's background, its text colour; null
// for the system's own.
HBRUSH Colours(const DialogItem* item, UINT message, HDC dc, HWND control)
{
    const Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return nullptr;
    const StyledKind kind = message == WM_CTLCOLORDLG ? StyledKind::Dialog : StyledKindOf(item, control);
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
    SetBkColor(dc, own ? *background : GetSysColor(systemColour));
    return own ? own : GetSysColorBrush(systemColour);
}

INT_PTR HandleDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The framework initialises the dialog and places the focus itself once this returns. Out
        // of memory, the item stays with MakeDialog, which finds it missing from the table.
        auto* item = reinterpret_cast<DialogItem*>(lParam);
        Dialogs().emplace(window, nullptr).first->second.reset(item);
        return FALSE;
    }
    DialogItem* item = Find(window);
    if (item == nullptr)
        return FALSE;
    switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<INT_PTR>(
            Colours(item, message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_NEXTDLGCTL:
        // An arrow key on the button ends on a label (labels are stacked with their boxes); a
        // label never takes the focus.
        if (LOWORD(lParam) != 0 && wParam != 0
            && (SendMessageW(reinterpret_cast<HWND>(wParam), WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
            SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    case WM_NCDESTROY:
        // Destroyed by the system (with its owner): its handle may come back for another window.
        Dialogs().erase(window);
        return FALSE;
    case WM_SYSCOMMAND:
        if (IsSystemsOwnCommand(wParam))
            return FALSE;
        [[fallthrough]];
    case WM_COMMAND:
    case WM_PAINT:
    case WM_QUERYDRAGICON:
    case WM_CLOSE: {
        const UINT savedMessage = item->dispatching;
        const bool savedDefault = item->useDefault;
        item->dispatching = message;
        item->useDefault = false;
        const std::intptr_t result = item->sink->Dispatch(message, wParam, lParam);
        // The dispatch may have destroyed the window, and its item with it.
        item = Find(window);
        if (item == nullptr)
            return TRUE;
        const bool useDefault = item->useDefault;
        item->dispatching = savedMessage;
        item->useDefault = savedDefault;
        if (useDefault)
            return FALSE;
        if (message == WM_QUERYDRAGICON)
            return static_cast<INT_PTR>(result);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Nothing may unwind through the system's frames. The framework reports what its handlers let
    // escape; anything else here is memory running out, and the system's own handling (its
    // colours, its painting, which ends the paint) is the answer. No box: one opened while
    // something paints brings more painting.
    try {
        return HandleDialogMessage(window, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

// Runs after the dialog manager's own handling of a DPI change, which gives every control the
// template's font made anew for the new DPI: the style file's fonts are made for it and given again.
LRESULT CALLBACK DpiProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR)
{
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, DpiProc, id);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // The new DPI is the message's: GetDpiForWindow may answer the old one while it is handled.
    if (message == WM_DPICHANGED) {
        if (DialogItem* item = Find(window)) {
            ApplyFonts(window, *item, HIWORD(wParam), true);
            AlignValueBoxes(window, *item);
        }
    }
    return result;
}

unsigned KeyState()
{
    unsigned state = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        state |= kShift;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        state |= kAlt;
    return state;
}

// A message of the modal loop, before it is dispatched: the dialog's key filter first, then the
// system's dialog keyboard interface. True when it has been handled.
bool PreTranslate(MSG& msg)
{
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    DialogItem* item = root ? Find(root) : nullptr;
    if (item == nullptr)
        return false;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        && item->sink->FilterKey(msg.message, msg.wParam, msg.lParam, KeyState()))
        return true;
    return Find(root) != nullptr && IsDialogMessageW(root, &msg);
}

void AppendOnce(HWND window, DialogItem& item)
{
    if (item.menuAppended)
        return;
    item.menuAppended = true;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return;
    for (const WindowSink::MenuItem& extra : item.sink->ExtraMenuItems()) {
        if (extra.flags & MF_SEPARATOR)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, extra.flags, extra.id, Wide(extra.text));
    }
}

} // namespace

bool StartWindowing()
{
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
}

void ReportStartFailure(std::u16string_view title)
{
    const std::u16string caption(title);
    MessageBoxW(nullptr, L"无法初始化窗口系统。", Wide(caption), MB_OK | MB_ICONERROR);
}

Window* MakeDialog(const std::vector<std::uint16_t>& dialogTemplate, Window* owner, WindowSink& sink,
    std::vector<int> valueBoxes)
{
    // Hidden whatever the template says: the framework shows the window once it is initialised.
    // The style is the seventh and eighth word of an extended template, low half first.
    std::vector<std::uint16_t> words = dialogTemplate;
    if (words.size() > 7)
        words[7] &= static_cast<std::uint16_t>(~(WS_VISIBLE >> 16));
    auto item = std::make_unique<DialogItem>();
    item->sink = &sink;
    item->valueBoxes = std::move(valueBoxes);
    const HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
        reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), H(owner), DialogProc,
        reinterpret_cast<LPARAM>(item.get()));
    if (window == nullptr) {
        // WM_INITDIALOG may have taken the item before the creation failed.
        for (auto it = Dialogs().begin(); it != Dialogs().end(); ++it) {
            if (it->second.get() == item.get()) {
                it->second.release();
                Dialogs().erase(it);
                break;
            }
        }
        return nullptr;
    }
    if (Find(window) != item.get()) {
        // WM_INITDIALOG could not enter it in the table: memory ran out.
        DestroyWindow(window);
        throw std::bad_alloc();
    }
    DialogItem& entered = *item.release(); // the dialogs' table owns it since WM_INITDIALOG
    SetWindowSubclass(window, DpiProc, 1, 0);
    ApplyFonts(window, entered, WindowDpi(window), false);
    AlignValueBoxes(window, entered);
    return W(window);
}

void PutLabelsBefore(Window* window, const std::vector<int>& labels)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(H(window), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    if (children.size() != labels.size())
        return;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (labels[i] < 0 || static_cast<std::size_t>(labels[i]) >= children.size())
            continue;
        const HWND above = GetWindow(children[i], GW_HWNDPREV);
        const HWND label = children[static_cast<std::size_t>(labels[i])];
        if (above != label)
            SetWindowPos(
                label, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void DestroyDialog(Window* window)
{
    const HWND hwnd = H(window);
    auto& dialogs = Dialogs();
    const auto it = dialogs.find(hwnd);
    if (it == dialogs.end())
        return;
    std::unique_ptr<DialogItem> item = std::move(it->second);
    dialogs.erase(it);
    // Hidden before destroyed, so that the system activates the owner, not some other window.
    SetWindowPos(
        hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyWindow(hwnd);
}

Window* LastActivePopup(Window* mainWindow)
{
    if (mainWindow == nullptr || !IsWindow(H(mainWindow)))
        return mainWindow;
    return W(GetLastActivePopup(H(mainWindow)));
}

void CentreDialog(Window* window)
{
    const HWND hwnd = H(window);
    RECT frame {};
    GetWindowRect(hwnd, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    RECT centre = area;
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &centre);
    int x = centre.left + (centre.right - centre.left - width) / 2;
    int y = centre.top + (centre.bottom - centre.top - height) / 2;
    if (x + width > area.right)
        x = area.right - width;
    if (y + height > area.bottom)
        y = area.bottom - height;
    if (x < area.left)
        x = area.left;
    if (y < area.top)
        y = area.top;
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowDialog(Window* window)
{
    if (DialogItem* item = Find(H(window)))
        AppendOnce(H(window), *item);
    ShowWindow(H(window), SW_SHOWNORMAL);
}

int RunModal(Window* window)
{
    const HWND hwnd = H(window);
    DialogItem* item = Find(hwnd);
    if (item == nullptr)
        return -1;
    item->ended = false;
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    ShowDialog(window);
    int result = -1;
    MSG msg;
    for (;;) {
        item = Find(hwnd);
        if (item == nullptr)
            break;
        if (item->ended) {
            result = item->code;
            break;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The application quits: the loops below this one must see it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (!PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner comes back before this window goes, so that it is the one activated.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (IsWindow(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    return result;
}

void EndModal(Window* window, int code)
{
    if (DialogItem* item = Find(H(window))) {
        item->ended = true;
        item->code = code;
        // Wakes the loop, which may be waiting for a message.
        PostMessageW(H(window), WM_NULL, 0, 0);
    }
}

bool DeferToSystem(Window* window, unsigned message)
{
    DialogItem* item = Find(H(window));
    if (item == nullptr || item->dispatching != message)
        return false;
    item->useDefault = true;
    return true;
}

void SendSystemCommand(Window* window, unsigned command, std::intptr_t lParam)
{
    SendMessageW(H(window), WM_SYSCOMMAND, command, lParam);
}

bool IsMinimised(Window* window)
{
    return IsIconic(H(window)) != FALSE;
}

void ShowState(Window* window, bool minimised)
{
    ShowWindow(H(window), minimised ? SW_MINIMIZE : SW_RESTORE);
}

void SetIcon(Window* window, Icon* big, Icon* smallIcon)
{
    SendMessageW(H(window), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(H(window), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon ? smallIcon : big));
}

void ClientSize(Window* window, int& width, int& height)
{
    RECT client {};
    GetClientRect(H(window), &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

// --- Controls -------------------------------------------------------------------------------------

ControlKind KindOf(Window* window, int id)
{
    const HWND control = GetDlgItem(H(window), id);
    if (control == nullptr)
        return ControlKind::None;
    if (HasClass(control, L"Edit"))
        return ControlKind::Edit;
    if (HasClass(control, L"Static"))
        return ControlKind::Static;
    if (HasClass(control, L"Button"))
        return (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX ? ControlKind::GroupBox
                                                                                 : ControlKind::PushButton;
    return ControlKind::None;
}

int FocusedControl(Window* window)
{
    const HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(H(window), focus))
        return 0;
    return GetDlgCtrlID(focus);
}

std::u16string ControlText(Window* window, int id)
{
    const HWND control = GetDlgItem(H(window), id);
    if (control == nullptr)
        return {};
    const int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

void SetControlText(Window* window, int id, std::u16string_view text)
{
    const std::u16string copy(text);
    SetDlgItemTextW(H(window), id, Wide(copy));
}

void FocusControl(Window* window, int id)
{
    const HWND control = GetDlgItem(H(window), id);
    if (control == nullptr)
        return;
    // The dialog's own way, so that it remembers the focus across deactivation.
    SendMessageW(H(window), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    if (KindOf(window, id) == ControlKind::Edit)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

void ClickControl(Window* window, int id)
{
    if (const HWND control = GetDlgItem(H(window), id))
        SendMessageW(control, BM_CLICK, 0, 0);
}

// --- Message boxes, sound, the shell --------------------------------------------------------------

int ShowBox(Window* owner, std::u16string_view text, std::u16string_view caption, unsigned type)
{
    const std::u16string body(text);
    const std::u16string title(caption);
    return MessageBoxW(H(owner), Wide(body), Wide(title), type);
}

void Sound(unsigned type)
{
    MessageBeep(type);
}

namespace {

// The shell is wanted only for the link and for help: loaded then, not at every start (with it
// come several libraries of its own). From the system's folder only.
decltype(&ShellExecuteExW) ShellExecuteFunction()
{
    static const auto function = []() -> decltype(&ShellExecuteExW) {
        const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell ? reinterpret_cast<decltype(&ShellExecuteExW)>(
                   reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")))
                     : nullptr;
    }();
    return function;
}

} // namespace

std::intptr_t ShellOpen(std::u16string_view target)
{
    const auto shellExecute = ShellExecuteFunction();
    if (shellExecute == nullptr)
        return SE_ERR_DLLNOTFOUND;
    const std::u16string file(target);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // Its result is wanted here; the shell's own failure box would say it a second time.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = Wide(file);
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = shellExecute(&info);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    return ShellOpenResult(started != FALSE, reinterpret_cast<std::intptr_t>(info.hInstApp), error);
}

std::intptr_t ShellOpenResult(bool started, std::intptr_t instApp, std::uint32_t lastError)
{
    // Success is the call's answer. hInstApp says more only with SEE_MASK_NOCLOSEPROCESS, which
    // is not asked for: a handler started through COM or DDE may leave it at 0.
    if (started)
        return instApp > 32 ? instApp : 33;
    switch (lastError) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OOM;
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_DLL_NOT_FOUND:
        return SE_ERR_DLLNOTFOUND;
    case ERROR_SHARING_VIOLATION:
        return SE_ERR_SHARE;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    case ERROR_DDE_FAIL:
        return SE_ERR_DDEFAIL;
    default:
        break;
    }
    // An error the shell's results have no name for: the one the shell set beside it, if any.
    return instApp > 0 && instApp <= 32 ? instApp : SE_ERR_DDEFAIL;
}

// --- Icons and painting ---------------------------------------------------------------------------

Icon* LoadProgramIcon(int resourceId, bool big)
{
    const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    return reinterpret_cast<Icon*>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

Painter* OpenPaint(Window* window)
{
    DialogItem* item = Find(H(window));
    if (item == nullptr || item->painting)
        return nullptr;
    item->painter.window = H(window);
    if (::BeginPaint(item->painter.window, &item->painter.paint) == nullptr)
        return nullptr;
    item->painting = true;
    return &item->painter;
}

void ClosePaint(Painter* painter)
{
    if (painter == nullptr)
        return;
    ::EndPaint(painter->window, &painter->paint);
    if (DialogItem* item = Find(painter->window))
        item->painting = false;
}

void PaintIcon(Painter* painter, int x, int y, Icon* icon)
{
    DrawIconEx(painter->paint.hdc, x, y, reinterpret_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
}

void EraseBackground(Painter* painter)
{
    RECT client {};
    GetClientRect(painter->window, &client);
    FillRect(painter->paint.hdc, &client, GetSysColorBrush(COLOR_3DFACE));
}

// --- The executable and the file system -----------------------------------------------------------

void SetLooks(const StyleLooks& looks)
{
    auto made = std::make_unique<Looks>();
    made->looks = looks;
    for (std::size_t kind = 0; kind < kStyledKinds; ++kind)
        if (const auto background = Background(looks, static_cast<StyledKind>(kind)))
            made->brushes[kind] = CreateSolidBrush(*background);
    CurrentLooks() = std::move(made);
}

std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes)
{
    const HANDLE file
        = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    std::string bytes;
    DWORD got = 0;
    const bool read = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0
        && static_cast<unsigned long long>(size.QuadPart) <= maxBytes
        && (bytes.resize(static_cast<std::size_t>(size.QuadPart)),
            bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        && got == bytes.size();
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    std::string_view utf8 = bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    if (utf8.empty())
        return std::u16string();
    const int length = MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

std::u16string ModuleFileName()
{
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD got = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), size);
        if (got == 0)
            return {};
        if (got < size) {
            path.resize(got);
            return path;
        }
        if (size >= 32768)
            return {};
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

std::uint32_t FileAttributes(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return INVALID_FILE_ATTRIBUTES;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link counts by what it leads to: a dangling one is no entry.
        const HANDLE target
            = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE)
            return INVALID_FILE_ATTRIBUTES;
        BY_HANDLE_FILE_INFORMATION info {};
        const BOOL known = GetFileInformationByHandle(target, &info);
        CloseHandle(target);
        if (!known)
            return INVALID_FILE_ATTRIBUTES;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                  : FILE_ATTRIBUTE_NORMAL;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win32
