// The Windows backend's system half: dialogs, controls, menus, boxes, icons and the shell on real
// handles (Win32.h says how the halves meet).

#include "platform/win32/Win32.h"

#include "platform/win32/Native.h"

#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace win32 {

// One per dialog window, owned by the table in Dialogs() from WM_INITDIALOG on. DialogProc, the
// modal loop and DeferToSystem share it, and each finds it by the window's handle, not by a kept
// pointer, after calls that may destroy the window.
struct DialogItem {
    // Not owned; it must outlive the window's stay in the table, since messages are dispatched to
    // it.
    WindowSink* sink = nullptr;
    // Set by EndModal and read by RunModal, which returns `code` once it sees it.
    bool ended = false;
    int code = 0;
    bool menuAppended = false;
    // The message the sink is dispatching now (0: none), and whether it gave it back to the system.
    UINT dispatching = 0;
    bool useDefault = false;
};

// One paint from OpenPaint to ClosePaint. EndPaint needs the same structure that BeginPaint
// filled, so it is kept whole, not just its device context.
struct Painter {
    HWND window;
    PAINTSTRUCT paint;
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

// The pointer is good only as long as `text` lives and is unchanged.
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

// Uses find, not operator[], so that asking about a foreign window leaves no empty entry behind.
// The pointer is void once the window is destroyed.
DialogItem* Find(HWND window)
{
    auto& dialogs = Dialogs();
    const auto it = dialogs.find(window);
    return it == dialogs.end() ? nullptr : it->second.get();
}

// System commands that are the system's alone: the framework's dialogs know nothing of them.
bool IsSystemsOwnCommand(WPARAM command)
{
    // The system uses the low four bits of the command for itself: a click on the window's menu
    // icon can come as 0xF093, which is SC_MOUSEMENU (0xF090) only once they are masked off.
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

struct Looks {
    StyleLooks looks;
    // Keyed by colour, so kinds with the same fill share a brush and repeated colour messages make
    // no new one.
    std::map<std::uint32_t, HBRUSH> brushes;
    std::map<std::pair<HFONT, std::size_t>, HFONT> fonts; // (template font, kind) -> restyled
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

StyledKind StyledKindOf(HWND control)
{
    if (HasClass(control, L"Edit"))
        return StyledKind::Edit;
    // The button type is a number, not a set of flags: BS_GROUPBOX (7) contains the bits of
    // BS_AUTOCHECKBOX (3), so the whole masked value is compared. Check boxes and the like count
    // as push buttons here.
    if (HasClass(control, L"Button"))
        return (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX ? StyledKind::GroupBox
                                                                              : StyledKind::PushButton;
    return StyledKind::Label;
}

// The template's font with the family and size of the look, made once for each.
HFONT RestyledFont(Looks& looks, HFONT font, StyledKind kind)
{
    const StyleLook& look = looks.looks[static_cast<std::size_t>(kind)];
    // Null means that the control keeps the font it has: the look asks for no change, or the
    // control has no font to start from.
    if ((look.fontFamily.empty() && look.fontPoints == 0) || font == nullptr)
        return nullptr;
    // A reference into the map: the font made below is stored by assigning to it. If creation
    // fails, the entry stays null and the next call tries again.
    HFONT& made = looks.fonts[{font, static_cast<std::size_t>(kind)}];
    if (made == nullptr) {
        LOGFONTW face {};
        GetObjectW(font, sizeof face, &face);
        // The face name has room for 31 units and the ending zero; a longer family name is passed
        // over and the template's family stays.
        if (!look.fontFamily.empty() && look.fontFamily.size() < LF_FACESIZE) {
            look.fontFamily.copy(reinterpret_cast<char16_t*>(face.lfFaceName), look.fontFamily.size());
            face.lfFaceName[look.fontFamily.size()] = L'\0';
        }
        if (look.fontPoints > 0) {
            const HDC screen = GetDC(nullptr);
            // Points are 1/72 inch: 9 points at 96 DPI give 12 pixels. The minus sign asks for
            // that height of the characters alone, without internal leading.
            face.lfHeight = -MulDiv(look.fontPoints, GetDeviceCaps(screen, LOGPIXELSY), 72);
            ReleaseDC(nullptr, screen);
            // Zero lets the system choose the width that suits the new height; the old width would
            // distort the letters.
            face.lfWidth = 0;
        }
        made = CreateFontIndirectW(&face);
    }
    return made;
}

// Needs the controls to exist already, so it runs after the dialog is created. The window is still
// hidden then, and the controls are told not to redraw.
void ApplyFonts(HWND dialog)
{
    Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        if (const HFONT restyled = RestyledFont(*looks, font, StyledKindOf(child)))
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(restyled), FALSE);
    }
}

// The answer to a WM_CTLCOLOR* message: the brush of the look's background (a label's or a group
// box's is the dialog's unless it has its own), its text colour; null for the system's own.
HBRUSH Colours(UINT message, HDC dc, HWND control)
{
    Looks* looks = CurrentLooks().get();
    if (looks == nullptr)
        return nullptr;
    // For WM_CTLCOLORDLG the handle is the dialog itself, which has no control class to judge by.
    const StyledKind kind = message == WM_CTLCOLORDLG ? StyledKind::Dialog : StyledKindOf(control);
    if (kind == StyledKind::PushButton)
        return nullptr;
    const StyleLook& look = looks->looks[static_cast<std::size_t>(kind)];
    std::optional<std::uint32_t> background = look.background;
    if (!background && (kind == StyledKind::Label || kind == StyledKind::GroupBox))
        background = looks->looks[static_cast<std::size_t>(StyledKind::Dialog)].background;
    if (!background && !look.text)
        return nullptr;
    // A look may set just the text colour, but the returned brush replaces the system's, so a fill
    // is still needed: the system colour that suits the kind.
    const COLORREF fill = background ? *background : GetSysColor(kind == StyledKind::Edit ? COLOR_WINDOW : COLOR_3DFACE);
    if (look.text)
        SetTextColor(dc, *look.text);
    // The text's own background has to equal the brush, or each line would stand in a strip of
    // another colour.
    SetBkColor(dc, fill);
    HBRUSH& brush = looks->brushes[fill];
    if (brush == nullptr)
        brush = CreateSolidBrush(fill);
    // The brush stays in the table; the system paints with it and does not delete it.
    return brush;
}

// Returning FALSE hands a message to the dialog manager's default handling; TRUE says it is done,
// with the result in DWLP_MSGRESULT. The colour messages and WM_QUERYDRAGICON are exceptions:
// their return value is itself the answer.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The framework initialises the dialog and places the focus itself once this returns.
        auto* item = reinterpret_cast<DialogItem*>(lParam);
        // The table takes ownership here, while MakeDialog is still inside the creation call.
        Dialogs()[window].reset(item);
        return FALSE;
    }
    DialogItem* item = Find(window);
    // Messages sent before WM_INITDIALOG, or after DestroyDialog has taken the item out, end here
    // and do not reach the sink.
    if (item == nullptr)
        return FALSE;
    switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<INT_PTR>(Colours(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_NEXTDLGCTL:
        // An arrow key on the button ends on a label (labels are stacked with their boxes); a
        // label never takes the focus.
        if (LOWORD(lParam) != 0 && wParam != 0
            && (SendMessageW(reinterpret_cast<HWND>(wParam), WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
            // The focus stays where it was. FocusControl sends this same message, so asking it for
            // a label changes nothing either.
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
        // Dispatches can nest: a WM_COMMAND handler may send a WM_SYSCOMMAND to the same window.
        // The outer message's state is saved so that DeferToSystem answers for the inner one now
        // and for the outer one again afterwards.
        const UINT savedMessage = item->dispatching;
        const bool savedDefault = item->useDefault;
        item->dispatching = message;
        item->useDefault = false;
        const std::intptr_t result = item->sink->Dispatch(message, wParam, lParam);
        // The dispatch may have destroyed the window, and its item with it.
        item = Find(window);
        if (item == nullptr)
            return TRUE;
        // Read before the outer state is put back, which would overwrite it.
        const bool useDefault = item->useDefault;
        item->dispatching = savedMessage;
        item->useDefault = savedDefault;
        // The sink called DeferToSystem: the default handling runs after its return, not inside
        // its call.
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

unsigned KeyState()
{
    // The bits have the values of MK_SHIFT, MK_CONTROL and MK_ALT, which DialogWindow.cpp asserts.
    // A negative GetKeyState means that the key is down, as of the message being handled rather
    // than of this instant.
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
    // Keys go to the control with the focus, so the dialog is found as its top-level window. A
    // message without a window belongs to the thread and is left to the loop.
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    DialogItem* item = root ? Find(root) : nullptr;
    if (item == nullptr)
        return false;
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        && item->sink->FilterKey(msg.message, msg.wParam, msg.lParam, KeyState()))
        return true;
    // The filter may have closed the dialog; `root` is then no longer in the table and must not be
    // used.
    return Find(root) != nullptr && IsDialogMessageW(root, &msg);
}

void AppendOnce(HWND window, DialogItem& item)
{
    if (item.menuAppended)
        return;
    // Set before the work: the window keeps its menu copy, so a second pass would double the
    // items, and asking the sink may open an error box that runs messages in the meantime.
    item.menuAppended = true;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return;
    for (const WindowSink::MenuItem& extra : item.sink->ExtraMenuItems()) {
        // A separator has neither id nor text, so whatever the item carries is dropped.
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
    // False makes RunApplication report the failure and leave with status 1, before the
    // application's own start is called.
    return InitCommonControlsEx(&controls) != FALSE;
}

void ReportStartFailure(std::u16string_view title)
{
    // A view need not end in a zero, which the system's functions need; hence the copy here and in
    // the other functions that take views.
    const std::u16string caption(title);
    MessageBoxW(nullptr, L"无法初始化窗口系统。", Wide(caption), MB_OK | MB_ICONERROR);
}

Window* MakeDialog(const std::vector<std::uint16_t>& dialogTemplate, Window* owner, WindowSink& sink)
{
    // Hidden whatever the template says: the framework shows the window once it is initialised.
    // The style is the seventh and eighth word of an extended template, low half first.
    std::vector<std::uint16_t> words = dialogTemplate;
    // WS_VISIBLE is 0x10000000, so shifted down it is bit 0x1000 of the style's high half,
    // words[7]. The low half needs no change. A template too short to have a style is passed on as
    // it is.
    if (words.size() > 7)
        words[7] &= static_cast<std::uint16_t>(~(WS_VISIBLE >> 16));
    auto item = std::make_unique<DialogItem>();
    // Set before the creation: once WM_INITDIALOG has put the item in the table, messages can
    // reach the sink before the call below returns.
    item->sink = &sink;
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
    item.release(); // the dialogs' table owns it since WM_INITDIALOG
    ApplyFonts(window);
    return W(window);
}

// For child i, labels[i] is the index of the child to stand directly before it, or negative for
// none. Indices mean the order on entry. With children A, B, C and labels -1, -1, 0, A is moved
// behind B, giving B, A, C. Tab and arrow keys follow this order.
void PutLabelsBefore(Window* window, const std::vector<int>& labels)
{
    // The handles are listed first, because the moves below change the very order being walked.
    std::vector<HWND> children;
    for (HWND child = GetWindow(H(window), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // The list does not describe these children, so none is moved.
    if (children.size() != labels.size())
        return;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (labels[i] < 0 || static_cast<std::size_t>(labels[i]) >= children.size())
            continue;
        // Asked anew each time, since earlier moves may have changed the neighbour. With nothing
        // above, the label goes to the top.
        const HWND above = GetWindow(children[i], GW_HWNDPREV);
        const HWND label = children[static_cast<std::size_t>(labels[i])];
        if (above != label)
            SetWindowPos(label, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void DestroyDialog(Window* window)
{
    const HWND hwnd = H(window);
    auto& dialogs = Dialogs();
    const auto it = dialogs.find(hwnd);
    if (it == dialogs.end())
        return;
    // Taken out of the table before the window is destroyed, so the messages of its destruction
    // find no item and do not call a sink that may be in its own destructor. A null or already
    // destroyed window has no entry and returned above.
    std::unique_ptr<DialogItem> item = std::move(it->second);
    dialogs.erase(it);
    // Hidden before destroyed, so that the system activates the owner, not some other window.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
        SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyWindow(hwnd);
}

Window* LastActivePopup(Window* mainWindow)
{
    // A null or dead handle comes back unchanged. A window without popups yields itself.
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
    // A hidden or minimised owner has no useful place on the screen; the dialog is then centred in
    // the monitor's work area.
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &centre);
    // The offset is negative for a dialog wider than its owner: an owner from 100 to 500 and a
    // width of 600 give 100 + (400 - 600) / 2 = 0.
    int x = centre.left + (centre.right - centre.left - width) / 2;
    int y = centre.top + (centre.bottom - centre.top - height) / 2;
    // Right and bottom are corrected before left and top, so a dialog too large for the work area
    // keeps its upper left corner in view: width 2000 in an area from 0 to 1920 gives -80, then 0.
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
    // The extra items are asked for at the first showing, so what the dialog has put in its menu
    // by then is included.
    if (DialogItem* item = Find(H(window)))
        AppendOnce(H(window), *item);
    ShowWindow(H(window), SW_SHOWNORMAL);
}

// Runs messages until EndModal is called and returns its code. The result is -1 if the window is
// unknown or destroyed meanwhile, the application quits, or fetching a message fails. The window
// is hidden at the end but not destroyed; that is DestroyDialog's work.
int RunModal(Window* window)
{
    const HWND hwnd = H(window);
    DialogItem* item = Find(hwnd);
    if (item == nullptr)
        return -1;
    item->ended = false;
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    // An owner that is disabled already, say by an outer modal run, is left for that run to
    // enable; enabling it here would let the user into it too early.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    ShowDialog(window);
    int result = -1;
    MSG msg;
    for (;;) {
        // Looked up on each turn, because the message just handled may have destroyed the window
        // and freed the item.
        item = Find(hwnd);
        if (item == nullptr)
            break;
        // Checked before waiting, so a dialog ended while it was being shown, or by the last
        // message, leaves without needing another one.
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
        // A key taken by the filter or the dialog keyboard must not be dispatched too, or it would
        // act twice.
        if (!PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner comes back before this window goes, so that it is the one activated.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    // The window may be gone already if the loop ended for that reason.
    if (IsWindow(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    return result;
}

// Marks the run as ended and returns at once; the window still exists, and RunModal leaves its
// loop on its next turn. If it is called again before then, the later code counts.
void EndModal(Window* window, int code)
{
    if (DialogItem* item = Find(H(window))) {
        item->ended = true;
        item->code = code;
        // Wakes the loop, which may be waiting for a message.
        PostMessageW(H(window), WM_NULL, 0, 0);
    }
}

// True when the sink is handling just this message for the window; DialogProc then gives it to the
// system once the sink returns. False tells the caller to act by itself.
bool DeferToSystem(Window* window, unsigned message)
{
    DialogItem* item = Find(H(window));
    if (item == nullptr || item->dispatching != message)
        return false;
    item->useDefault = true;
    return true;
}

// The command comes back through DialogProc to the sink as a WM_SYSCOMMAND. If the dialog answers
// it with the same backend call, DeferToSystem is true there, and the command goes to the system
// instead of being sent round again.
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
    // Without a small icon the big one serves for both. The window does not own the icons, so they
    // have to outlive its use of them.
    SendMessageW(H(window), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon ? smallIcon : big));
}

void ClientSize(Window* window, int& width, int& height)
{
    // Zeroed first, so a failed call yields a size of 0 by 0.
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
    // Zero also covers a focus in another window or on the dialog itself; only windows inside the
    // dialog count.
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
    // One unit more for the ending zero the system writes: "abc" has length 3 and needs a buffer
    // of 4.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    // Cut to what was really copied: the length asked for beforehand may be larger than the text,
    // and the ending zero must not stay in the string.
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
    // Selects the whole text, so that typing replaces it. The message belongs to edit boxes, hence
    // the check.
    if (KindOf(window, id) == ControlKind::Edit)
        SendMessageW(control, EM_SETSEL, 0, -1);
}

void ClickControl(Window* window, int id)
{
    // Sent, so the button's WM_COMMAND has been through DialogProc before this returns; the dialog
    // may be ended by then.
    if (const HWND control = GetDlgItem(H(window), id))
        SendMessageW(control, BM_CLICK, 0, 0);
}

// --- Message boxes, sound, the shell --------------------------------------------------------------

int ShowBox(Window* owner, std::u16string_view text, std::u16string_view caption, unsigned type)
{
    const std::u16string body(text);
    const std::u16string title(caption);
    // Blocks until the box is closed and returns the chosen button's id, or 0 if the box could not
    // be made.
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
    // Runs at the first call and keeps its result, a null included: a failed load is not tried
    // again.
    static const auto function = []() -> decltype(&ShellExecuteExW) {
        const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell ? reinterpret_cast<decltype(&ShellExecuteExW)>(
                   reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")))
                     : nullptr;
    }();
    return function;
}

} // namespace

// Answers in the old ShellExecute manner: above 32 is success, 32 or less an error code.
// OpenHelpFile depends on that limit, so the failure paths must stay at or below it.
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
    // Not a real module handle, just a number in the shape of one.
    const auto result = reinterpret_cast<std::intptr_t>(info.hInstApp);
    // Both signs have to agree; a contradictory answer goes on to the last error below.
    if (started && result > 32)
        return result;
    if (!started && result >= 0 && result <= 32)
        return result;
    // No result of the shell's kind: the same failure in its terms.
    switch (GetLastError()) {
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
    // This error is 193 and would read as success; ERROR_BAD_FORMAT is 11, the shell's own number
    // for an invalid program.
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    // Whatever has no counterpart still needs a value of at most 32.
    default:
        return SE_ERR_DDEFAIL;
    }
}

// --- Icons and painting ---------------------------------------------------------------------------

Icon* LoadProgramIcon(int resourceId, bool big)
{
    // Asks for the system's icon size, so that the best image of the resource is taken. Each call
    // loads a new icon, as it is not requested as shared; Icon.cpp keeps the results.
    const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    return reinterpret_cast<Icon*>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, 0));
}

Painter* OpenPaint(Window* window)
{
    // Allocated before the paint begins: if memory runs out here, no BeginPaint is left without
    // its EndPaint.
    auto painter = std::make_unique<Painter>();
    painter->window = H(window);
    if (::BeginPaint(painter->window, &painter->paint) == nullptr)
        return nullptr;
    // The caller owns it now and must give it to ClosePaint.
    return painter.release();
}

// Ends the paint first and frees the painter after, since EndPaint reads the structure inside it.
// Null, OpenPaint's failure, is accepted.
void ClosePaint(Painter* painter)
{
    if (painter == nullptr)
        return;
    ::EndPaint(painter->window, &painter->paint);
    delete painter;
}

void PaintIcon(Painter* painter, int x, int y, Icon* icon)
{
    // Width and height 0 without DI_DEFAULTSIZE mean the icon's own size, so it is not stretched.
    DrawIconEx(painter->paint.hdc, x, y, reinterpret_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
}

void EraseBackground(Painter* painter)
{
    RECT client {};
    // The whole client area is filled, but the paint's device context clips it to the part that
    // needs painting.
    GetClientRect(painter->window, &client);
    FillRect(painter->paint.hdc, &client, GetSysColorBrush(COLOR_3DFACE));
}

// --- The executable and the file system -----------------------------------------------------------

void SetLooks(const StyleLooks& looks)
{
    // Windows already open are not redrawn or given fonts here; MakeDialog and later colour
    // messages pick the looks up.
    auto& current = CurrentLooks();
    if (!current)
        current = std::make_unique<Looks>();
    current->looks = looks;
}

// An empty file gives an empty string; nullopt means that it could not be opened or read whole, is
// larger than `maxBytes`, or is not valid UTF-8.
std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes)
{
    const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    std::string bytes;
    DWORD got = 0;
    // The order carries the checks: a disk file first, then its size, and the buffer is made only
    // after the size is within the limit. The comma lets the resize happen just before the read. A
    // read shorter than the size counts as failure.
    const bool read = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0
        && static_cast<unsigned long long>(size.QuadPart) <= maxBytes
        && (bytes.resize(static_cast<std::size_t>(size.QuadPart)),
            bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        && got == bytes.size();
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    std::string_view utf8 = bytes;
    // A byte order mark is no part of the text.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    // The conversion below reports an empty input as an error, so a file with no text, or just the
    // mark, is answered here.
    if (utf8.empty())
        return std::u16string();
    // The first call only measures, and rejects malformed bytes. The count is in UTF-16 units: the
    // two bytes C3 A9 give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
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
    // Grows the buffer until the path fits: 260, 520, 1040 and so on.
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD got = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), size);
        if (got == 0)
            return {};
        // A path that was cut off is reported with the full buffer size, so only a smaller count
        // proves that it is complete.
        if (got < size) {
            path.resize(got);
            return path;
        }
        // Windows paths stay below 32768 units, so a larger buffer would not help. By doubling,
        // the last try is at 33280.
        if (size >= 32768)
            return {};
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

// Reduces the attributes to three answers: a directory, a normal file, or INVALID_FILE_ATTRIBUTES
// for no entry. Flags such as read-only or hidden do not come through.
std::uint32_t FileAttributes(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return INVALID_FILE_ATTRIBUTES;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link counts by what it leads to: a dangling one is no entry.
        const HANDLE target = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // Opening follows the link, so a failure here means that its target cannot be reached. No
        // access rights are asked for, as the attributes do not need them, and a directory can be
        // opened only with the backup flag.
        if (target == INVALID_HANDLE_VALUE)
            return INVALID_FILE_ATTRIBUTES;
        BY_HANDLE_FILE_INFORMATION info {};
        const BOOL known = GetFileInformationByHandle(target, &info);
        CloseHandle(target);
        if (!known)
            return INVALID_FILE_ATTRIBUTES;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win32
