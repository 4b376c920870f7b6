// The Windows backend's dialog windows on real handles: made from templates, run in the backend's
// own modal loop, their controls and system menu (Win32.h says how the halves meet).

#include "platform/win32/Win32.h"

#include "platform/win32/DialogKeys.h"
#include "platform/win32/DialogLooks.h"
#include "platform/win32/DialogRecord.h"
#include "platform/win32/Handles.h"
#include "platform/win32/NativeDialog.h"

#include <commctrl.h>

#include <memory>
#include <new>
#include <utility>

namespace win32 {

namespace {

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

// What MakeDialog hands to WM_INITDIALOG: the window's item, which the dialogs' table takes from it.
struct RecordHandover {
    std::unique_ptr<DialogRecord> item;
};

INT_PTR HandleDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The framework initialises the dialog and places the focus itself once this returns. The
        // table's entry is made first: out of memory, the item stays with MakeDialog.
        auto* handover = reinterpret_cast<RecordHandover*>(lParam);
        Dialogs().emplace(window, nullptr).first->second = std::move(handover->item);
        return FALSE;
    }
    DialogRecord* item = Find(window);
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

void AppendOnce(HWND window, DialogRecord& item)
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
    RecordHandover handover {std::make_unique<DialogRecord>()};
    handover.item->sink = &sink;
    handover.item->valueBoxes = std::move(valueBoxes);
    const HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
        reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), H(owner), DialogProc,
        reinterpret_cast<LPARAM>(&handover));
    // One owner at a time: the handover until WM_INITDIALOG, the dialogs' table after it (whose
    // WM_NCDESTROY deletes the item of a window destroyed while it was being made).
    if (handover.item) {
        if (window == nullptr)
            return nullptr;
        // WM_INITDIALOG could not enter it in the table: memory ran out.
        DestroyWindow(window);
        throw std::bad_alloc();
    }
    DialogRecord* const entered = Find(window);
    if (entered == nullptr)
        return nullptr; // destroyed while it was being made
    SetWindowSubclass(window, DpiProc, 1, 0);
    ApplyFonts(window, *entered, WindowDpi(window), false);
    AlignValueBoxes(window, *entered);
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
    std::unique_ptr<DialogRecord> item = std::move(it->second);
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
    if (DialogRecord* item = Find(H(window)))
        AppendOnce(H(window), *item);
    ShowWindow(H(window), SW_SHOWNORMAL);
}

int RunModal(Window* window)
{
    const HWND hwnd = H(window);
    DialogRecord* item = Find(hwnd);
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
    if (DialogRecord* item = Find(H(window))) {
        item->ended = true;
        item->code = code;
        // Wakes the loop, which may be waiting for a message.
        PostMessageW(H(window), WM_NULL, 0, 0);
    }
}

bool DeferToSystem(Window* window, unsigned message)
{
    DialogRecord* item = Find(H(window));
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

} // namespace win32
