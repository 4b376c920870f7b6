// The real zov-oziror.exe, driven from a second process through window messages, as a user's
// typing and clicking would reach it: conversions, every message box with its text, the focus
// after a bad box, Enter, Esc, Alt+T, F1, the system menu's about entry, two copies side by side.
// The program lies beside this driver; the host's zone is Wine's (TZ), none is in the Windows
// environment (launch.cpp).

#include "expected_texts.h"
#include "narrow.h"
#include "tests/support/Prerequisite.h"

#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// res/resource.h's ids; the driver knows the program only from outside.
constexpr int kYear = 1000, kMonth = 1001, kDay = 1002, kHour = 1003, kMinute = 1004;
constexpr int kTimestamp = 1005, kTime = 1006, kConvert = 1007, kReverse = 1008, kReverseTime = 1009;
constexpr int kSecond = 1010;
constexpr int kLink = 1010; // in the about box
constexpr WPARAM kAboutCommand = 0x0010;

constexpr DWORD kCapMs = 30000;

template <class Condition> bool WaitUntil(Condition condition)
{
    const ULONGLONG end = GetTickCount64() + kCapMs;
    while (!condition()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(20);
    }
    return true;
}

std::wstring Text(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto got = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

// The visible dialog windows (#32770: dialogs and message boxes) of a process.
std::vector<HWND> DialogsOf(DWORD pid)
{
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search {pid, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s.pid && IsWindowVisible(window) && ClassName(window) == L"#32770")
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ModuleDirectory()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory = path;
    return directory.substr(0, directory.find_last_of(L'\\') + 1);
}

std::wstring Wide(const std::u16string& text)
{
    return {text.begin(), text.end()};
}

// A running copy of the program and its main dialog.
class Program {
public:
    explicit Program(const std::wstring& path = ModuleDirectory() + L"zov-oziror.exe")
    {
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_process))
            return;
        WaitUntil([this] {
            const std::vector<HWND> dialogs = DialogsOf(m_process.dwProcessId);
            if (dialogs.size() == 1 && GetDlgItem(dialogs[0], kConvert) != nullptr)
                main = dialogs[0];
            return main != nullptr || HasExited();
        });
    }

    ~Program()
    {
        if (m_process.hProcess == nullptr)
            return;
        if (!HasExited()) {
            for (HWND box : DialogsOf(m_process.dwProcessId))
                PostMessageW(box, WM_CLOSE, 0, 0);
            if (main)
                PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (WaitForSingleObject(m_process.hProcess, kCapMs) != WAIT_OBJECT_0)
                TerminateProcess(m_process.hProcess, 1);
        }
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }

    [[nodiscard]] DWORD Pid() const { return m_process.dwProcessId; }
    [[nodiscard]] bool HasExited() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }
    [[nodiscard]] bool WaitExit(DWORD& code) const
    {
        if (WaitForSingleObject(m_process.hProcess, kCapMs) != WAIT_OBJECT_0)
            return false;
        GetExitCodeProcess(m_process.hProcess, &code);
        return true;
    }

    void Set(int id, const std::wstring& text) const
    {
        SendMessageW(GetDlgItem(main, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    [[nodiscard]] std::wstring Get(int id) const { return Text(GetDlgItem(main, id)); }

    // Posted, as a click is: the conversion may open a modal box, and the driver must not wait in it.
    void Convert() const { PostMessageW(GetDlgItem(main, kConvert), BM_CLICK, 0, 0); }
    void Key(int id, WPARAM key) const { PostMessageW(GetDlgItem(main, id), WM_KEYDOWN, key, 1); }

    // A dialog of the program owned by `owner` (a message box, the about box), once one is shown.
    [[nodiscard]] HWND WaitOwned(HWND owner) const
    {
        HWND found = nullptr;
        WaitUntil([&] {
            for (HWND window : DialogsOf(m_process.dwProcessId))
                if (GetWindow(window, GW_OWNER) == owner)
                    found = window;
            return found != nullptr;
        });
        return found;
    }

    [[nodiscard]] HWND Focus() const
    {
        GUITHREADINFO info {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(m_process.dwThreadId, &info) ? info.hwndFocus : nullptr;
    }

    HWND main = nullptr;

private:
    PROCESS_INFORMATION m_process {};
};

// A message box's text, caption and the answer that closes it.
struct Box {
    std::wstring caption, text;
};

Box Answer(HWND box)
{
    Box seen {Text(box), Text(GetDlgItem(box, 0xFFFF))};
    HWND button = GetDlgItem(box, IDOK);
    PostMessageW(button ? button : GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    WaitUntil([box] { return !IsWindow(box) || !IsWindowVisible(box); });
    return seen;
}

// What the program shows now, for a failure's message: each dialog's caption and texts.
std::string Windows(DWORD pid)
{
    std::string seen;
    for (HWND dialog : DialogsOf(pid)) {
        seen += "[" + Narrow(Text(dialog)) + "]";
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
            seen += " " + std::to_string(GetDlgCtrlID(child)) + "=" + Narrow(Text(child));
        seen += "\n";
    }
    return seen;
}

struct Fields {
    const wchar_t *year, *month, *day, *hour, *minute, *second, *reverse;
};

void Enter(const Program& program, const Fields& f)
{
    const int ids[] = {kYear, kMonth, kDay, kHour, kMinute, kSecond, kReverse};
    const wchar_t* values[] = {f.year, f.month, f.day, f.hour, f.minute, f.second, f.reverse};
    for (int i = 0; i < 7; ++i)
        program.Set(ids[i], values[i]);
    // The results cleared, so that those of this conversion can be told from the last ones. The
    // timestamp box is read too: it must hold an integer.
    program.Set(kTimestamp, L"0");
    program.Set(kTime, L"");
    program.Set(kReverseTime, L"");
}

struct Conversion {
    const char* name;
    Fields fields;
    const wchar_t *timestamp, *time, *reverseTime;
};

void ExpectConversions(const std::vector<Conversion>& table)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    for (const Conversion& row : table) {
        SCOPED_TRACE(row.name);
        Enter(program, row.fields);
        program.Convert();
        // The timestamp box is written in the same step, after the reverse time.
        ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }))
            << "no result; windows:\n"
            << Windows(program.Pid());
        EXPECT_EQ(program.Get(kTimestamp), row.timestamp);
        EXPECT_EQ(program.Get(kTime), row.time);
        EXPECT_EQ(program.Get(kReverseTime), row.reverseTime);
        EXPECT_EQ(DialogsOf(program.Pid()).size(), 1u) << "a box besides the dialog";
    }
}

