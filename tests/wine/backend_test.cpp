// The Windows backend on real windows in the test's own process, for what only the process that
// made a window sees (its fonts, its brushes, its paints) and for what Wine cannot show by itself:
// a move to a monitor of another DPI, memory running out inside the system's callbacks. The
// prefix's screen is at 96 dpi.

#include "program_dialogs.h"

#include "platform/win32/NativeDialog.h"
#include "platform/win32/NativeFiles.h"
#include "platform/win32/NativeLooks.h"
#include "platform/win32/NativeShell.h"
#include "platform/win32/StyleSheet.h"
#include "res/resource.h"

#include <windows.h>

#include <objbase.h>

#include "narrow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The allocation seam: armed, an allocation of the process fails as it would with no memory left,
// the next one or the one after g_allocationsBeforeFailure more. Everything of the program is
// linked into this one executable, so its allocations come here. A pointer deleted again before any
// allocation came between is a double delete: counted, and not handed to free again.
namespace {
bool g_failNextAllocation = false;
int g_allocationsBeforeFailure = 0;
void* g_deletedSinceAllocation[256];
int g_deletedCount = 0;
int g_doubleDeletes = 0;

void Delete(void* memory)
{
    if (memory == nullptr)
        return;
    for (int i = 0; i < g_deletedCount; ++i) {
        if (g_deletedSinceAllocation[i] == memory) {
            ++g_doubleDeletes;
            return;
        }
    }
    if (g_deletedCount < 256)
        g_deletedSinceAllocation[g_deletedCount++] = memory;
    std::free(memory);
}
} // namespace

