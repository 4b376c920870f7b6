#pragma once
// The seam between the two halves of the Windows backend (Win32.h says why there are two): plain
// C++, with the system's handles as opaque pointers.

#include "platform/win32/StyleSheet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

struct Window; // a real HWND
struct Icon; // a real HICON
struct Painter; // one BeginPaint..EndPaint of one window

// What a dialog window asks of its dialog. Implemented by DialogWindow.cpp's DialogWindow.
class WindowSink {
public:
    // A message for the dialog's message map. Whatever it hands back to the system (DeferToSystem)
    // gets the system's own handling after it.
    virtual std::intptr_t Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // A key-down for this window or one of its controls, before any of them sees it; true eats it.
    virtual bool FilterKey(unsigned message, std::uintptr_t key, std::intptr_t lParam, unsigned keyState) = 0;
    // The items the dialog's own system menu has beyond the system's: flags, id, text.
    struct MenuItem {
        unsigned flags;
        unsigned id;
        std::u16string text;
    };
    virtual std::vector<MenuItem> ExtraMenuItems() = 0;

protected:
    ~WindowSink() = default;
};

// The modifier bits FilterKey gets: the framework's MK_SHIFT, MK_CONTROL and MK_ALT.
inline constexpr unsigned kShift = 0x1;
inline constexpr unsigned kControl = 0x2;
inline constexpr unsigned kAlt = 0x4;

// Process start: common controls 6 and the check that a window can be opened.
bool StartWindowing();
void ReportStartFailure(std::u16string_view title);

// A dialog window from an extended template (BuildDialogTemplateEx's words), hidden; the edit
// boxes `valueBoxes` (ids) take the style file's look of labels. Null when the system cannot make
// it; std::bad_alloc when memory runs out.
Window* MakeDialog(const std::vector<std::uint16_t>& dialogTemplate, Window* owner, WindowSink& sink,
    std::vector<int> valueBoxes);
void DestroyDialog(Window* window);
// Stacks each control's label (`labels`: by index in template order, -1 for none) right above the
// control, where the system's accessibility names a control without text of its own from.
void PutLabelsBefore(Window* window, const std::vector<int>& labels);
Window* LastActivePopup(Window* mainWindow);
void CentreDialog(Window* window);
// Shows the window, its system menu completed with the dialog's own items the first time.
void ShowDialog(Window* window);
int RunModal(Window* window);
void EndModal(Window* window, int code);
// Inside a message the sink is dispatching for this window: hand it back to the system (true), or
// run the system's handling of `message` now (false: not in such a dispatch).
bool DeferToSystem(Window* window, unsigned message);
void SendSystemCommand(Window* window, unsigned command, std::intptr_t lParam);
bool IsMinimised(Window* window);
void ShowState(Window* window, bool minimised);
void SetIcon(Window* window, Icon* big, Icon* smallIcon);
void ClientSize(Window* window, int& width, int& height);

enum class ControlKind { None, Edit, Static, PushButton, GroupBox };
ControlKind KindOf(Window* window, int id);
int FocusedControl(Window* window);
std::u16string ControlText(Window* window, int id);
void SetControlText(Window* window, int id, std::u16string_view text);
void FocusControl(Window* window, int id);
void ClickControl(Window* window, int id);

// A static made a web link: painted with the colours given, a hand over it, a click calls `follow`.
struct LinkState {
    std::u16string url;
    bool underline = true;
    bool visited = false;
    std::uint32_t normal = 0, visitedColour = 0, hover = 0;
};
struct Link;
Link* MakeLink(Window* window, int id, std::function<void()> follow);
void DestroyLink(Link* link);
bool LinkExists(const Link* link);
void SetLinkState(Link* link, const LinkState& state);

// The shell's "open": above 32 for success, else the shell's failure result.
std::intptr_t ShellOpen(std::u16string_view target);
// ShellOpen's result from ShellExecuteExW's: its BOOL, the hInstApp it left, and GetLastError
// after a FALSE.
[[nodiscard]] std::intptr_t ShellOpenResult(bool started, std::intptr_t instApp, std::uint32_t lastError);

int ShowBox(Window* owner, std::u16string_view text, std::u16string_view caption, unsigned type);
void Sound(unsigned type);

// The icon group at the big and small sizes of the system; null when the program has none.
Icon* LoadProgramIcon(int resourceId, bool big);
// The window's paint (one at a time, kept with the window); null when it cannot begin.
Painter* OpenPaint(Window* window);
void ClosePaint(Painter* painter);
void PaintIcon(Painter* painter, int x, int y, Icon* icon);
void EraseBackground(Painter* painter);

// The style file's looks, for every dialog made from now on.
void SetLooks(const StyleLooks& looks);
// A file's text, read as UTF-8; null when it is no readable file, is larger than `maxBytes` or is
// not UTF-8.
std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes);

std::u16string ModuleFileName();
std::uint32_t FileAttributes(const std::u16string& path);

} // namespace win32