TEST(Shanghai, Conversions)
{
    ExpectConversions({
        {"2011", {L"2011", L"1", L"1", L"0", L"0", L"0", L"1293811200"}, L"1293811200", L"2011-01-01 00:00:00",
            L"2011-01-01 00:00:00"},
        {"2038", {L"2038", L"1", L"19", L"11", L"14", L"8", L"2147483647"}, L"2147483648", L"2038-01-19 11:14:08",
            L"2038-01-19 11:14:07"},
        {"last local second", {L"3001", L"1", L"1", L"7", L"59", L"59", L"0"}, L"32535215999",
            L"3001-01-01 07:59:59", L"1970-01-01 08:00:00"},
        {"leading zeros", {L"2024", L"02", L"29", L"13", L"45", L"30", L"1709185530"}, L"1709185530",
            L"2024-02-29 13:45:30", L"2024-02-29 13:45:30"},
    });
}

TEST(NewYork, SummerAndWinterTime)
{
    ExpectConversions({
        {"winter", {L"2011", L"1", L"1", L"0", L"0", L"0", L"1293858000"}, L"1293858000", L"2011-01-01 00:00:00",
            L"2011-01-01 00:00:00"},
        {"summer", {L"2011", L"7", L"1", L"12", L"0", L"0", L"1309536000"}, L"1309536000", L"2011-07-01 12:00:00",
            L"2011-07-01 12:00:00"},
        {"the old rule: summer time from April", {L"2006", L"4", L"1", L"12", L"0", L"0", L"1143997200"},
            L"1143910800", L"2006-04-01 12:00:00", L"2006-04-02 13:00:00"},
    });
}