void* operator new(std::size_t size)
{
    if (g_failNextAllocation) {
        if (g_allocationsBeforeFailure == 0) {
            g_failNextAllocation = false;
            throw std::bad_alloc();
        }
        --g_allocationsBeforeFailure;
    }
    g_deletedCount = 0;
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    Delete(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Delete(memory);
}

namespace {

void UseStyle(const char16_t* sheet)
{
    const std::optional<StyleLooks> looks = ParseStyleSheet(sheet);
    ASSERT_TRUE(looks.has_value());
    win32::SetLooks(*looks);
}

HWND Handle(const ProgramDialog& dialog)
{
    return static_cast<HWND>(dialog.Window());
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

HFONT FontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

struct Face {
    std::wstring name;
    LONG height = 0;
};

Face FaceOf(HFONT font)
{
    LOGFONTW face {};
    if (font == nullptr || GetObjectW(font, sizeof face, &face) == 0)
        return {L"(no font)", 0};
    return {face.lfFaceName, face.lfHeight};
}

std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The dialog windows (class #32770) of this thread.
std::vector<HWND> ThreadDialogs()
{
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (ClassName(window) == L"#32770")
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A message box the test answered, as the system showed it.
struct AnsweredBox {
    std::wstring caption, text;
    HICON icon = nullptr;
    bool topmost = false;
};

// Answers every message box of this thread with OK while it lives, and records it as it was made.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        s_boxes = &boxes;
        s_hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &Hook, nullptr, GetCurrentThreadId());
    }
    ~BoxAnswerer()
    {
        UnhookWindowsHookEx(s_hook);
        s_boxes = nullptr;
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<AnsweredBox> boxes;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        const HWND window = sent->hwnd;
        // A message box, initialised: a dialog with the text static 0xFFFF.
        if (code == HC_ACTION && sent->message == WM_INITDIALOG && ClassName(window) == L"#32770"
            && GetDlgItem(window, 0xFFFF) != nullptr) {
            wchar_t caption[256] = L"";
            wchar_t text[1024] = L"";
            GetWindowTextW(window, caption, 256);
            GetDlgItemTextW(window, 0xFFFF, text, 1024);
            HICON icon = nullptr;
            for (HWND child : Children(window))
                if (ClassName(child) == L"Static"
                    && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                    icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            s_boxes->push_back(
                {caption, text, icon, (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0});
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(s_hook, code, wParam, lParam);
    }

    static inline HHOOK s_hook = nullptr;
    static inline std::vector<AnsweredBox>* s_boxes = nullptr;
};

// What the dialog manager of Windows 10 and 11 does first on a DPI change, and Wine's does not:
// every control gets the template's font made anew for the new DPI. `points` is the template's size.
HFONT SendTemplateFont(HWND dialog, int points, UINT dpi)
{
    LOGFONTW face {};
    GetObjectW(FontOf(dialog), sizeof face, &face);
    face.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
    face.lfWidth = 0;
    const HFONT font = CreateFontIndirectW(&face);
    for (HWND child : Children(dialog))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return font;
}

void SendDpiChanged(HWND dialog, UINT dpi)
{
    RECT suggested {};
    GetWindowRect(dialog, &suggested);
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// --- The result texts ------------------------------------------------------------------------------

// The two values are edit boxes that a user can select and copy from, dressed as the labels they
// stand for: the label's font and background from the style file, not the edit boxes'.
TEST(ValueBoxes, TakeTheLabelsLookFromTheStyleFile)
{
    UseStyle(u"QLabel { background-color: #00ff00; font-family: LabelFace }\n"
             u"QLineEdit { background-color: #0000ff; font-family: EditFace }");
    ProgramDialog main(ProgramDialogKind::Main);
    ASSERT_EQ(main.Create(), ProgramDialog::Made::Yes);
    const HWND dialog = Handle(main);
    for (const int id : {IDC_STATIC_TIME, IDC_STATIC_REVERSE_TIME}) {
        SCOPED_TRACE(id);
        const HWND box = GetDlgItem(dialog, id);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ClassName(box), L"Edit");
        EXPECT_EQ(FaceOf(FontOf(box)).name, L"LabelFace");
        EXPECT_EQ(SendMessageW(box, EM_GETMARGINS, 0, 0), 0)
            << "the text does not start where the label's would";
        SetWindowTextW(box, L"");
        RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT client {};
        GetClientRect(box, &client);
        const HDC dc = GetDC(box);
        const COLORREF seen = GetPixel(dc, client.right / 2, client.bottom / 2);
        ReleaseDC(box, dc);
        EXPECT_EQ(seen, RGB(0, 255, 0)) << "background " << std::hex << seen;
    }
    EXPECT_EQ(FaceOf(FontOf(GetDlgItem(dialog, IDC_EDIT_YEAR))).name, L"EditFace");
}

// --- Fonts and DPI ----------------------------------------------------------------------------------

// The style's size is for the window's DPI, and stays so when the window moves to a monitor of
// another scale. The dialog manager of Windows 10 and 11 first gives every control the template's
// font made anew for the new DPI, and the style's font is made from that; Wine's does not, and the
// control still has the window's own font, made for the DPI before: a rule without a size then
// scales that font's height by the two DPIs.
TEST(StyleFonts, FollowTheWindowsDpi)
{
    constexpr char16_t kSized[] = u"QLabel, QPushButton, QGroupBox { font-family: Tahoma; font-size: 12pt }";
    constexpr char16_t kFaceOnly[] = u"QLabel, QPushButton, QGroupBox { font-family: Tahoma }";
    // 12 pt is 16 px at 96 dpi and 24 px at 144; the template's 9 pt, 12 and 18.
    const struct {
        const char* name;
        const char16_t* sheet;
        bool templateFontResent;
        LONG styled96, styled144, edit144;
    } cases[] = {
        {"a size, the template's font resent", kSized, true, -16, -24, -18},
        {"a size, the window's own font kept", kSized, false, -16, -24, -12},
        {"no size, the template's font resent", kFaceOnly, true, -12, -18, -18},
        {"no size, the window's own font kept", kFaceOnly, false, -12, -18, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseStyle(c.sheet);
        ProgramDialog main(ProgramDialogKind::Main);
        ASSERT_EQ(main.Create(), ProgramDialog::Made::Yes);
        const HWND dialog = Handle(main);
        const HWND year = GetDlgItem(dialog, IDC_EDIT_YEAR);
        const struct {
            UINT dpi;
            LONG styled, edit;
        } steps[] = {{96, c.styled96, -12}, {144, c.styled144, c.edit144}, {96, c.styled96, -12}};
        std::vector<HFONT> templateFonts;
        std::set<HFONT> earlier;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.dpi);
            if (&step != &steps[0]) {
                if (c.templateFontResent)
                    templateFonts.push_back(SendTemplateFont(dialog, 9, step.dpi));
                SendDpiChanged(dialog, step.dpi);
            }
            std::set<HFONT> styled;
            for (HWND child : Children(dialog)) {
                const int id = GetDlgCtrlID(child);
                if (ClassName(child) == L"Edit" && id != IDC_STATIC_TIME && id != IDC_STATIC_REVERSE_TIME)
                    continue;
                const Face face = FaceOf(FontOf(child));
                EXPECT_EQ(face.name, L"Tahoma") << "control " << id << ": " << Narrow(face.name);
                EXPECT_EQ(face.height, step.styled) << "control " << id;
                styled.insert(FontOf(child));
            }
            // An edit box has no rule: it keeps the template's font, as the dialog manager made it.
            EXPECT_EQ(FaceOf(FontOf(year)).height, step.edit);
            for (HFONT old : earlier)
                EXPECT_EQ(GetObjectType(old), 0u) << "a font made for the DPI before is left";
            earlier = styled;
        }
        main.Destroy();
        for (HFONT font : templateFonts)
            DeleteObject(font);
    }
}

// The fonts made for a dialog go with it: the about box opened and closed any number of times
// leaves none behind.
TEST(StyleFonts, GoWithTheirDialog)
{
    UseStyle(u"QLabel, QPushButton { font-family: Tahoma; font-size: 10pt }");
    int left = 0;
    for (int opening = 0; opening < 50; ++opening) {
        ProgramDialog about(ProgramDialogKind::About);
        ASSERT_EQ(about.Create(), ProgramDialog::Made::Yes);
        const HWND dialog = Handle(about);
        std::set<HFONT> made;
        for (HWND child : Children(dialog))
            if (FontOf(child) != nullptr && FontOf(child) != FontOf(dialog))
                made.insert(FontOf(child));
        ASSERT_EQ(made.size(), 2u) << "a label font and a button font";
        about.Destroy();
        for (HFONT font : made)
            left += GetObjectType(font) != 0;
    }
    EXPECT_EQ(left, 0) << "fonts left behind by 50 about boxes";
}

// A colour message comes while a control paints: it answers with the style's colours, made when
// the looks were set (so it allocates nothing, and memory cannot run out in it). The style comes
// after the window, so that its colours are new to whatever the window's first paint made.
TEST(ColourMessages, AnswerWithAStyleSetAfterTheWindow)
{
    UseStyle(u"");
    ProgramDialog main(ProgramDialogKind::Main);
    ASSERT_EQ(main.Create(), ProgramDialog::Made::Yes);
    UseStyle(u"QDialog, QLabel { background-color: #123456; color: #654321 }");
    const HWND dialog = Handle(main);
    const HWND label = GetWindow(GetDlgItem(dialog, IDC_EDIT_YEAR), GW_HWNDPREV);
    ASSERT_EQ(ClassName(label), L"Static");
    const HDC dc = GetDC(label);
    const LRESULT brush = SendMessageW(
        dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
    LOGBRUSH fill {};
    ASSERT_NE(GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof fill, &fill), 0);
    const COLORREF text = GetTextColor(dc);
    ReleaseDC(label, dc);
    EXPECT_EQ(fill.lbColor, RGB(0x12, 0x34, 0x56)) << std::hex << fill.lbColor;
    EXPECT_EQ(text, RGB(0x65, 0x43, 0x21)) << std::hex << text;
}

// --- Memory running out inside the system's callbacks --------------------------------------------

// The link's paint: the static paints itself (its text is there), and the paint is over.
TEST(OutOfMemory, TheLinkStillPaints)
{
    UseStyle(u"");
    ProgramDialog about(ProgramDialogKind::About);
    ASSERT_EQ(about.Create(), ProgramDialog::Made::Yes);
    const HWND link = GetDlgItem(Handle(about), IDC_LINK);
    ASSERT_NE(link, nullptr);
    UpdateWindow(Handle(about));
    InvalidateRect(link, nullptr, TRUE);
    g_failNextAllocation = true;
    EXPECT_NO_THROW(UpdateWindow(link));
    const bool failed = !g_failNextAllocation;
    g_failNextAllocation = false;
    EXPECT_TRUE(failed) << "the paint allocated nothing: this test shows nothing";
    EXPECT_FALSE(GetUpdateRect(link, nullptr, FALSE)) << "the paint was not ended";
    RECT client {};
    GetClientRect(link, &client);
    const HDC dc = GetDC(link);
    const COLORREF background = GetPixel(dc, client.right - 1, client.bottom - 1);
    int drawn = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            drawn += GetPixel(dc, x, y) != background;
    ReleaseDC(link, dc);
    EXPECT_GT(drawn, 0) << "no text was painted";
}

// The dialog's entry in the backend's table, made while the system creates the window: the window
// goes again and the shortage reaches the framework, which reports it where a box can open.
TEST(OutOfMemory, WhileTheDialogIsMade)
{
    static HHOOK hook = nullptr;
    hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_INITDIALOG)
                g_failNextAllocation = true;
            return CallNextHookEx(hook, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    ProgramDialog about(ProgramDialogKind::About);
    ProgramDialog::Made made = ProgramDialog::Made::No;
    EXPECT_NO_THROW(made = about.Create());
    UnhookWindowsHookEx(hook);
    g_failNextAllocation = false;
    EXPECT_EQ(made, ProgramDialog::Made::OutOfMemory);
    EXPECT_EQ(about.Window(), nullptr);
    const std::vector<HWND> left = ThreadDialogs();
    EXPECT_TRUE(left.empty()) << left.size() << " dialog windows left";
    ProgramDialog again(ProgramDialogKind::About);
    EXPECT_EQ(again.Create(), ProgramDialog::Made::Yes);
}

// A dialog destroyed by its own initialisation (here by a hook, once the dialog procedure has seen
// WM_INITDIALOG): the system makes no window, the backend's record of it is freed once, and a
// dialog made afterwards is whole.
TEST(DialogMaking, DestroyedByItsOwnInitialisation)
{
    static HHOOK hook = nullptr;
    hook = SetWindowsHookExW(
        WH_CALLWNDPROCRET,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
            if (code == HC_ACTION && sent->message == WM_INITDIALOG)
                DestroyWindow(sent->hwnd);
            return CallNextHookEx(hook, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const int doubleDeletes = g_doubleDeletes;
    ProgramDialog main(ProgramDialogKind::Main);
    ProgramDialog::Made made = ProgramDialog::Made::Yes;
    EXPECT_NO_THROW(made = main.Create());
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(made, ProgramDialog::Made::No);
    EXPECT_EQ(main.Window(), nullptr);
    EXPECT_EQ(g_doubleDeletes, doubleDeletes) << "memory deleted twice";
    const std::vector<HWND> left = ThreadDialogs();
    EXPECT_TRUE(left.empty()) << left.size() << " dialog windows left";
    ProgramDialog again(ProgramDialogKind::Main);
    EXPECT_EQ(again.Create(), ProgramDialog::Made::Yes);
}

// Memory running out at each allocation in turn while the about box is made: its link is there
// whole (the CXTHyperLink attached, the static subclassed to take the pointer and the clicks, its
// tooltip) or not at all, never a subclass whose clicks call a link that is not attached.
TEST(OutOfMemory, TheLinkIsMadeWholeOrNotAtAll)
{
    UseStyle(u"");
    BoxAnswerer answerer; // the reports of what ran out
    bool everyAllocationTried = false;
    int linksMade = 0;
    for (int n = 0; n < 5000 && !everyAllocationTried; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        {
            ProgramDialog about(ProgramDialogKind::About);
            g_allocationsBeforeFailure = n;
            g_failNextAllocation = true;
            const ProgramDialog::Made made = about.Create();
            everyAllocationTried = g_failNextAllocation;
            g_failNextAllocation = false;
            if (made == ProgramDialog::Made::Yes) {
                const HWND dialog = Handle(about);
                const HWND link = GetDlgItem(dialog, IDC_LINK);
                ASSERT_NE(link, nullptr);
                RECT frame {};
                GetWindowRect(link, &frame);
                const LRESULT hit = SendMessageW(link, WM_NCHITTEST, 0,
                    MAKELPARAM((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
                int tooltips = 0;
                std::pair<HWND, int*> counting(dialog, &tooltips);
                EnumThreadWindows(
                    GetCurrentThreadId(),
                    [](HWND window, LPARAM data) -> BOOL {
                        const auto* counted = reinterpret_cast<std::pair<HWND, int*>*>(data);
                        if (ClassName(window) == L"tooltips_class32"
                            && GetWindow(window, GW_OWNER) == counted->first)
                            ++*counted->second;
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&counting));
                const bool attached = about.LinkAttached();
                linksMade += attached ? 1 : 0;
                EXPECT_EQ(hit == HTCLIENT, attached);
                EXPECT_EQ(tooltips, attached ? 1 : 0);
            }
        }
        // Whatever was made has gone with the dialog.
        const std::vector<HWND> left = ThreadDialogs();
        ASSERT_TRUE(left.empty()) << left.size() << " dialog windows left";
    }
    EXPECT_TRUE(everyAllocationTried) << "the about box makes more than 5000 allocations";
    EXPECT_GT(linksMade, 0);
}

// The style file's reader closes the file however it ends, memory running out included: a program
// may write the file afterwards.
TEST(OutOfMemory, TheStyleFileIsClosedWhenItsReadingFails)
{
    wchar_t folder[MAX_PATH] = L"";
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring path = std::wstring(folder) + L"zov-backend-test.style";
    const char sheet[] = "QLabel { color: red; background: blue }";
    const HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(made, sheet, sizeof sheet - 1, &written, nullptr);
    CloseHandle(made);
    const std::u16string name(path.begin(), path.end());
    ASSERT_TRUE(win32::ReadTextFile(name, 1 << 20).has_value());

    g_failNextAllocation = true;
    EXPECT_THROW(static_cast<void>(win32::ReadTextFile(name, 1 << 20)), std::bad_alloc);
    g_failNextAllocation = false;
    // The reader shares its file for reading only: a writer is refused while it is open.
    const HANDLE writer
        = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the file is still open (error " << GetLastError() << ")";
    if (writer != INVALID_HANDLE_VALUE)
        CloseHandle(writer);
    DeleteFileW(path.c_str());
}

// --- Start-up ---------------------------------------------------------------------------------------

// A failure that leaves the application's start-up is reported as the framework reports what
// escapes a handler: memory in an exclamation box above every window (system-modal), other
// failures under the stop icon, a user exception (told already) in none; the application's title is
// the caption, and the program ends with a failure status.
TEST(StartFailureReport, IsTheFrameworksAndTheProgramFails)
{
    const struct {
        const char* name;
        StartFailure failure;
        const wchar_t* text; // null: no box
        LPCWSTR icon;
        bool topmost;
    } rows[] = {
        {"out of memory", StartFailure::OutOfMemory, L"内存不足。", IDI_EXCLAMATION, true},
        {"a failure code without a text", StartFailure::FailureCodeWithoutText, L"内部应用程序出错。",
            IDI_HAND, false},
        {"a foreign exception", StartFailure::Foreign, L"内部应用程序出错。", IDI_HAND, false},
        {"a user exception", StartFailure::User, nullptr, nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BoxAnswerer answerer;
        EXPECT_NE(RunFailingStart(row.failure), 0);
        if (row.text == nullptr) {
            EXPECT_TRUE(answerer.boxes.empty());
            continue;
        }
        ASSERT_EQ(answerer.boxes.size(), 1u);
        const AnsweredBox& box = answerer.boxes[0];
        EXPECT_EQ(box.text, std::wstring(row.text));
        EXPECT_EQ(box.caption, L"backend_test");
        EXPECT_EQ(box.icon, LoadIconW(nullptr, row.icon));
        EXPECT_EQ(box.topmost, row.topmost);
    }
}

// --- The shell ------------------------------------------------------------------------------------

// The shell is asked with COM started on the asking thread, single-threaded, as Microsoft asks of
// ShellExecuteEx's callers (a shell extension may need it); the program's end ends it again.
TEST(ShellOpen, RunsWithComStartedSingleThreadedUntilTheEnd)
{
    const HRESULT unstarted = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_EQ(unstarted, S_OK) << "COM was started on this thread before";
    CoUninitialize();
    EXPECT_LE(win32::ShellOpen(u"zov-no-such-scheme:x"), 32);
    const HRESULT during = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(during, RPC_E_CHANGED_MODE) << "no single-threaded apartment on the thread";
    if (SUCCEEDED(during))
        CoUninitialize();
    win32::EndShell();
    const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(after, S_OK) << "COM is still started";
    if (SUCCEEDED(after))
        CoUninitialize();
}

// --- The shell's answer -----------------------------------------------------------------------------

// ShellExecuteExW's BOOL decides; hInstApp is set only with SEE_MASK_NOCLOSEPROCESS, which the
// program does not ask for, and GetLastError means something only after FALSE. SE_ERR_FNF is 2,
// SE_ERR_ACCESSDENIED 5, SE_ERR_NOASSOC 31.
TEST(ShellOpenResult, TheCallsAnswerDecides)
{
    const struct {
        const char* name;
        bool started;
        std::intptr_t instApp;
        DWORD error;
        std::intptr_t expected; // 0: any success
    } rows[] = {
        {"started, hInstApp above 32", true, 42, ERROR_SUCCESS, 42},
        {"started through a handler that left hInstApp at 0", true, 0, ERROR_SUCCESS, 0},
        {"started, hInstApp holding a failure's number", true, 2, ERROR_FILE_NOT_FOUND, 0},
        {"not started: the file is missing", false, 2, ERROR_FILE_NOT_FOUND, 2},
        {"not started: nothing opens the scheme", false, 31, ERROR_NO_ASSOCIATION, 31},
        {"not started: access denied", false, 5, ERROR_ACCESS_DENIED, 5},
        {"not started for an error the shell has no result for", false, 5, ERROR_CANCELLED, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::intptr_t result = win32::ShellOpenResult(row.started, row.instApp, row.error);
        if (row.expected == 0)
            EXPECT_GT(result, 32);
        else
            EXPECT_EQ(result, row.expected);
    }
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!win32::StartWindowing()) {
        std::fputs("cannot start the common controls\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