TEST(Berlin, SummerTime)
{
    ExpectConversions({
        {"summer", {L"2011", L"7", L"1", L"12", L"0", L"0", L"1309514400"}, L"1309514400", L"2011-07-01 12:00:00",
            L"2011-07-01 12:00:00"},
    });
}

// Each bad input gives one box, owned by the dialog, with its caption and text; the dialog goes on.
TEST(Shanghai, MessageBoxes)
{
    const std::wstring title = L"zov-oziror";
    struct Case {
        const char* name;
        Fields fields;
        std::wstring caption, text;
    } cases[] = {
        {"not an integer", {L"abc", L"1", L"1", L"0", L"0", L"0", L"0"}, title, L"请输入一个整数。"},
        {"letters before digits, last box read", {L"2011", L"1", L"1", L"0", L"0", L"x12", L"0"}, title, L"请输入一个整数。"},
        {"zero month", {L"2011", L"0", L"1", L"0", L"0", L"0", L"0"}, L"错误", L"输入的日期时间错误"},
        {"month 13", {L"2011", L"13", L"1", L"0", L"0", L"0", L"0"}, title, Wide(FailedText())},
        {"past the last local second", {L"3001", L"1", L"1", L"8", L"0", L"0", L"0"}, title,
            Wide(InvalidArgumentText())},
        {"negative timestamp", {L"2011", L"1", L"1", L"0", L"0", L"0", L"-1"}, L"错误", L"输入的时间戳错误"},
        {"timestamp past the span", {L"2011", L"1", L"1", L"0", L"0", L"0", L"32535216000"}, L"错误",
            L"输入的时间戳错误"},
    };
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(program, c.fields);
        program.Convert();
        const HWND box = program.WaitOwned(program.main);
        ASSERT_NE(box, nullptr) << "no message box; windows:\n" << Windows(program.Pid());
        EXPECT_FALSE(IsWindowEnabled(program.main)) << "the box is not modal";
        const Box seen = Answer(box);
        EXPECT_EQ(seen.caption, c.caption) << Narrow(seen.caption);
        EXPECT_EQ(seen.text, c.text) << Narrow(seen.text);
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.main) != FALSE; }));
    }
}

// The box that is not an integer gets the focus back with its whole text selected, so that typing
// replaces it.
TEST(Shanghai, FocusAndSelectionOnTheBadBox)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    Enter(program, {L"2011", L"1", L"x5", L"0", L"0", L"0", L"0"});
    program.Convert();
    const HWND box = program.WaitOwned(program.main);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Answer(box).text, L"请输入一个整数。");
    const HWND day = GetDlgItem(program.main, kDay);
    EXPECT_TRUE(WaitUntil([&] { return program.Focus() == day; })) << "the focus is not on the day box";
    DWORD start = 99, end = 99;
    SendMessageW(day, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(program.Get(kDay), L"x5") << "the earlier values were written back";
}

// What a screen reader on Windows says for a control: its name through the system's accessibility.
std::wstring AccessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
            reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    VARIANT self {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring result = accessible->get_accName(self, &name) == S_OK && name ? name : L"(no name)";
    SysFreeString(name);
    accessible->Release();
    return result;
}

// Each edit box is named after its label; Tab still goes the template's way, and arrows never
// leave the focus on a label.
TEST(Shanghai, LabelsNameTheBoxesWithoutChangingTheKeys)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    const struct {
        int id;
        const wchar_t* name;
    } boxes[] = {{kYear, L"年"}, {kMonth, L"月"}, {kDay, L"日"}, {kHour, L"时"}, {kMinute, L"分"},
        {kSecond, L"秒"}, {kReverse, L"时间戳"}, {kConvert, nullptr}, {kTimestamp, L"时间戳"}};
    HWND control = GetDlgItem(program.main, kYear);
    for (const auto& box : boxes) {
        ASSERT_EQ(GetDlgCtrlID(control), box.id) << "tab order";
        if (box.name != nullptr) {
            EXPECT_EQ(AccessibleName(control), box.name) << "box " << box.id;
        }
        control = GetNextDlgTabItem(program.main, control, FALSE);
    }
    EXPECT_EQ(GetDlgCtrlID(control), kYear) << "Tab from the timestamp box goes back to the year";
    CoUninitialize();

    // Arrow keys on the button move within its group of the stacking, which now has labels in it:
    // the focus stays on a tab stop.
    const HWND convert = GetDlgItem(program.main, kConvert);
    const HWND timestamp = GetDlgItem(program.main, kTimestamp);
    for (const WPARAM key : {VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT}) {
        PostMessageW(program.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(convert), TRUE);
        ASSERT_TRUE(WaitUntil([&] { return program.Focus() == convert; }));
        const std::wstring before = Text(timestamp);
        PostMessageW(convert, WM_KEYDOWN, key, 1);
        // Posted messages are taken in order: once this character is in, the key was handled.
        PostMessageW(timestamp, WM_CHAR, L'7', 1);
        ASSERT_TRUE(WaitUntil([&] { return Text(timestamp) != before; }));
        const HWND focus = program.Focus();
        EXPECT_TRUE(GetWindowLongW(focus, GWL_STYLE) & WS_TABSTOP)
            << "key " << key << " put the focus on control " << GetDlgCtrlID(focus);
    }
}

// The clipboard's text, or "(none)".
std::wstring ClipboardText()
{
    std::wstring text = L"(none)";
    if (!OpenClipboard(nullptr))
        return L"(clipboard busy)";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = locked;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void EmptyTheClipboard()
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Both results can be selected and copied, as a user expects of a value on the screen: read-only
// edit boxes that look like the labels (no border, no tab stop), named by their label.
TEST(Shanghai, ResultTextsCanBeSelectedAndCopied)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"2147483647"});
    program.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }));
    const struct {
        int id;
        const wchar_t* text;
    } results[] = {{kTime, L"2011-01-01 00:00:00"}, {kReverseTime, L"2038-01-19 11:14:07"}};
    for (const auto& result : results) {
        SCOPED_TRACE(result.id);
        const HWND box = GetDlgItem(program.main, result.id);
        EXPECT_EQ(ClassName(box), L"Edit");
        const LONG style = GetWindowLongW(box, GWL_STYLE);
        EXPECT_TRUE(style & ES_READONLY);
        EXPECT_FALSE(style & (WS_TABSTOP | WS_BORDER));
        EXPECT_FALSE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(AccessibleName(box), L"对应时间");
        // All of it, then the date alone.
        for (const auto& [end, expected] :
            {std::pair<int, std::wstring> {-1, result.text}, {10, L"2011-01-01"}}) {
            if (end == 10 && result.id != kTime)
                continue;
            EmptyTheClipboard();
            SendMessageW(box, EM_SETSEL, 0, end);
            SendMessageW(box, WM_COPY, 0, 0);
            EXPECT_EQ(ClipboardText(), expected);
        }
    }
    CoUninitialize();
}

// Ctrl+C from the keyboard goes through the program's own modal loop (its key filter and the
// dialog keys) before it reaches the box, which WM_COPY from outside does not.
TEST(Shanghai, CtrlCCopiesAResult)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"1293811200"});
    program.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }));
    const HWND box = GetDlgItem(program.main, kReverseTime);
    // A click gives a result the focus, as the dialog's own focus change does here.
    SetForegroundWindow(program.main);
    PostMessageW(program.main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    ASSERT_TRUE(WaitUntil([&] { return program.Focus() == box; })) << "the result did not take the focus";
    SendMessageW(box, EM_SETSEL, 0, -1);
    EmptyTheClipboard();
    const DWORD emptied = GetClipboardSequenceNumber();
    INPUT keys[4] {};
    const WORD sequence[][2]
        = {{VK_CONTROL, 0}, {'C', 0}, {'C', KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1];
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    // Read once it has changed: the driver holding the clipboard open would make the copy fail.
    EXPECT_TRUE(WaitUntil([&] { return GetClipboardSequenceNumber() != emptied; })) << "nothing was copied";
    EXPECT_EQ(ClipboardText(), L"2011-01-01 00:00:00");
}

// Enter reaches no control (it would end the dialog); Esc ends it.
TEST(Shanghai, EnterIsDroppedEscEnds)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    program.Key(kYear, VK_RETURN);
    // Messages are taken in order: once this conversion is done, the Enter before it was handled.
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"0"});
    program.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }));
    EXPECT_FALSE(program.HasExited()) << "Enter ended the dialog";
    EXPECT_EQ(DialogsOf(program.Pid()).size(), 1u) << "a box besides the dialog";
    program.Key(kYear, VK_ESCAPE);
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(code)) << "Esc did not end the program";
    EXPECT_EQ(code, 0u);
}

// Alt+T is the convert button's access key, from any box.
TEST(Shanghai, AltTConverts)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"0"});
    // A key-down with Alt held, as the system reports it (context bit set).
    PostMessageW(GetDlgItem(program.main, kMinute), WM_SYSKEYDOWN, 'T', 1 | (1 << 29));
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); })) << "no conversion; windows:\n"
                                                                              << Windows(program.Pid());
    EXPECT_EQ(program.Get(kTimestamp), L"1293811200");
}

// F1 asks for the help file beside the program; there is none here, and the program says so.
TEST(Shanghai, HelpWithoutAHelpFile)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    program.Key(kYear, VK_F1);
    const HWND box = program.WaitOwned(program.main);
    ASSERT_NE(box, nullptr) << "F1 showed nothing";
    const Box seen = Answer(box);
    EXPECT_EQ(seen.text, L"启动帮助失败。");
    EXPECT_EQ(seen.caption, L"zov-oziror");
}

// The system menu's about entry opens the about box, modal over the dialog; its close ends it alone.
TEST(Shanghai, AboutEntryOpensTheAboutBox)
{
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    PostMessageW(program.main, WM_SYSCOMMAND, kAboutCommand, 0);
    const HWND about = program.WaitOwned(program.main);
    ASSERT_NE(about, nullptr) << "no about box";
    EXPECT_FALSE(IsWindowEnabled(program.main));
    bool namesTheProgram = false;
    for (HWND child = GetWindow(about, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        namesTheProgram = namesTheProgram || Text(child) == L"zov-oziror V0.2";
    EXPECT_TRUE(namesTheProgram);
    PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about) || !IsWindowVisible(about); }));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(program.main) != FALSE; }));
    EXPECT_FALSE(program.HasExited());
}

// The program that opens https addresses, for one test: the shell looks it up under HKLM (Wine
// ignores the same key under HKCU).
class HttpsHandler {
public:
    explicit HttpsHandler(const std::wstring& command)
    {
        wchar_t old[1024];
        DWORD size = sizeof old;
        m_hadOld = RegGetValueW(HKEY_LOCAL_MACHINE, kKey, nullptr, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS;
        if (m_hadOld)
            m_old = old;
        Set(command);
    }
    ~HttpsHandler()
    {
        if (m_hadOld)
            Set(m_old);
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, nullptr);
    }
    HttpsHandler(const HttpsHandler&) = delete;
    HttpsHandler& operator=(const HttpsHandler&) = delete;

private:
    static constexpr const wchar_t* kKey = L"Software\\Classes\\https\\shell\\open\\command";
    static void Set(const std::wstring& command)
    {
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, nullptr, REG_SZ, command.c_str(),
            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    bool m_hadOld = false;
    std::wstring m_old;
};

// The about box's link, clicked, with the handler given; the about box it was clicked in.
HWND ClickLink(const Program& program)
{
    PostMessageW(program.main, WM_SYSCOMMAND, kAboutCommand, 0);
    const HWND about = program.WaitOwned(program.main);
    if (about != nullptr)
        PostMessageW(GetDlgItem(about, kLink), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return about;
}

// A handler whose program is missing: the failure is told, in the about box's name.
TEST(Shanghai, LinkWhoseHandlerIsMissing)
{
    const HttpsHandler handler(L"\"C:\\nowhere\\missing-browser.exe\" \"%1\"");
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    const HWND about = ClickLink(program);
    ASSERT_NE(about, nullptr) << "no about box";
    const HWND box = program.WaitOwned(about);
    ASSERT_NE(box, nullptr) << "no message box; windows:\n" << Windows(program.Pid());
    const Box seen = Answer(box);
    EXPECT_EQ(seen.text, L"找不到要打开的文件。") << Narrow(seen.text);
    EXPECT_EQ(seen.caption, L"zov-oziror");
}

// A handler that starts: it gets the address, and nothing is said.
TEST(Shanghai, LinkWhoseHandlerStarts)
{
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring record = std::wstring(temp) + L"zov-link.txt";
    DeleteFileW(record.c_str());
    const HttpsHandler handler(L"C:\\windows\\system32\\cmd.exe /c echo %1>\"" + record + L"\"");
    Program program;
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    const HWND about = ClickLink(program);
    ASSERT_NE(about, nullptr) << "no about box";
    std::string recorded;
    EXPECT_TRUE(WaitUntil([&] {
        recorded.clear();
        const HANDLE file = CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        char buffer[256];
        DWORD got = 0;
        ReadFile(file, buffer, sizeof buffer, &got, nullptr);
        CloseHandle(file);
        recorded.assign(buffer, got);
        return recorded.find("https://example.org/zov-oziror") != std::string::npos;
    })) << "the handler got: " << recorded;
    // A sent message is answered once the click's handling is over (or inside a box it opened).
    Text(about);
    EXPECT_EQ(DialogsOf(program.Pid()).size(), 2u) << "windows:\n" << Windows(program.Pid());
    DeleteFileW(record.c_str());
}

// Two copies at once, each converting on its own.
TEST(Shanghai, TwoCopies)
{
    Program first;
    Program second;
    ASSERT_NE(first.main, nullptr);
    ASSERT_NE(second.main, nullptr);
    ASSERT_NE(first.main, second.main);
    Enter(first, {L"2011", L"1", L"1", L"0", L"0", L"0", L"0"});
    Enter(second, {L"2038", L"1", L"19", L"11", L"14", L"8", L"0"});
    first.Convert();
    second.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !first.Get(kReverseTime).empty() && !second.Get(kReverseTime).empty(); }));
    EXPECT_EQ(first.Get(kTimestamp), L"1293811200");
    EXPECT_EQ(second.Get(kTimestamp), L"2147483648");
}

// The program as the installer put it in place (tests/wine/msi.sh): it starts and converts.
TEST(Installed, StartsAndConverts)
{
    wchar_t path[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"ZOV_INSTALLED_PROGRAM", path, MAX_PATH) == 0) {
        ZOV_MISSING_PREREQUISITE("needs ZOV_INSTALLED_PROGRAM, the installed program's path (ctest sets it)");
    }
    Program program(path);
    ASSERT_NE(program.main, nullptr) << "no main dialog";
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"0"});
    program.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }));
    EXPECT_EQ(program.Get(kTimestamp), L"1293811200");
}

// Not a check but a pose, for tests/wine/screenshot.sh: the dialog after a conversion, held until
// the picture is taken. The script names a folder in ZOV_SCREENSHOT; the driver writes the
// dialog's place on the screen into "ready" there and waits for "taken".
TEST(Screenshot, AfterAConversion)
{
    wchar_t folder[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"ZOV_SCREENSHOT", folder, MAX_PATH) == 0)
        GTEST_SKIP() << "only for tests/wine/screenshot.sh";
    Program program;
    ASSERT_NE(program.main, nullptr);
    Enter(program, {L"2011", L"1", L"1", L"0", L"0", L"0", L"1293811200"});
    program.Convert();
    ASSERT_TRUE(WaitUntil([&] { return !program.Get(kReverseTime).empty(); }));
    ASSERT_EQ(program.Get(kTimestamp), L"1293811200");
    RECT rect {};
    GetWindowRect(program.main, &rect);
    const std::wstring place = std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top) +
        L"+" + std::to_wstring(rect.left) + L"+" + std::to_wstring(rect.top);
    const std::wstring base = std::wstring(folder) + L"\\";
    HANDLE file = CreateFileW((base + L"ready.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string text = Narrow(place);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    // Renamed once complete, so that the script never reads half a line.
    MoveFileW((base + L"ready.tmp").c_str(), (base + L"ready").c_str());
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW((base + L"taken").c_str()) != INVALID_FILE_ATTRIBUTES; }))
        << "no picture taken";
}

} // namespace
